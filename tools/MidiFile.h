#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace plitkon::tools {

// One track of a Standard MIDI File, built from events at absolute ticks in any order.
class MidiTrack {
 public:
  void name(const std::string& text);                       // meta 0x03 at tick 0
  void tempo(uint32_t tick, double beatsPerMinute);         // meta 0x51
  void timeSignature(uint32_t tick, int numerator, int denominatorPower);  // meta 0x58
  void keySignature(uint32_t tick, int sharps, bool minor); // meta 0x59
  void program(uint32_t tick, int channel, int program);
  void controller(uint32_t tick, int channel, int number, int value);
  void note(uint32_t tick, uint32_t length, int channel, int key, int velocity);

  // The track's chunk data: delta-timed events, ending with the end-of-track meta event.
  // At equal ticks, note-offs come first, then settings, then note-ons, so a repeated
  // note is released before it sounds again.
  std::vector<uint8_t> encode() const;

 private:
  struct Event {
    uint32_t tick;
    int order;  // 0 note-off, 1 meta or setting, 2 note-on
    std::vector<uint8_t> bytes;
  };
  std::vector<Event> events_;
};

// Writes a format 1 file with the given ticks per quarter note; the first track is the
// conductor track by convention (names, tempo map, time signature).
// On success returns true; on failure (the file cannot be written) returns false.
bool writeMidi(const QString& path, uint16_t ticksPerQuarter, const std::vector<MidiTrack>& tracks);

}  // namespace plitkon::tools
