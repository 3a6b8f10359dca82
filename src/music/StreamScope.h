#pragma once
// The sample picture: 640 columns of the waveform around the play position, each four
// levels (channel 0 maximum and minimum, channel 1 maximum and minimum; 0..255, 128 is
// silence), their peak over all columns, and one "fresh" flag per window that shows it.
//
// Threading: the playback thread writes (SetColumn, SetPeak, then Publish, which raises both
// flags with release order); the user-interface thread reads after it has seen its flag
// (acquire) and then clears the flag. Every column and the peak are one atomic word, so no read
// races a write; a reader that is slower than the next refill may see columns of two pictures
// side by side, which the windows accept.

#include <array>
#include <atomic>
#include <cstdint>

namespace plitkon {

class SamplePicture {
 public:
  static constexpr int kColumns = 640;
  using Levels = std::array<std::uint8_t, 4>;

  SamplePicture();
  SamplePicture(const SamplePicture&) = delete;
  SamplePicture& operator=(const SamplePicture&) = delete;

  // Read side, any thread.
  std::array<std::uint8_t, kColumns * 4> ScopeData() const;
  Levels ScopePeak() const;
  Levels Column(int column) const;
  std::atomic<bool> ScopeFreshList{false};
  std::atomic<bool> ScopeFreshScope{false};

  // Write side, the playback thread only.
  void SetColumn(int column, const Levels& levels);
  void SetPeak(const Levels& levels);
  void Publish();
  // Silence everywhere, published.
  void Reset();

 private:
  static std::uint32_t Pack(const Levels& levels);
  static Levels Unpack(std::uint32_t word);

  std::array<std::atomic<std::uint32_t>, kColumns> columns_;
  std::atomic<std::uint32_t> peak_;
};

}  // namespace plitkon
