#include "music/MusicEngine.h"

#include "music/FrameUnit.h"
#include "music/MP3Info.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerCore.h"
#include "music/PlayerState.h"
#include "music/WMAInfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace plitkon {

namespace {

const QString kMidiKeys = QStringLiteral(".mid;.rmi;.midi;");
const QString kFixedSpeedKeys = QStringLiteral(".mid;.rmi;.midi;.wav;");

// The lower-cased extension with ";" after it: the key the type lists are searched with.
QString ExtensionKey(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return QStringLiteral(";");
  return name.mid(dot).toLower() + u';';
}

void PostTitleToInterface(const TrackTitle& title) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, [title] { ApplyTrackTitle(title); }, Qt::QueuedConnection);
}

struct EngineParts {
  std::unique_ptr<MusicEngine> engine;
  std::unique_ptr<TMusicThread> thread;
};

EngineParts& Parts() {
  static EngineParts parts;
  return parts;
}

}  // namespace

void ApplyTrackTitle(const TrackTitle& title) {
  FList* entry = GetEntry(title.index);
  if (!entry || entry->S2 != title.path || !entry->S3.isEmpty()) return;
  entry->S1 = title.title;
  entry->S3 = QString::number(title.seconds);
  TitleFound(title.index);
}

// ---- the engine ----

MusicEngine::MusicEngine(bool streamPath)
    : stream_(picture_), midi_(std::make_unique<MediaControl>()), titleSink_(PostTitleToInterface) {
  // The decoder is linked in, so the stream path is there whenever it is wanted; the buffer
  // starts at 12 one-second segments of 16-bit stereo at 44.1 kHz until a file says otherwise.
  streamPathAvailable_ = streamPath;
  stream_.SetBufferLength(kBufferLengthMs);
  stream_.ResetScope();
}

MusicEngine::~MusicEngine() { CloseCurrent(); }

void MusicEngine::ThreadTick() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  const bool quiet = QuietPlaying();
  if (stream_.EndPending()) stream_.CheckEnd();
  stream_.ReleaseIdleOutput();
  if (stream_.StreamRunning() && !stream_.BufferPaused()) {
    if (stream_.BufferPlaying()) {
      try {
        // Several seconds at a time: each refill starts with the decoder's memory gone cold,
        // and the ring holds far more than the output is ever short of.
        stream_.FillBuffer(kRefillSegments);
        if ((state.MusicFormExists.load() && !picture_.ScopeFreshList.load()) ||
            (state.ScopeFormExists.load() && !picture_.ScopeFreshScope.load()))
          stream_.SampleScope();
      } catch (...) {
        // The output went away under the file: the file is over, the next one follows.
        stream_.StopStream();
      }
    } else {
      stream_.SetStreamRunning(false);
    }
  }

  FollowCrossing();

  const int command = TakePlayerCommand();
  Dispatch(command);
  AskForNextWhenEndInRing();

  const PlaybackMode before = state.PlayerMode.load();
  if (justOpened_)
    justOpened_ = false;
  else
    state.PlayerMode.store(QueryMode());

  const PlaybackMode mode = state.PlayerMode.load();
  // A file that ended by itself (one nothing could follow without a break): the player
  // decides the next one now rather than at its next tick.
  if (command == kCommandNone && before == PlaybackMode::Playing && mode == PlaybackMode::Stopped)
    QMetaObject::invokeMethod(&player, [] { ServeRequests(); }, Qt::QueuedConnection);
  if (mode == PlaybackMode::Playing) {
    if (state.TrackLength.load() == 0) state.TrackLength.store(QueryLength());
    // After a command (a seek, a new speed, a resume) at once: the position carried on
    // between publications goes from here.
    if (quiet || command != kCommandNone || positionDivider_ > 3) {
      positionDivider_ = 0;
      PublishPosition(QueryPosition());
    } else {
      ++positionDivider_;
    }
  } else if (mode == PlaybackMode::Paused && command != kCommandNone) {
    PublishPosition(QueryPosition());
  }
  if (command != kCommandNone) {
    PlayerCommandDone();
    // A request given while this thread was busy (a second "next" while the first file opens)
    // waited for it; the user-interface thread decides it now rather than at its next tick.
    if (!PlayerCommandPending())
      QMetaObject::invokeMethod(&player, [] { ServeRequests(); }, Qt::QueuedConnection);
  }
}

void MusicEngine::Dispatch(int command) {
  try {
    switch (command) {
      case kCommandOpen:
        OpenCurrent();
        break;
      case kCommandClose:
        CloseCurrent();
        break;
      case kCommandSeek:
        if (Core().MidiDeviceId.load() > 0) midi_->Stop();
        SeekCurrent();
        if (Core().MidiDeviceId.load() > 0) ResumeCurrent();
        break;
      case kCommandSpeed:
        ApplySpeed();
        break;
      case kCommandPause:
        PauseCurrent();
        break;
      case kCommandResume:
        ResumeCurrent();
        break;
      case kCommandSpliceNext:
        SpliceNext();
        break;
      case kCommandDropNext:
        stream_.DropNext();
        break;
      default:
        break;
    }
  } catch (...) {
    // A command that fails leaves the file stopped; the player tick moves on from there.
  }
}

void MusicEngine::CheckEnd() {
  stream_.CheckEnd();
  FollowCrossing();
}

void MusicEngine::SpliceNext() {
  const TQueuedTrack next = NextFile();
  const QString key = ExtensionKey(next.path);
  // MIDI files play through their synthesizer, which starts on its own.
  if (next.path.isEmpty() || !stream_.StreamActive() || kMidiKeys.contains(key)) return;
  if (!stream_.SpliceNext(next.path)) return;
  spliced_ = next;
  splicedLengthMs_ = key == u".mp3;" || key == u".wma;" ? ReadTags(next.path, key, next.index) * 1000 : 0;
}

void MusicEngine::AskForNextWhenEndInRing() {
  if (!stream_.StreamActive() || !stream_.EndInRing() || stream_.NextSpliced() ||
      stream_.EndsFound() == endsAskedFor_)
    return;
  endsAskedFor_ = stream_.EndsFound();
  TMusicPlayer& player = Player();
  QMetaObject::invokeMethod(&player, [] { OfferNextTrack(); }, Qt::QueuedConnection);
}

void MusicEngine::FollowCrossing() {
  if (!stream_.TakeCrossing()) return;
  Core().TrackLength.store(splicedLengthMs_ > 0 ? splicedLengthMs_ : stream_.StreamLengthMs());
  PublishPosition(QueryPosition());
  positionDivider_ = 0;
  TMusicPlayer& player = Player();
  QMetaObject::invokeMethod(&player, [track = spliced_] { NextTrackHeard(track); }, Qt::QueuedConnection);
  // The new file's end may be in the ring already (a short one).
  AskForNextWhenEndInRing();
}

bool MusicEngine::Resting() const {
  const PlaybackMode mode = Core().PlayerMode.load();
  return (mode == PlaybackMode::Stopped || mode == PlaybackMode::Paused) && !justOpened_ && !stream_.EndPending() &&
         !stream_.OutputHeld() && !PlayerCommandPending();
}

void MusicEngine::PublishPosition(int positionMs) {
  Core().PublishPosition(positionMs, positionMs != lastPublished_);
  lastPublished_ = positionMs;
}

bool MusicEngine::QuietPlaying() const {
  TPlayerData& state = Core();
  return state.PlayerMode.load() == PlaybackMode::Playing && !justOpened_ && !state.MusicFormExists.load() &&
         !state.ScopeFormExists.load();
}

int MusicEngine::TickMs() const {
  if (!QuietPlaying()) return kTickMs;
  // Faster than normal the ring empties sooner: the tick shortens with the speed.
  const int speed = Core().PlaySpeed.load();
  return speed > 1000 ? kQuietTickMs * 1000 / speed : kQuietTickMs;
}

int MusicEngine::MsBeforeEndPolling() const {
  return std::max(stream_.MsUntilEndTick() - kEndPollLeadMs, 0);
}

void MusicEngine::OpenCurrent() {
  CloseCurrent();
  Core().PlayerMode.store(PlaybackMode::Opening);
  justOpened_ = true;

  const QString path = CurrentFile();
  const QString key = ExtensionKey(path);

  if (streamPathAvailable_ && !kMidiKeys.contains(key)) {
    try {
      if (stream_.OpenStream(path)) {
        stream_.PrepareBufferGeometry();
        stream_.SetStreamActive(stream_.StreamLengthMs() > 0);
        if (stream_.StreamActive()) {
          stream_.StartPlayback(Core().PlaySpeed.load());
          Core().TrackLength.store(0);
          positionDivider_ = 4;
          Core().SpeedControlStale.store(true);
          if (key == u".mp3;" || key == u".wma;")
            Core().TrackLength.store(ReadTags(path, key, Core().PlayingIndex.load()) * 1000);
        }
      }
    } catch (...) {
      // The file is readable but the output failed (no device, a device that went away): it
      // stays on this path and reads as stopped, so the player moves on to the next file.
      // Only a file the decoder refuses goes to the MIDI layer.
    }
    if (!stream_.StreamActive()) stream_.ReleaseStream();
  }

  if (!stream_.StreamActive()) {
    Core().MidiDeviceId.store(midi_->Open(path));
    if (Core().MidiDeviceId.load() == 0) {
      Core().OpenFailed.store(true);
      return;
    }
    Core().SpeedFixed.store(kFixedSpeedKeys.contains(key));
    Core().TrackLength.store(0);
    positionDivider_ = 4;
    Core().SpeedControlStale.store(true);
    if (!Core().SpeedFixed.load()) ApplySpeed();
    midi_->Play();
  }
}

int MusicEngine::ReadTags(const QString& path, const QString& key, int index) {
  QString artist;
  QString title;
  bool tagged = false;
  int seconds = 0;
  if (key == u".mp3;") {
    TID3v1Info v1;
    TID3v2Info v2;
    TMPEGInfo mpeg;
    ReadMP3Info(path, v1, v2, &mpeg, kBudgetTitleArtist);
    seconds = mpeg.Duration;
    tagged = v1.Ok || v2.Ok;
    artist = !v2.Artist.isEmpty() ? v2.Artist : v1.Artist;
    title = !v2.Titel.isEmpty() ? v2.Titel : v1.Titel;
  } else {
    TID3v2Info tags;
    TWMAInfo wma;
    ReadWMAInfo(path, tags, kBudgetTitleArtist, &wma);
    seconds = wma.Duration;
    tagged = tags.Ok;
    artist = tags.Artist;
    title = tags.Titel;
  }
  if (seconds <= 0 && !tagged) return std::max(seconds, 0);

  QString shown;
  if (!artist.isEmpty() && !title.isEmpty())
    shown = artist + QStringLiteral(" - ") + title;
  else if (!artist.isEmpty())
    shown = artist;
  else if (!title.isEmpty())
    shown = title;
  else
    shown = FileTitle(path);
  if (titleSink_) titleSink_(TrackTitle{index, path, shown, seconds});
  return std::max(seconds, 0);
}

void MusicEngine::CloseCurrent() {
  TPlayerData& state = Core();
  PublishPosition(0);
  if (state.MidiDeviceId.load() > 0) {
    if (midi_->Close()) state.MidiDeviceId.store(0);
    state.PlayerMode.store(PlaybackMode::Stopped);
  }
  if (stream_.StreamActive()) {
    stream_.StopStream();
    stream_.ReleaseStream();
    stream_.ResetScope();
    stream_.ReleaseBuffer();
    stream_.SetStreamActive(false);
    state.PlayerMode.store(PlaybackMode::Stopped);
  }
}

void MusicEngine::SeekCurrent() {
  TPlayerData& state = Core();
  const int target = state.SeekPosition.load();
  if (state.MidiDeviceId.load() > 0) {
    midi_->Seek(target);
    return;
  }
  if (!stream_.StreamActive()) return;
  stream_.PauseStream();
  stream_.SetStreamRunning(false);
  const std::int64_t time = static_cast<std::int64_t>(target) * 10000;
  if (time != stream_.StreamTime() || stream_.NextSpliced()) {
    stream_.StopStream();
    stream_.SeekStream(time);
  }
  stream_.StartPlayback(state.PlaySpeed.load());
}

void MusicEngine::ApplySpeed() {
  TPlayerData& state = Core();
  const int speed = state.PlaySpeed.load();
  if (state.MidiDeviceId.load() > 0) {
    if (speed > 0 && !state.SpeedFixed.load()) midi_->SetSpeed(speed);
    return;
  }
  if (stream_.StreamActive()) stream_.SetSpeed(speed);
}

void MusicEngine::PauseCurrent() {
  if (Core().MidiDeviceId.load() > 0) {
    midi_->Pause();
    return;
  }
  if (stream_.StreamActive() && stream_.BufferPlaying()) stream_.PauseStream();
}

void MusicEngine::ResumeCurrent() {
  if (Core().MidiDeviceId.load() > 0) {
    midi_->Play();
    return;
  }
  if (stream_.StreamActive()) stream_.StartPlayback(Core().PlaySpeed.load());
}

PlaybackMode MusicEngine::QueryMode() {
  if (Core().MidiDeviceId.load() > 0) return static_cast<PlaybackMode>(midi_->Mode());
  if (stream_.StreamActive()) {
    if (stream_.BufferPaused()) return PlaybackMode::Paused;
    if (stream_.BufferPlaying()) return PlaybackMode::Playing;
  }
  return PlaybackMode::Stopped;
}

int MusicEngine::QueryLength() {
  if (Core().MidiDeviceId.load() > 0) return midi_->LengthMs();
  if (stream_.StreamActive()) return stream_.StreamLengthMs();
  return 0;
}

int MusicEngine::QueryPosition() {
  if (Core().MidiDeviceId.load() > 0) return midi_->PositionMs();
  if (!stream_.StreamActive()) return 0;
  if (stream_.OutputBuffer() && stream_.BufferPlaying())
    return stream_.PositionFromCursor(stream_.PlayCursor());
  return static_cast<int>(stream_.StreamTime() / 10000);
}

// ---- the thread ----

TMusicThread::TMusicThread(MusicEngine& engine) : engine_(engine) {
  setObjectName(QStringLiteral("TMusicThread"));
}

TMusicThread::~TMusicThread() {
  Terminate();
  wait();
}

void TMusicThread::Pulse() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
  FPlay.notify_one();
}

void TMusicThread::Terminate() {
  terminated_.store(true);
  Pulse();
}

bool TMusicThread::WaitPlay(int ms) {
  std::unique_lock lock(mutex_);
  bool pulsed = true;
  if (ms < 0)
    FPlay.wait(lock, [this] { return signalled_; });
  else
    pulsed = FPlay.wait_for(lock, std::chrono::milliseconds(ms), [this] { return signalled_; });
  signalled_ = false;  // auto-reset
  return pulsed;
}

void TMusicThread::run() {
  int counter = 0;
  while (!terminated_.load()) {
    const int farFromEnd = engine_.EndPending() ? engine_.MsBeforeEndPolling() : 0;
    if (farFromEnd > 0) {
      // The decoder has found the end, but it is seconds away yet: tick as usual until then.
      if (!WaitPlay(std::min(engine_.TickMs(), farFromEnd))) {
        engine_.ThreadTick();
        counter = 0;
        continue;
      }
    } else if (engine_.EndPending()) {
      ++counter;
      if (!WaitPlay(MusicEngine::kEndPollMs)) {
        if (counter > 9) {
          engine_.ThreadTick();
          counter = 0;
        } else {
          engine_.CheckEnd();
          // The end was heard: the tick publishes it now, so that the next file follows at the
          // player's next look rather than after a quiet tick.
          if (!engine_.EndPending()) {
            engine_.ThreadTick();
            counter = 0;
          }
        }
        continue;
      }
    } else if (engine_.Resting()) {
      // Stopped or paused with nothing held: a tick would publish what is already known, and
      // ten empty wake-ups a second are all a paused player would cost. A post wakes the thread.
      WaitPlay(-1);
    } else if (!WaitPlay(engine_.TickMs())) {
      engine_.ThreadTick();
      counter = 0;
      continue;
    }
    // Pulsed: a command was posted (or the loop is to end). Carrying it out now rather than on
    // the next tick is what makes pause, resume and seek follow the user at once.
    if (!terminated_.load() && PlayerCommandPending()) {
      engine_.ThreadTick();
      counter = 0;
    }
  }
  engine_.CloseCurrent();
}

// ---- start and stop ----

void EngineStart() {
  EngineStop();
  ResetPlayerState();
  ResetMusicSources();
  ResetPlayerControl();
  EngineParts& parts = Parts();
  parts.engine = std::make_unique<MusicEngine>();
  parts.thread = std::make_unique<TMusicThread>(*parts.engine);
  SetCommandWaker([] { WakePlaybackThread(); });
  if (TFrameForm* frame = FrameForm()) frame->MixerCreate();
}

void EngineResume() {
  EngineParts& parts = Parts();
  if (parts.thread && !parts.thread->isRunning()) parts.thread->start(QThread::HighPriority);
}

void WakePlaybackThread() {
  EngineParts& parts = Parts();
  if (parts.thread) parts.thread->Pulse();
}

void EngineStop() {
  EngineParts& parts = Parts();
  if (!parts.engine) return;
  SetCommandWaker(nullptr);
  PostPlayerCommand(kCommandClose);
  if (parts.thread) {
    parts.thread->Terminate();
    parts.thread->wait();
    parts.thread.reset();
  }
  parts.engine.reset();
  ClearPlayerCommands();
  ResetMusicSources();
  if (TFrameForm* frame = FrameForm()) frame->MixerDestroy();
}

MusicEngine* Engine() { return Parts().engine.get(); }

}  // namespace plitkon
