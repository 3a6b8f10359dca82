#pragma once
// The game's short sounds through SDL2: WAVE images held in memory, converted once to the
// output device's format, played one at a time (a new sound replaces the one playing).
//
// An open SDL device wakes its audio thread every period to push silence, even when nothing
// plays: a quiet game would cost as much processor time as music. So the device is closed
// once it has been idle for a while and opened again by the next sound. Closing waits for
// SDL's audio thread and opening talks to the sound server, so both happen on a small worker
// thread of this object; the window's thread never waits for either.
//
// Threading: every public call on the thread that created the object (the window's). SDL
// pulls the queued samples on its own audio thread; the queue calls used here are safe
// against it. The worker and the caller share the device id and the pending sound under one
// mutex, which neither holds across an SDL set-up call. No output device, or no SDL audio at
// all, means silence: nothing here reports an error.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace plitkon {

class GameSoundOutput {
 public:
  // `idleClose`: how long the device stays open after the last sound has played out.
  explicit GameSoundOutput(std::chrono::milliseconds idleClose = std::chrono::seconds(3));
  ~GameSoundOutput();
  GameSoundOutput(const GameSoundOutput&) = delete;
  GameSoundOutput& operator=(const GameSoundOutput&) = delete;

  // An output device could be opened at construction; sounds can play.
  bool HasDevice() const { return rate_ != 0; }
  // The device is open at this moment (it closes when idle); for tests.
  bool DeviceOpen() const;

  // Keeps the sound under its name. On failure (not a WAVE image SDL reads, or no device)
  // returns false and the name stays silent.
  bool Load(const QString& name, const QByteArray& wave);

  // Stops whatever plays and starts the named sound; unknown names are ignored. With the
  // device open the sound is queued at once, otherwise as soon as the worker has opened it.
  void Play(const QString& name);

  // Bytes still waiting for the device; for tests.
  std::uint32_t QueuedBytes() const;

 private:
  using Clock = std::chrono::steady_clock;
  bool OpenDevice();  // worker (and constructor) only; takes the SDL set-up lock
  void Queue(const std::vector<std::uint8_t>& sound);  // with mutex_ held, device open
  void Work();

  const std::chrono::milliseconds idleClose_;
  bool audioInitialised_ = false;
  // The device's sample format, rate and channels, as SDL opened it the first time; the
  // device is always opened again with exactly these.
  std::uint16_t format_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  std::map<QString, std::vector<std::uint8_t>> converted_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::uint32_t device_ = 0;                             // 0 while closed
  const std::vector<std::uint8_t>* pending_ = nullptr;   // a sound waiting for the device
  Clock::time_point quietAfter_;                         // when the last sound has played out
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace plitkon
