#include "music/PlayerControl.h"

#include "music/FrameUnit.h"
#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerState.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

template <typename Hook, typename... Args>
void Call(const Hook& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

bool MusicWindowExists() {
  return Player().ControlHooks.musicWindowExists && Player().ControlHooks.musicWindowExists();
}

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
  return entry && index == Player().PlayingIndex.load() && entry->S2 == CurrentFile();
}

// The entry at index is the file that plays or is paused right now.
bool IsPlayingNow(int index) {
  const int mode = Player().PlayerMode.load();
  return IsCurrentFile(index) && (mode == kModePlaying || mode == kModePaused);
}

void SelectPlayIndex() { emit Player().TrackStarted(Player().PlayIndex); }

// The player runs from the moment the game window starts its tick until the program closes:
// requests given outside that time wait for it.
bool PlayerRuns() {
  const plitkon::TFrameForm* frame = plitkon::FrameForm();
  return frame && frame->TimerTime()->isActive();
}

// Walks the play order one step (backwards for "previous"), wrapping at both ends.
void StepOrder() {
  TMusicPlayer& player = Player();
  const int count = MusicCount();
  if (player.PreviousRequested)
    player.OrderPos = player.OrderPos < 1 ? count - 1 : player.OrderPos - 1;
  else
    player.OrderPos = player.OrderPos >= count - 1 ? 0 : player.OrderPos + 1;
  const bool random = player.RandomOn && player.OrderPos >= 0 &&
                      player.OrderPos < static_cast<int>(player.RandomOrder.size());
  player.PlayIndex =
      random ? player.RandomOrder[static_cast<size_t>(player.OrderPos)] : player.OrderPos;
}

}  // namespace

void SetPlayerControlHooks(PlayerControlHooks hooks) { Player().ControlHooks = std::move(hooks); }

void PreviousTrack() {
  TMusicPlayer& player = Player();
  player.PauseOn = false;
  player.PreviousRequested = true;
  emit player.StateChanged();
  ServeRequests();
}

void NextTrack() {
  TMusicPlayer& player = Player();
  player.PauseOn = false;
  player.NextRequested = true;
  emit player.StateChanged();
  ServeRequests();
}

void ToBeginning() { SeekTo(0); }

void SeekTo(int ms) {
  TMusicPlayer& player = Player();
  const int mode = player.PlayerMode.load();
  if (mode != kModePlaying && mode != kModePaused) return;
  ms = std::max(ms, 0);
  player.SeekPosition.store(ms);
  PostPlayerCommand(kCommandSeek);
  player.PauseOn = false;
  emit player.StateChanged();
  emit player.Seeked(ms);
}

void PlayToggle() {
  TMusicPlayer& player = Player();
  player.PlayOn = !player.PlayOn;
  player.PauseOn = false;
  const FList* entry = GetEntry(player.PlayIndex);
  player.SuppressAdvance =
      !(entry && !player.FailedFile.isEmpty() && entry->S2 == player.FailedFile);
  emit player.StateChanged();
}

void PauseToggle() {
  TMusicPlayer& player = Player();
  player.PauseOn = !player.PauseOn;
  PostPlayerCommand(player.PauseOn ? kCommandPause : kCommandResume);
  emit player.StateChanged();
}

void RandomToggle() {
  TMusicPlayer& player = Player();
  player.RandomOn = !player.RandomOn;
  if (player.RandomOn)
    SetOrderPosOf(player.PlayIndex);
  else
    player.OrderPos = player.PlayIndex;
  emit player.StateChanged();
}

void SetPlaySpeed(int perMille) {
  Player().RequestedSpeed = perMille;
  ServeRequests();
}

void ShowList() {
  TMusicPlayer& player = Player();
  Call(player.ControlHooks.savePlacement);
  if (MusicWindowExists())
    Call(player.ControlHooks.raiseMusicWindow);
  else
    Call(player.ControlHooks.showMusicWindow);
  Call(player.ControlHooks.focusMainWindow);
}

void PlayEntry(int index) {
  TMusicPlayer& player = Player();
  if (!player.PlayOn) PlayToggle();
  if (player.PauseOn) PauseToggle();
  player.SuppressAdvance = true;
  player.RequestedIndex = index;
  player.IndexRequested = true;
  ServeRequests();
}

void StopPlaying() { SetPlayOn(false); }

void StartTrack() {
  TMusicPlayer& player = Player();
  if (MusicCount() > 0) {
    if (player.PlayIndex < 0 || player.PlayIndex >= MusicCount()) player.PlayIndex = 0;
    const FList* entry = GetEntry(player.PlayIndex);
    SetCurrentFile(entry->S2, player.PlayIndex);
    PostPlayerCommand(kCommandOpen);
    player.TrackCaption = CaptionOf(player.PlayIndex, *entry);
    emit player.CaptionChanged(player.TrackCaption);
    player.FailedFile.clear();
  }
  player.SuppressAdvance = false;
}

QString OpenFailureText(const QString& file) {
  // A message box breaks lines at "\n"; a carriage return would show as a stray glyph.
  return QStringLiteral("Не удалось открыть файл ") + QFileInfo(file).fileName() +
         QStringLiteral("!\nМузыка отключена.");
}

namespace {

void KeepDisplayAwake(TMusicPlayer& player) {
  if (player.KeepAwakeCounter > 30) {
    player.KeepAwakeCounter = 0;
    if (player.ScopeFrames.load() > 0) {
      player.ScopeFrames.store(0);
      Call(player.ControlHooks.keepAwake);
    }
  } else {
    ++player.KeepAwakeCounter;
  }
}

// What the playback thread reported and what the user asked for, decided now. The words the
// thread publishes are only current once it has carried every command out, and a load must
// have ended: until then everything waits, and is decided as soon as both are free.
void DecideSteps(TMusicPlayer& player) {
  if (PlayerCommandPending() || !player.ListIdle) return;

  if (player.OpenFailed.exchange(false)) {
    player.FailedFile = CurrentFile();
    StopPlaying();
    // Nothing plays: the caption must not name the file that could not be opened.
    emit player.CaptionChanged(QString());
    Call(player.ControlHooks.showMessage, OpenFailureText(player.FailedFile));
  }

  if (player.SpeedControlStale.exchange(false))
    emit player.SpeedControlChanged(!player.SpeedFixed.load() || StreamActiveNow());

  if (player.RequestedSpeed != player.PlaySpeed.load()) {
    player.PlaySpeed.store(player.RequestedSpeed);
    PostPlayerCommand(kCommandSpeed);
  }

  OpenPendingSoundPaths();
  ApplyOpenRequestWhenDue();

  if (player.PlayOn) {
    if (MusicCount() == 0) {
      StopPlaying();
      emit player.CaptionChanged(QStringLiteral("Звуковые файлы не найдены"));
    } else if (player.IndexRequested) {
      player.IndexRequested = false;
      // Only the file that sounds right now is left alone; an entry that merely has the same
      // number (nothing played yet, another list, a file that ended) starts.
      if (player.RequestedIndex == player.PlayIndex && IsPlayingNow(player.RequestedIndex)) {
        player.SuppressAdvance = false;
      } else {
        player.PlayIndex = player.RequestedIndex;
        if (player.RandomOn)
          SetOrderPosOf(player.PlayIndex);
        else
          player.OrderPos = player.PlayIndex;
        StartTrack();
        SelectPlayIndex();
      }
    } else {
      const int mode = player.PlayerMode.load();
      const bool over = mode != kModePlaying && mode != kModePaused && mode != kModeOpening;
      const bool asked = player.NextRequested || player.PreviousRequested;
      if (over || asked) {
        // "Next" and "previous" always step, even when the entry at PlayIndex waits to start.
        if (player.SuppressAdvance && !asked)
          player.SuppressAdvance = false;
        else
          StepOrder();
        player.PreviousRequested = false;
        player.NextRequested = false;
        StartTrack();
        SelectPlayIndex();
      }
    }
  } else if (player.MciDeviceId.load() > 0 || StreamActiveNow()) {
    PostPlayerCommand(kCommandClose);
    emit player.CaptionChanged(QString());
  }

  if (player.ShowListRequested) {
    player.ShowListRequested = false;
    if (!MusicWindowExists()) {
      // Beside the game window where it stands now: at start the window manager may have moved
      // it since the list was loaded and its place taken.
      Call(player.ControlHooks.savePlacement);
      Call(player.ControlHooks.showMusicWindow);
    }
    Call(player.ControlHooks.focusMainWindow);
  }
}

}  // namespace

void PlayerTick() {
  TMusicPlayer& player = Player();
  KeepDisplayAwake(player);
  DecideSteps(player);
  emit player.Ticked();
}

void ServeRequests() {
  if (PlayerRuns()) DecideSteps(Player());
}

void TitleFound(int index) {
  TMusicPlayer& player = Player();
  // The title is read while the file opens, after the caption was set from the file name.
  if (player.PlayOn && IsCurrentFile(index)) {
    player.TrackCaption = CaptionOf(index, *GetEntry(index));
    emit player.CaptionChanged(player.TrackCaption);
  }
  emit player.TitleFound(index);
}

void ResetPlayerControl() {
  TMusicPlayer& player = Player();
  player.NextRequested = false;
  player.PreviousRequested = false;
  player.RequestedSpeed = 1000;
  player.ShowListRequested = false;
  player.KeepAwakeCounter = 0;
  player.ScopeFrames.store(0);
  player.TrackCaption.clear();
  player.FailedFile.clear();
}
