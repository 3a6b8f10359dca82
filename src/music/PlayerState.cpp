/*
 * Guards the small command queue between the thread that posts player commands and the one that
 * carries them out, with the current and next file under the same mutex. A command is posted,
 * taken with TakePlayerCommand, carried out and closed with PlayerCommandDone; without that last
 * call the queue counts as busy until it is cleared. The rest resets the shared state, switches
 * music on and supplies a millisecond clock that can be replaced.
 */
#include "music/PlayerState.h"
#include "music/MusicPlayer.h"
#include "music/PlayerCore.h"

#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>

namespace {

using CommandQueue = TPlayerData::CommandQueue;
constexpr int kQueueSize = CommandQueue::kSize;

CommandQueue& Queue() { return Core().Commands; }

}  // namespace

void SetCurrentFile(const QString& path, int index) {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.currentFile = path;
  Core().PlayingIndex.store(index);
}

QString CurrentFile() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  return q.currentFile;
}

void SetNextFile(const TQueuedTrack& track) {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  q.nextFile = track;
}

TQueuedTrack NextFile() {
  CommandQueue& q = Queue();
  std::lock_guard lock(q.mutex);
  return q.nextFile;
}

void PostPlayerCommand(int command) {
  if (command == kCommandNone) return;
  CommandQueue& q = Queue();
  std::function<void()> waker;
  {
    std::lock_guard lock(q.mutex);
    if (command == kCommandOpen || command == kCommandClose) q.count = 0;
    // Only the newest waiting command is compared: pause, resume, pause stays three entries, while
    // a second pause in a row is dropped without another wake.
    if (q.count > 0 && q.commands[q.count - 1] == command) return;
    if (q.count == kQueueSize) {
      // A full queue gives up its oldest command to make room for the new one.
      for (int i = 1; i < kQueueSize; ++i) q.commands[i - 1] = q.commands[i];
      --q.count;
    }
    q.commands[q.count++] = command;
    waker = q.waker;
  }
  // The copy taken under the lock is called after its release, so a waker may use the queue
  // functions itself.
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
  // Set in the same locked step as the removal, so PlayerCommandPending cannot see a gap between
  // waiting and running.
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
  TPlayerData& state = Core();
  // The next three calls each take the queue lock, so the caller must not hold it.
  ClearPlayerCommands();
  SetCurrentFile({}, 0);
  SetNextFile({});
  state.PlayerMode.store(PlaybackMode::Stopped);
  state.TrackLength.store(0);
  state.PublishPosition(0);
  state.SeekPosition.store(0);
  state.PlaySpeed.store(1000);
  state.MidiDeviceId.store(0);
  state.SpeedFixed.store(true);
  state.OpenFailed.store(false);
  state.SpeedControlStale.store(false);
  state.RequestedIndex = 0;
  state.IndexRequested = false;
  state.SuppressAdvance = false;
  state.OpenRequested = false;
}

void SetPlayOn(bool on) {
  Core().PlayOn = on;
  emit Player().StateChanged();
}

void SwitchMusicOn() { SetPlayOn(true); }

namespace {
// Read by the playback thread as well as set by a test's thread.
std::atomic<TickSource> gTickSource{nullptr};
}  // namespace

void SetTickSource(TickSource source) { gTickSource.store(source); }

std::uint32_t SystemTick() {
  // Loaded once, so the pointer tested is the pointer called even if SetTickSource changes it
  // meanwhile.
  if (const TickSource source = gTickSource.load(std::memory_order_relaxed)) return source();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The 64-bit sum is cut to its low 32 bits: 4294968 s gives 4294968000 ms, returned as 704.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
