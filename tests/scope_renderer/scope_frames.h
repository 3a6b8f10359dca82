#pragma once
// Whole frames of every oscilloscope style from a fixed random sequence, reduced to one SHA-256
// of the pictures per style. The pictures of a style depend on nothing else, so the digests
// tell whether a change to the renderer kept every byte of every style.
//
// Internal linkage on purpose: the test program may include this in a second translation unit
// built with the renderer's portable paths, where ScopeRenderer names that copy of the renderer
// (see ScopeRenderer.h).
#include "music_ui/ScopeRenderer.h"

#include <QCryptographicHash>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace {

// minstd_rand is the same sequence with every standard library; n > 1 takes it modulo n.
plitkon::ScopeRandom SeededScopeRandom(std::uint32_t seed) {
  auto engine = std::make_shared<std::minstd_rand>(seed);
  return [engine](int n) {
    return n <= 1 ? 0 : static_cast<int>((*engine)() % static_cast<unsigned>(n));
  };
}

// Frame f's sample picture: two tones moving on from frame to frame, with a silent frame, a
// frame at the extremes and one of values just below silence (which the Lissajous figure
// leaves out) among them.
plitkon::ScopeRenderer::Samples ScopeFrameSamples(int frame) {
  plitkon::ScopeRenderer::Samples data;
  for (int i = 0; i < plitkon::ScopeRenderer::kColumns; ++i) {
    const double a = 127 * std::sin((i + 37 * frame) / 9.0);
    const double b = 110 * std::sin((i - 23 * frame) / 13.0 + 1);
    int v[4] = {static_cast<int>(128 + std::abs(a)), static_cast<int>(128 - std::abs(a)),
                static_cast<int>(128 + std::abs(b)), static_cast<int>(128 - std::abs(b))};
    if (frame == 2) {
      v[0] = v[1] = v[2] = v[3] = 128;
    } else if (frame == 4) {
      v[0] = v[2] = 255;
      v[1] = v[3] = 0;
    } else if (frame == 5 && i % 3 == 0) {
      v[0] = 126 + i % 2;
      v[3] = 127 - i % 2;
    }
    for (int k = 0; k < 4; ++k)
      data[static_cast<size_t>(4 * i + k)] = static_cast<std::uint8_t>(v[k]);
  }
  return data;
}

constexpr int kDigestFrames = 8;

// Per style: SHA-256 of its pictures after each of kDigestFrames frames, in hex.
std::array<std::string, plitkon::ScopeRenderer::kStyles> EveryStyleDigest() {
  std::array<std::string, plitkon::ScopeRenderer::kStyles> digests;
  for (int kind = 0; kind < plitkon::ScopeRenderer::kStyles; ++kind) {
    plitkon::ScopeRenderer renderer(SeededScopeRandom(static_cast<std::uint32_t>(1000 + kind)));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int frame = 0; frame < kDigestFrames; ++frame) {
      renderer.DrawFrame(plitkon::ScopeStyleAt(kind), ScopeFrameSamples(frame));
      const QImage& image = renderer.Image();
      hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()),
                                  image.sizeInBytes()));
    }
    digests[static_cast<size_t>(kind)] = hash.result().toHex().toStdString();
  }
  return digests;
}

}  // namespace

// EveryStyleDigest of the renderer the test program is built with, for the translation unit
// that sees the portable copy.
std::array<std::string, plitkon::ScopeRenderer::kStyles> UsualStyleDigests();
