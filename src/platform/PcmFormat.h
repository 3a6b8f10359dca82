#pragma once
// Interleaved integer PCM as the decoder delivers it and the output buffer plays it.

namespace plitkon {

struct PcmFormat {
  int rate = 44100;  // frames per second
  int channels = 2;  // 1 or 2
  int bits = 16;     // 8 (unsigned) or 16 (signed, native byte order)

  int BlockAlign() const { return channels * bits / 8; }
  int BytesPerSecond() const { return rate * BlockAlign(); }
  bool operator==(const PcmFormat&) const = default;
};

// Duration and time stamps of decoded audio are counted in 100-ns units.
inline constexpr long long kTimeUnitsPerSecond = 10'000'000;
inline constexpr long long kTimeUnitsPerMs = 10'000;

}  // namespace plitkon
