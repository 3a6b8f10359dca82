#pragma once
// What the MIDI player needs to know of a Standard MIDI File before it plays it: the bare file
// (unwrapped from a RIFF "RMID" container), and the tempo map that turns ticks into
// milliseconds and back. Plain functions of the bytes; any thread.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace plitkon {

class MidiTempoMap {
 public:
  // Reads the time division, every tempo change of every track and the last tick. False when
  // the bytes are not a Standard MIDI File with at least one track; a track cut short counts
  // up to where it ends. Ticks go no further than the largest int.
  bool Read(const QByteArray& smf);

  std::uint32_t LastTick() const { return lastTick_; }
  double TickToMs(std::uint32_t tick) const;
  // The tick heard at `ms`; past the end gives LastTick().
  std::uint32_t MsToTick(double ms) const;
  double LengthMs() const { return TickToMs(lastTick_); }

 private:
  struct Change {
    std::uint32_t tick;
    std::uint32_t microsecondsPerQuarter;
  };
  int ticksPerQuarter_ = 0;  // 0 with SMPTE time
  double msPerSmpteTick_ = 0;
  std::vector<Change> changes_;  // by tick; the first at tick 0
  std::uint32_t lastTick_ = 0;
};

// The Standard MIDI File inside `bytes`: the bytes themselves when they start with "MThd",
// the "data" chunk of a RIFF "RMID" file, else empty.
QByteArray UnwrapMidiFile(const QByteArray& bytes);

// True for the extensions MIDI files come under: ".mid", ".midi", ".rmi" (any case).
bool HasMidiExtension(const QString& path);

}  // namespace plitkon
