#pragma once
// The music engine: one sound file at a time, played on a thread of its own. Every file type
// but MIDI goes the stream path (StreamPlayback: decoder into a looping output buffer); MIDI
// files, and files the stream path cannot open, go to the media control layer (FluidSynth).
//
// Threading:
// - MusicEngine's methods run on the playback thread (TMusicThread), or on a test's thread
//   standing in for it; nothing else touches the decoder, the buffer or the MIDI device.
// - The user-interface thread talks to it only through the words of PlayerState.h: it sets
//   CurrentFile, SeekPosition or PlaySpeed, then posts a command, which the next tick carries
//   out; it reads PlayerMode, TrackLength, TrackPosition and the flags the thread publishes.
// - The title and length read from a file's tags at open are handed to the user-interface
//   thread as a queued call (ApplyTrackTitle); the thread never touches the music list.
// - EngineStart, EngineResume, EngineStop and Engine() belong to the user-interface thread.

#include "music/PlayerState.h"
#include "music/StreamScope.h"
#include "music/StreamPlayback.h"
#include "platform/MediaControl.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace plitkon {

// A title and length found by the playback thread for the entry it plays.
struct TrackTitle {
  int index = 0;    // PlayingIndex at the open
  QString path;     // the file opened, so that a changed list is noticed
  QString title;    // for S1
  int seconds = 0;  // for S3
};

// The user-interface thread's side of a found title: the entry at title.index takes the title
// and the length when it still names the same file and knows no length yet.
void ApplyTrackTitle(const TrackTitle& title);

class MusicEngine {
 public:
  static constexpr int kTickMs = 100;
  // The tick while a file plays and no window draws its picture (shorter above normal speed):
  // it publishes the position each time, which readers carry on in between
  // (TMusicPlayer::HeardPosition), and refills the ring when it is due.
  static constexpr int kQuietTickMs = 1000;
  static constexpr int kEndPollMs = 10;
  // How long before the computed end the 10 ms polling starts; until then the end is far and
  // the ordinary tick serves. Generous, as the clock's end is an estimate from the cursor.
  static constexpr int kEndPollLeadMs = 300;
  static constexpr int kBufferLengthMs = 12000;
  // A playing ring is refilled once this many of its one-second segments have been heard.
  static constexpr int kRefillSegments = 4;

  // streamPath false: an engine without the decoder path, every file goes to the MIDI layer.
  explicit MusicEngine(bool streamPath = true);
  ~MusicEngine();
  MusicEngine(const MusicEngine&) = delete;
  MusicEngine& operator=(const MusicEngine&) = delete;

  // One tick: the end check, the refill and the sample picture, one command, the published
  // mode, length and position.
  void ThreadTick();
  // The 10 ms check near the end of a stream.
  void CheckEnd();
  bool EndPending() const { return stream_.EndPending(); }
  // Nothing can change before the next command: nothing plays or opens, no end is awaited, no
  // output waits for its idle release and no command waits.
  bool Resting() const;
  // A file plays steadily and no window wants its picture: the thread ticks every
  // kQuietTickMs instead of every kTickMs.
  bool QuietPlaying() const;
  int TickMs() const;
  // Milliseconds until the end is near enough for the 10 ms polling (0 once it is).
  int MsBeforeEndPolling() const;

  void OpenCurrent();
  void CloseCurrent();
  void SeekCurrent();
  void ApplySpeed();
  void PauseCurrent();
  void ResumeCurrent();

  PlaybackMode QueryMode();
  int QueryLength();
  int QueryPosition();

  bool StreamActive() const { return stream_.StreamActive(); }
  QString OutputDeviceName() const { return stream_.OutputDeviceName(); }
  SamplePicture& Picture() { return picture_; }
  StreamPlayback& Stream() { return stream_; }

 private:
  void Dispatch(int command);
  // TrackPosition with its moment, carried on by readers only once the output moves.
  void PublishPosition(int positionMs);
  // Reads an MP3's or WMA's tags: the title goes to the list entry at index, the length in
  // seconds (0 when unknown) is returned.
  int ReadTags(const QString& path, const QString& key, int index);
  // kCommandSpliceNext: the file the player chose follows the current one without a break.
  void SpliceNext();
  // The end of the stream's file has come into the ring: the player is asked for the next one,
  // once per end.
  void AskForNextWhenEndInRing();
  // The spliced file's first frame has been heard: its length and position are published and
  // the player is told.
  void FollowCrossing();

  SamplePicture picture_;
  StreamPlayback stream_;
  std::unique_ptr<MediaControl> midi_;
  bool streamPathAvailable_ = false;
  bool justOpened_ = false;
  int positionDivider_ = 0;
  int lastPublished_ = 0;
  int endsAskedFor_ = 0;
  TQueuedTrack spliced_;
  int splicedLengthMs_ = 0;
  std::function<void(const TrackTitle&)> titleSink_;
};

// The playback thread: ticks the engine every 100 ms (every second while a file plays with no
// picture wanted), every 10 ms in the last moments before the end of a stream (with a full tick
// on every tenth of those), at once when a command is posted, and not at all while it rests.
class TMusicThread : public QThread {
 public:
  explicit TMusicThread(MusicEngine& engine);
  ~TMusicThread() override;

  // Ends a wait early (the thread's auto-reset event FPlay).
  void Pulse();
  // Asks the loop to end and wakes it; the loop closes the current file before it returns.
  void Terminate();

 protected:
  void run() override;

 private:
  // Waits up to ms for a pulse (without a limit for a negative ms); true when pulsed.
  bool WaitPlay(int ms);

  MusicEngine& engine_;
  std::atomic<bool> terminated_{false};
  std::mutex mutex_;
  std::condition_variable FPlay;
  bool signalled_ = false;
};

// Engine start, as the first step of the main window's creation: the published state and the
// list state back to a fresh start, the engine and its thread made (the thread not yet
// running), the mixer opened.
void EngineStart();
// Runs the playback thread (at the end of the main window's creation).
void EngineResume();
// Engine stop, when the main window closes: the current file closed, the thread ended, the
// list released, the mixer closed. Safe to call more than once.
void EngineStop();
// The running engine, or null outside EngineStart..EngineStop.
MusicEngine* Engine();
// Wakes the playback thread so that a posted command is carried out now, or so that a window
// that now wants the picture gets it at the short tick (no-op without a thread).
void WakePlaybackThread();

}  // namespace plitkon
