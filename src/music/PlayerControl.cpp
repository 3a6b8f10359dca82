#include "music/PlayerControl.h"

#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicSources.h"
#include "music/PlayerEvents.h"
#include "music/PlayerState.h"

#include <QFileInfo>

#include <algorithm>

namespace {

PlayerControlHooks gHooks;
// The file whose open failed last: switching music on again passes over it instead of bringing
// the same message back.
QString gFailedFile;

template <typename Hook, typename... Args>
void Call(const Hook& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

bool MusicWindowExists() { return gHooks.musicWindowExists && gHooks.musicWindowExists(); }

bool StreamActiveNow() {
  const plitkon::MusicEngine* engine = plitkon::Engine();
  return engine && engine->StreamActive();
}

// "N. title" of the entry at index.
QString CaptionOf(int index, const FList& entry) {
  return QString::number(index + 1) + QStringLiteral(". ") + entry.S1;
}

// The entry at index is the file last handed to the playback thread.
bool IsCurrentFile(int index) {
  const FList* entry = GetEntry(index);
  return entry && index == PlayingIndex.load() && entry->S2 == CurrentFile();
}

// The entry at index is the file that plays or is paused right now.
bool IsPlayingNow(int index) {
  const int mode = PlayerMode.load();
  return IsCurrentFile(index) && (mode == kModePlaying || mode == kModePaused);
}

void SelectPlayIndex() { emit PlayerEvents().TrackStarted(PlayIndex); }

// Walks the play order one step (backwards for "previous"), wrapping at both ends.
void StepOrder() {
  const int count = MusicCount();
  if (PreviousRequested)
    OrderPos = OrderPos < 1 ? count - 1 : OrderPos - 1;
  else
    OrderPos = OrderPos >= count - 1 ? 0 : OrderPos + 1;
  const bool random = RandomOn && OrderPos >= 0 && OrderPos < static_cast<int>(RandomOrder.size());
  PlayIndex = random ? RandomOrder[static_cast<size_t>(OrderPos)] : OrderPos;
}

}  // namespace

void SetPlayerControlHooks(PlayerControlHooks hooks) { gHooks = std::move(hooks); }

void PreviousTrack() {
  PauseOn = false;
  PreviousRequested = true;
  emit PlayerEvents().StateChanged();
}

void NextTrack() {
  PauseOn = false;
  NextRequested = true;
  emit PlayerEvents().StateChanged();
}

void ToBeginning() { SeekTo(0); }

void SeekTo(int ms) {
  const int mode = PlayerMode.load();
  if (mode != kModePlaying && mode != kModePaused) return;
  ms = std::max(ms, 0);
  SeekPosition.store(ms);
  PostPlayerCommand(kCommandSeek);
  PauseOn = false;
  emit PlayerEvents().StateChanged();
  emit PlayerEvents().Seeked(ms);
}

void PlayToggle() {
  PlayOn = !PlayOn;
  PauseOn = false;
  const FList* entry = GetEntry(PlayIndex);
  SuppressAdvance = !(entry && !gFailedFile.isEmpty() && entry->S2 == gFailedFile);
  emit PlayerEvents().StateChanged();
}

void PauseToggle() {
  PauseOn = !PauseOn;
  PostPlayerCommand(PauseOn ? kCommandPause : kCommandResume);
  emit PlayerEvents().StateChanged();
}

void RandomToggle() {
  RandomOn = !RandomOn;
  if (RandomOn)
    SetOrderPosOf(PlayIndex);
  else
    OrderPos = PlayIndex;
  emit PlayerEvents().StateChanged();
}

void ShowList() {
  Call(gHooks.savePlacement);
  if (MusicWindowExists())
    Call(gHooks.raiseMusicWindow);
  else
    Call(gHooks.showMusicWindow);
  Call(gHooks.focusMainWindow);
}

void PlayEntry(int index) {
  if (!PlayOn)
    PlayToggle();
  if (PauseOn)
    PauseToggle();
  SuppressAdvance = true;
  RequestedIndex = index;
  IndexRequested = true;
}

void StopPlaying() { SetPlayOn(false); }

void StartTrack() {
  if (MusicCount() > 0) {
    if (PlayIndex < 0 || PlayIndex >= MusicCount()) PlayIndex = 0;
    const FList* entry = GetEntry(PlayIndex);
    SetCurrentFile(entry->S2, PlayIndex);
    PostPlayerCommand(kCommandOpen);
    TrackCaption = CaptionOf(PlayIndex, *entry);
    emit PlayerEvents().CaptionChanged(TrackCaption);
    gFailedFile.clear();
  }
  SuppressAdvance = false;
}

QString OpenFailureText(const QString& file) {
  // A message box breaks lines at "\n"; a carriage return would show as a stray glyph.
  return QStringLiteral("Не удалось открыть файл ") + QFileInfo(file).fileName() +
         QStringLiteral("!\nМузыка отключена.");
}

void PlayerTick() {
  if (KeepAwakeCounter > 30) {
    KeepAwakeCounter = 0;
    if (ScopeFrames.load() > 0) {
      ScopeFrames.store(0);
      Call(gHooks.keepAwake);
    }
  } else {
    ++KeepAwakeCounter;
  }

  if (PlayerCommandPending() || !ListIdle) return;

  if (OpenFailed.exchange(false)) {
    gFailedFile = CurrentFile();
    StopPlaying();
    // Nothing plays: the caption must not name the file that could not be opened.
    emit PlayerEvents().CaptionChanged(QString());
    Call(gHooks.showMessage, OpenFailureText(gFailedFile));
  }

  if (SpeedControlStale.exchange(false))
    emit PlayerEvents().SpeedControlChanged(!SpeedFixed.load() || StreamActiveNow());

  if (RequestedSpeed != PlaySpeed.load()) {
    PlaySpeed.store(RequestedSpeed);
    PostPlayerCommand(kCommandSpeed);
  }

  OpenPendingSoundPaths();
  ApplyOpenRequestWhenDue();

  if (PlayOn) {
    if (MusicCount() == 0) {
      StopPlaying();
      emit PlayerEvents().CaptionChanged(QStringLiteral("Звуковые файлы не найдены"));
    } else if (IndexRequested) {
      IndexRequested = false;
      // Only the file that sounds right now is left alone; an entry that merely has the same
      // number (nothing played yet, another list, a file that ended) starts.
      if (RequestedIndex == PlayIndex && IsPlayingNow(RequestedIndex)) {
        SuppressAdvance = false;
      } else {
        PlayIndex = RequestedIndex;
        if (RandomOn)
          SetOrderPosOf(PlayIndex);
        else
          OrderPos = PlayIndex;
        StartTrack();
        SelectPlayIndex();
      }
    } else {
      const int mode = PlayerMode.load();
      const bool over = mode != kModePlaying && mode != kModePaused && mode != kModeOpening;
      const bool asked = NextRequested || PreviousRequested;
      if (over || asked) {
        // "Next" and "previous" always step, even when the entry at PlayIndex waits to start.
        if (SuppressAdvance && !asked)
          SuppressAdvance = false;
        else
          StepOrder();
        PreviousRequested = false;
        NextRequested = false;
        StartTrack();
        SelectPlayIndex();
      }
    }
  } else if (MciDeviceId.load() > 0 || StreamActiveNow()) {
    PostPlayerCommand(kCommandClose);
    emit PlayerEvents().CaptionChanged(QString());
  }

  if (ShowListRequested) {
    ShowListRequested = false;
    if (!MusicWindowExists()) Call(gHooks.showMusicWindow);
    Call(gHooks.focusMainWindow);
  }
}

void TitleFound(int index) {
  // The title is read while the file opens, after the caption was set from the file name.
  if (PlayOn && IsCurrentFile(index)) {
    TrackCaption = CaptionOf(index, *GetEntry(index));
    emit PlayerEvents().CaptionChanged(TrackCaption);
  }
  emit PlayerEvents().TitleFound(index);
}

void ResetPlayerControl() {
  NextRequested = false;
  PreviousRequested = false;
  RequestedSpeed = 1000;
  ShowListRequested = false;
  KeepAwakeCounter = 0;
  ScopeFrames.store(0);
  TrackCaption.clear();
  gFailedFile.clear();
}
