#include "music/PlayerControl.h"

#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicSources.h"
#include "music/PlayerState.h"

#include <QFileInfo>

namespace {

PlayerControlHooks gHooks;

template <typename Hook, typename... Args>
void Call(const Hook& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

bool MusicWindowExists() { return gHooks.musicWindowExists && gHooks.musicWindowExists(); }

bool StreamActiveNow() {
  const plitkon::MusicEngine* engine = plitkon::Engine();
  return engine && engine->StreamActive();
}

void SelectPlayIndex() {
  if (MusicWindowExists()) Call(gHooks.selectEntry, PlayIndex);
}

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
  Call(gHooks.stateChanged);
}

void NextTrack() {
  PauseOn = false;
  NextRequested = true;
  Call(gHooks.stateChanged);
}

void ToBeginning() {
  const int mode = PlayerMode.load();
  if (mode != kModePlaying && mode != kModePaused) return;
  SeekPosition.store(0);
  PostPlayerCommand(kCommandSeek);
  PauseOn = false;
  Call(gHooks.stateChanged);
}

void PlayToggle() {
  PlayOn = !PlayOn;
  PauseOn = false;
  SuppressAdvance = true;
  Call(gHooks.stateChanged);
}

void PauseToggle() {
  PauseOn = !PauseOn;
  PostPlayerCommand(PauseOn ? kCommandPause : kCommandResume);
  Call(gHooks.stateChanged);
}

void RandomToggle() {
  RandomOn = !RandomOn;
  if (RandomOn)
    SetOrderPosOf(PlayIndex);
  else
    OrderPos = PlayIndex;
  Call(gHooks.stateChanged);
}

void ShowList() {
  Call(gHooks.savePlacement);
  if (MusicWindowExists())
    Call(gHooks.raiseMusicWindow);
  else
    Call(gHooks.showMusicWindow);
  Call(gHooks.focusMainWindow);
}

void StopPlaying() {
  PlayOn = false;
  Call(gHooks.stateChanged);
}

void SwitchMusicOn() {
  PlayOn = true;
  Call(gHooks.stateChanged);
}

void StartTrack() {
  if (MusicCount() > 0) {
    if (PlayIndex < 0 || PlayIndex >= MusicCount()) PlayIndex = 0;
    const FList* entry = GetEntry(PlayIndex);
    SetCurrentFile(entry->S2, PlayIndex);
    PostPlayerCommand(kCommandOpen);
    TrackCaption = QString::number(PlayIndex + 1) + QStringLiteral(". ") + entry->S1;
    Call(gHooks.setCaption, TrackCaption);
  }
  SuppressAdvance = false;
}

QString OpenFailureText(const QString& file) {
  // A message box breaks lines at "\n"; the carriage return of old would show as a stray glyph.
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
    StopPlaying();
    Call(gHooks.showMessage, OpenFailureText(CurrentFile()));
  }

  if (SpeedControlStale.exchange(false) && MusicWindowExists())
    Call(gHooks.enableSpeedBox, !SpeedFixed.load() || StreamActiveNow());

  if (RequestedSpeed != PlaySpeed.load()) {
    PlaySpeed.store(RequestedSpeed);
    PostPlayerCommand(kCommandSpeed);
  }

  if (OpenRequested) ApplyOpenRequest();

  if (PlayOn) {
    if (MusicCount() == 0) {
      StopPlaying();
      Call(gHooks.setCaption, QStringLiteral("Звуковые файлы не найдены"));
    } else if (IndexRequested) {
      IndexRequested = false;
      if (RequestedIndex == PlayIndex) {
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
      if (over || NextRequested || PreviousRequested) {
        if (SuppressAdvance)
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
    Call(gHooks.setCaption, QString());
  }

  if (ShowListRequested) {
    ShowListRequested = false;
    if (!MusicWindowExists()) Call(gHooks.showMusicWindow);
    Call(gHooks.focusMainWindow);
  }
}

void TitleFound(int index) { Call(gHooks.titleFound, index); }

void ResetPlayerControl() {
  NextRequested = false;
  PreviousRequested = false;
  RequestedSpeed = 1000;
  ShowListRequested = false;
  KeepAwakeCounter = 0;
  ScopeFrames.store(0);
  TrackCaption.clear();
}
