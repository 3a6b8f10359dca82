/*
 * Reads the timing of a Standard MIDI File and converts between ticks and milliseconds.
 * UnwrapMidiFile first strips a RIFF wrapping, if there is one; MidiTempoMap::Read then walks
 * every track event by event, keeping just the tempo changes and the furthest tick. TickToMs and
 * MsToTick go through the sorted changes, so they depend on a Read that succeeded. A damaged track
 * ends at the event that cannot be read, and what came before it still counts.
 */
#include "platform/MidiFile.h"

#include <algorithm>
#include <limits>

namespace plitkon {

namespace {

constexpr std::uint32_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 beats per minute
// FluidSynth's player counts ticks in an int. Deltas that add up beyond it (only a made-up
// file has them) stop there rather than wrap round to a short length.
constexpr std::uint32_t kMaxTick = std::numeric_limits<std::int32_t>::max();

// A cursor over the bytes from `from` up to `to` that refuses to step past the end. It borrows the
// array's memory, so the array must outlive it and stay unchanged.
class Reader {
 public:
  Reader(const QByteArray& bytes, qsizetype from, qsizetype to)
      : data_(reinterpret_cast<const unsigned char*>(bytes.constData())), at_(from), end_(to) {}
  bool AtEnd() const { return at_ >= end_; }
  bool Byte(std::uint32_t& value) {
    if (at_ >= end_) return false;
    value = data_[at_++];
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  bool Variable(std::uint32_t& value) {
    // The top bit of a byte says that another follows: 0x81 0x48 gives 1 * 128 + 72 = 200. A
    // fourth byte that still has it set makes the quantity invalid.
    value = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint32_t b;
      if (!Byte(b)) return false;
      value = (value << 7) | (b & 0x7f);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Skip(std::uint32_t count) {
    if (static_cast<qsizetype>(count) > end_ - at_) return false;
    at_ += count;
    return true;
  }
  qsizetype Where() const { return at_; }

 private:
  const unsigned char* data_;
  qsizetype at_;
  qsizetype end_;
};

// Does no bounds check, so callers must know that the bytes exist. The cast to unsigned char keeps
// bytes from 0x80 up from being sign-extended into the result.
std::uint32_t BigEndian(const QByteArray& bytes, qsizetype at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint32_t LittleEndian32(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

bool MidiTempoMap::Read(const QByteArray& smf) {
  *this = MidiTempoMap();
  // Fourteen bytes hold the tag, the length and the six bytes of header data, so the fixed reads
  // below stay inside the array.
  if (smf.size() < 14 || !smf.startsWith("MThd")) return false;
  const std::uint32_t headerLength = BigEndian(smf, 4, 4);
  if (headerLength < 6 || headerLength > static_cast<std::uint32_t>(smf.size() - 8)) return false;
  const std::uint32_t division = BigEndian(smf, 12, 2);
  // With the top bit set, the high byte is a negative frame rate and the low byte the ticks per
  // frame: 0xE728 means 25 frames of 40 ticks, so one tick lasts 1 ms.
  if (division & 0x8000) {
    const int framesPerSecond = -static_cast<signed char>(division >> 8);
    const int ticksPerFrame = static_cast<int>(division & 0xff);
    if (framesPerSecond <= 0 || ticksPerFrame == 0) return false;
    const double rate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
    msPerSmpteTick_ = 1000.0 / (rate * ticksPerFrame);
  } else {
    if (division == 0) return false;
    ticksPerQuarter_ = static_cast<int>(division);
  }

  int tracks = 0;
  qsizetype chunk = 8 + static_cast<qsizetype>(headerLength);
  while (chunk + 8 <= smf.size()) {
    const std::uint32_t length = BigEndian(smf, chunk + 4, 4);
    const qsizetype body = chunk + 8;
    // A length that claims more than the file holds is cut at the file's end, so a truncated last
    // track is still read.
    const qsizetype bodyEnd = std::min<qsizetype>(smf.size(), body + static_cast<qsizetype>(length));
    if (smf.mid(chunk, 4) == "MTrk") {
      ++tracks;
      Reader track(smf, body, bodyEnd);
      std::uint32_t tick = 0;
      std::uint32_t running = 0;
      while (!track.AtEnd()) {
        std::uint32_t delta;
        std::uint32_t status;
        if (!track.Variable(delta) || !track.Byte(status)) break;
        // Compared by subtraction, so the sum cannot overflow before it is tested; tick never
        // exceeds kMaxTick.
        tick = delta > kMaxTick - tick ? kMaxTick : tick + delta;
        if (status < 0x80) {
          if (running == 0) break;
          // The byte read was the first data byte of a message that repeats the last status.
          const bool oneDataByte = (running & 0xf0) == 0xc0 || (running & 0xf0) == 0xd0;
          if (!oneDataByte && !track.Skip(1)) break;
        } else if (status == 0xff) {
          running = 0;
          std::uint32_t type;
          std::uint32_t size;
          if (!track.Byte(type) || !track.Variable(size)) break;
          const qsizetype at = track.Where();
          if (!track.Skip(size)) break;
          // Skip has already shown that the three bytes lie inside the track. 07 A1 20 reads as
          // 500000 microseconds per quarter.
          if (type == 0x51 && size == 3) changes_.push_back({tick, BigEndian(smf, at, 3)});
          if (type == 0x2f) break;
        } else if (status == 0xf0 || status == 0xf7) {
          running = 0;
          std::uint32_t size;
          if (!track.Variable(size) || !track.Skip(size)) break;
        } else if (status >= 0xf0) {
          break;  // not an event a file may hold
        } else {
          running = status;
          const bool oneDataByte = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0;
          if (!track.Skip(oneDataByte ? 1 : 2)) break;
        }
        lastTick_ = std::max(lastTick_, tick);
      }
      // Repeated because a break leaves the loop before the update there. The end-of-track event
      // does so too, and its delta belongs to the length.
      lastTick_ = std::max(lastTick_, tick);
    }
    if (bodyEnd >= smf.size()) break;
    chunk = bodyEnd;
  }
  if (tracks == 0) return false;
  // Stable, so changes at the same tick keep the order they were read in; the earlier ones span no
  // time and the last one takes effect.
  std::stable_sort(changes_.begin(), changes_.end(),
                   [](const Change& a, const Change& b) { return a.tick < b.tick; });
  // The conversions start from the first entry, so there must be one at tick 0.
  if (changes_.empty() || changes_.front().tick != 0)
    changes_.insert(changes_.begin(), {0, kDefaultMicrosecondsPerQuarter});
  // MsToTick divides by this value, so a zero from the file cannot stay.
  for (Change& change : changes_)
    if (change.microsecondsPerQuarter == 0) change.microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;
  return true;
}

// Adds up the time of each tempo stretch before the tick. At 480 ticks per quarter, with 500000
// microseconds up to tick 960 and 250000 after it, tick 1440 gives 1000 + 250 = 1250 ms.
double MidiTempoMap::TickToMs(std::uint32_t tick) const {
  if (ticksPerQuarter_ == 0) return tick * msPerSmpteTick_;
  double ms = 0;
  for (size_t i = 0; i < changes_.size() && changes_[i].tick < tick; ++i) {
    const std::uint32_t until = i + 1 < changes_.size() ? std::min(changes_[i + 1].tick, tick) : tick;
    ms += static_cast<double>(until - changes_[i].tick) * changes_[i].microsecondsPerQuarter /
          ticksPerQuarter_ / 1000.0;
  }
  return ms;
}

// The inverse walk: whole stretches are passed until the one that holds `ms`, and the rest is
// converted at its tempo. In the example above, 1250 ms leaves 250 after the first stretch, which
// gives 960 + 480 = 1440. Fractions of a tick are dropped.
std::uint32_t MidiTempoMap::MsToTick(double ms) const {
  if (ms <= 0) return 0;
  if (ticksPerQuarter_ == 0) {
    const double tick = msPerSmpteTick_ > 0 ? ms / msPerSmpteTick_ : 0;
    return tick >= lastTick_ ? lastTick_ : static_cast<std::uint32_t>(tick);
  }
  double reached = 0;
  for (size_t i = 0; i < changes_.size(); ++i) {
    const double microseconds = changes_[i].microsecondsPerQuarter;
    const bool last = i + 1 == changes_.size();
    const double span =
        last ? 0 : (changes_[i + 1].tick - changes_[i].tick) * microseconds / ticksPerQuarter_ / 1000.0;
    if (last || ms < reached + span) {
      const double tick = changes_[i].tick + (ms - reached) * ticksPerQuarter_ * 1000.0 / microseconds;
      // Compared as a double before the cast, since converting a value too large for the integer
      // is undefined; results stop at the last tick.
      return tick >= lastTick_ ? lastTick_ : static_cast<std::uint32_t>(tick);
    }
    reached += span;
  }
  return lastTick_;
}

QByteArray UnwrapMidiFile(const QByteArray& bytes) {
  if (bytes.startsWith("MThd")) return bytes;
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "RMID") return {};
  qsizetype chunk = 12;
  while (chunk + 8 <= bytes.size()) {
    const std::uint32_t length = LittleEndian32(bytes, chunk + 4);
    if (bytes.mid(chunk, 4) == "data") {
      // mid stops at the end of the array, so a data chunk cut short yields the bytes that are
      // there.
      const QByteArray inner = bytes.mid(chunk + 8, static_cast<qsizetype>(length));
      return inner.startsWith("MThd") ? inner : QByteArray();
    }
    // Chunks are padded to an even length.
    const qsizetype next = chunk + 8 + static_cast<qsizetype>(length) + (length & 1);
    // A step that does not move forward, as a huge length can cause where qsizetype has 32 bits,
    // would loop for ever.
    if (next <= chunk) break;
    chunk = next;
  }
  return {};
}

bool HasMidiExtension(const QString& path) {
  // Looks at the last path section alone, so "songs.mid/take.wav" does not count as MIDI.
  const QString name = path.section(QLatin1Char('/'), -1);
  return name.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".midi"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".rmi"), Qt::CaseInsensitive);
}

}  // namespace plitkon
