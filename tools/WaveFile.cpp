/*
 * Builds a PCM wave file in memory from floating-point channels and writes it in one call. The
 * sizes in the header are computed from the frame count before any sample is converted, and the
 * samples then follow interleaved, one frame after another.
 */
#include "WaveFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plitkon::tools {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool writeWave(const QString& path, const std::vector<std::vector<double>>& channels, int sampleRate, int bits) {
  const uint32_t channelCount = uint32_t(channels.size());
  // The first channel sets the frame count for all, so a shorter one would be read past its end.
  const uint32_t frames = channels.empty() ? 0 : uint32_t(channels.front().size());
  const uint32_t blockAlign = channelCount * uint32_t(bits / 8);
  const uint32_t dataBytes = frames * blockAlign;

  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes + 1);
  putTag(out, "RIFF");
  // Counts everything after the first eight bytes, including the pad byte, which the data chunk's
  // own size leaves out.
  put32(out, 36 + dataBytes + (dataBytes & 1));
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, channelCount);
  put32(out, uint32_t(sampleRate));
  put32(out, uint32_t(sampleRate) * blockAlign);
  put16(out, blockAlign);
  put16(out, uint32_t(bits));
  putTag(out, "data");
  put32(out, dataBytes);

  for (uint32_t i = 0; i < frames; ++i) {
    for (const auto& channel : channels) {
      const double v = std::clamp(channel[i], -1.0, 1.0);
      if (bits == 8) {
        // Maps -1, 0 and 1 to 1, 128 and 255.
        out.push_back(uint8_t(std::clamp(std::lround(128.0 + 127.0 * v), 0L, 255L)));
      } else {
        // Scaling by 32767 keeps both extremes in range: -1 becomes -32767, stored as 0x8001.
        put16(out, uint32_t(uint16_t(int16_t(std::lround(32767.0 * v)))));
      }
    }
  }
  if (dataBytes & 1) out.push_back(0);  // RIFF chunks are padded to an even length

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) == qint64(out.size());
}

}  // namespace plitkon::tools
