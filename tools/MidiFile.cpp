/*
 * Collects MIDI events as finished byte strings with absolute ticks and serialises them into a
 * file. The track methods only append to events_, so they can be called in any order; encode()
 * sorts a copy and turns ticks into deltas, leaving the track unchanged. writeMidi() then puts a
 * chunk header before each encoded track.
 */
#include "MidiFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace plitkon::tools {
namespace {

// Splits the value into 7-bit groups, lowest first, then emits them highest first with the top bit
// set on all but the last: 200 becomes 0x81 0x48. Zero still yields one byte, and five groups are
// enough for 32 bits.
void putVariableLength(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = uint8_t(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(uint8_t(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

void MidiTrack::name(const std::string& text) {
  std::vector<uint8_t> bytes = {0xFF, 0x03};
  putVariableLength(bytes, uint32_t(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  events_.push_back({0, 1, bytes});
}

void MidiTrack::tempo(uint32_t tick, double beatsPerMinute) {
  std::vector<uint8_t> bytes = {0xFF, 0x51, 0x03};
  // Microseconds per quarter note: 120 beats per minute gives 500000, stored as 07 A1 20. Only
  // three bytes are kept, so the tempo must stay above about 3.6.
  putBigEndian(bytes, uint32_t(std::lround(60000000.0 / beatsPerMinute)), 3);
  events_.push_back({tick, 1, bytes});
}

void MidiTrack::timeSignature(uint32_t tick, int numerator, int denominatorPower) {
  // 24 MIDI clocks per metronome click, 8 thirty-seconds per quarter note.
  events_.push_back({tick, 1, {0xFF, 0x58, 0x04, uint8_t(numerator), uint8_t(denominatorPower), 24, 8}});
}

void MidiTrack::keySignature(uint32_t tick, int sharps, bool minor) {
  // Negative counts mean flats and are stored in two's complement: -3 becomes 0xFD.
  events_.push_back({tick, 1, {0xFF, 0x59, 0x02, uint8_t(int8_t(sharps)), uint8_t(minor ? 1 : 0)}});
}

void MidiTrack::program(uint32_t tick, int channel, int program) {
  // The channel shares the status byte with the event type, so here and in the methods below it
  // must be 0 to 15.
  events_.push_back({tick, 1, {uint8_t(0xC0 | channel), uint8_t(program)}});
}

void MidiTrack::controller(uint32_t tick, int channel, int number, int value) {
  events_.push_back({tick, 1, {uint8_t(0xB0 | channel), uint8_t(number), uint8_t(value)}});
}

// The length must be at least 1: at equal ticks the note-off sorts before its own note-on, and the
// note would keep sounding.
void MidiTrack::note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
  events_.push_back({tick, 2, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
  events_.push_back({tick + length, 0, {uint8_t(0x80 | channel), uint8_t(key), 64}});
}

std::vector<uint8_t> MidiTrack::encode() const {
  std::vector<Event> sorted = events_;
  // Stability keeps events of equal tick and order in the order of the calls, which matters when
  // one setting depends on an earlier one.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> out;
  uint32_t now = 0;
  for (const Event& e : sorted) {
    putVariableLength(out, e.tick - now);
    now = e.tick;
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  }
  out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
  return out;
}

bool writeMidi(const QString& path, uint16_t ticksPerQuarter, const std::vector<MidiTrack>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  putBigEndian(out, 6, 4);
  putBigEndian(out, 1, 2);  // format 1: simultaneous tracks
  putBigEndian(out, uint32_t(tracks.size()), 2);
  putBigEndian(out, ticksPerQuarter, 2);
  for (const MidiTrack& track : tracks) {
    // Encoded first because the chunk's length precedes its data.
    const std::vector<uint8_t> data = track.encode();
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(out, uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) == qint64(out.size());
}

}  // namespace plitkon::tools
