#pragma once
// The game's short sounds through SDL2: WAVE images held in memory, converted once to the
// output device's format, played one at a time (a new sound replaces the one playing).
//
// Threading: every call on the thread that created the object (the window's). SDL pulls
// the queued samples on its own audio thread; the queue calls used here are safe against it.
// No output device, or no SDL audio at all, means silence: nothing here reports an error.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace plitkon {

class GameSoundOutput {
 public:
  GameSoundOutput();
  ~GameSoundOutput();
  GameSoundOutput(const GameSoundOutput&) = delete;
  GameSoundOutput& operator=(const GameSoundOutput&) = delete;

  bool HasDevice() const { return device_ != 0; }

  // Keeps the sound under its name. On failure (not a WAVE image SDL reads, or no device)
  // returns false and the name stays silent.
  bool Load(const QString& name, const QByteArray& wave);

  // Stops whatever plays and starts the named sound; unknown names are ignored.
  void Play(const QString& name);

  // Bytes still waiting for the device; for tests.
  std::uint32_t QueuedBytes() const;

 private:
  std::uint32_t device_ = 0;
  bool audioInitialised_ = false;
  // The device's sample format, rate and channels, as SDL opened it.
  std::uint16_t format_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  std::map<QString, std::vector<std::uint8_t>> converted_;
};

}  // namespace plitkon
