#include "music/PlayerState.h"

#include "music/PlayerEvents.h"

#include <array>
#include <functional>
#include <mutex>

namespace {

// A handful of waiting commands is already more than a user can give between two ticks; when
// it is full the oldest goes, the one a newer command has most likely made moot.
constexpr int kQueueSize = 8;

struct CommandQueue {
  std::mutex mutex;
  std::array<int, kQueueSize> commands{};
  int count = 0;
  bool running = false;
  QString currentFile;
  std::function<void()> waker;
};

CommandQueue& Queue() {
  static CommandQueue queue;
  return queue;
}

}  // namespace

void SetCurrentFile(const QString& path, int index) {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.currentFile = path;
  PlayingIndex.store(index);
}

QString CurrentFile() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  return q.currentFile;
}

void PostPlayerCommand(int command) {
  if (command == kCommandNone) return;
  CommandQueue& q = Queue();
  std::function<void()> waker;
  {
    std::lock_guard lock(q.mutex);
    if (command == kCommandOpen || command == kCommandClose) q.count = 0;
    if (q.count > 0 && q.commands[q.count - 1] == command) return;
    if (q.count == kQueueSize) {
      for (int i = 1; i < kQueueSize; ++i) q.commands[i - 1] = q.commands[i];
      --q.count;
    }
    q.commands[q.count++] = command;
    waker = q.waker;
  }
  if (waker) waker();
}

void SetCommandWaker(std::function<void()> waker) {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.waker = std::move(waker);
}

int TakePlayerCommand() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  if (q.count == 0) return kCommandNone;
  const int command = q.commands[0];
  for (int i = 1; i < q.count; ++i) q.commands[i - 1] = q.commands[i];
  --q.count;
  q.running = true;
  return command;
}

void PlayerCommandDone() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.running = false;
}

bool PlayerCommandPending() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  return q.count > 0 || q.running;
}

int LastPostedCommand() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  return q.count > 0 ? q.commands[q.count - 1] : kCommandNone;
}

void ClearPlayerCommands() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.count = 0;
  q.running = false;
}

void ResetPlayerState() {
  ClearPlayerCommands();
  SetCurrentFile({}, 0);
  PlayerMode.store(kModeStopped);
  TrackLength.store(0);
  TrackPosition.store(0);
  SeekPosition.store(0);
  PlaySpeed.store(1000);
  MciDeviceId.store(0);
  SpeedFixed.store(true);
  OpenFailed.store(false);
  SpeedControlStale.store(false);
  RequestedIndex = 0;
  IndexRequested = false;
  SuppressAdvance = false;
  OpenRequested = false;
}

void SetPlayOn(bool on) {
  PlayOn = on;
  emit PlayerEvents().StateChanged();
}

void SwitchMusicOn() { SetPlayOn(true); }
