/*
 * Holds the waveform picture as atomic 32-bit words, one per column plus one for the peak, and
 * converts between such a word and its four level bytes. The stores and loads of the words are
 * relaxed; their order towards the reader comes from the flags raised in Publish.
 */
#include "music/StreamScope.h"

namespace plitkon {

namespace {
constexpr std::uint32_t kSilence = 0x80808080u;
}

// Unlike Reset, this raises no flag, so a new picture is silent but not announced as fresh.
SamplePicture::SamplePicture() : peak_(kSilence) {
  for (auto& column : columns_) column.store(kSilence, std::memory_order_relaxed);
}

// Level 0 goes into the lowest byte: {200, 50, 128, 128} becomes 0x808032C8. Unpack relies on the
// same order.
std::uint32_t SamplePicture::Pack(const Levels& levels) {
  return static_cast<std::uint32_t>(levels[0]) | static_cast<std::uint32_t>(levels[1]) << 8 |
         static_cast<std::uint32_t>(levels[2]) << 16 | static_cast<std::uint32_t>(levels[3]) << 24;
}

SamplePicture::Levels SamplePicture::Unpack(std::uint32_t word) {
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

std::array<std::uint8_t, SamplePicture::kColumns * 4> SamplePicture::ScopeData() const {
  std::array<std::uint8_t, kColumns * 4> data{};
  for (int i = 0; i < kColumns; ++i) {
    const Levels levels = Column(i);
    for (int b = 0; b < 4; ++b) data[static_cast<size_t>(i * 4 + b)] = levels[static_cast<size_t>(b)];
  }
  return data;
}

SamplePicture::Levels SamplePicture::ScopePeak() const {
  return Unpack(peak_.load(std::memory_order_relaxed));
}

// The index is not checked; it must be 0 to kColumns - 1.
SamplePicture::Levels SamplePicture::Column(int column) const {
  return Unpack(columns_[static_cast<size_t>(column)].load(std::memory_order_relaxed));
}

void SamplePicture::SetColumn(int column, const Levels& levels) {
  columns_[static_cast<size_t>(column)].store(Pack(levels), std::memory_order_relaxed);
}

void SamplePicture::SetPeak(const Levels& levels) { peak_.store(Pack(levels), std::memory_order_relaxed); }

// The release stores come after the data, so a reader that sees a flag with acquire also sees the
// columns stored before it.
void SamplePicture::Publish() {
  ScopeFreshList.store(true, std::memory_order_release);
  ScopeFreshScope.store(true, std::memory_order_release);
}

void SamplePicture::Reset() {
  for (auto& column : columns_) column.store(kSilence, std::memory_order_relaxed);
  peak_.store(kSilence, std::memory_order_relaxed);
  Publish();
}

}  // namespace plitkon
