#include "music/PlayerControl.h"

#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerCore.h"
#include "music/PlayerState.h"

#include <QFileInfo>

#include <algorithm>

namespace {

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
  return entry && index == Core().PlayingIndex.load() && entry->S2 == CurrentFile();
}

// The entry at index is the file that plays or is paused right now.
bool IsPlayingNow(int index) {
  const PlaybackMode mode = Core().PlayerMode.load();
  return IsCurrentFile(index) && (mode == PlaybackMode::Playing || mode == PlaybackMode::Paused);
}

void SelectPlayIndex() { emit Player().TrackStarted(Core().PlayIndex); }

// The player runs from the moment the game window starts its tick until the program closes:
// requests given outside that time wait for it.
bool PlayerRuns() { return Player().Ticking(); }

// One step of the play order from OrderPos (backwards for "previous"), wrapping at both ends:
// the new position and the entry it names.
struct OrderStep {
  int pos;
  int index;
};
OrderStep StepFrom(const TPlayerData& state, bool backwards) {
  const int count = MusicCount();
  int pos = 0;
  if (backwards)
    pos = state.OrderPos < 1 ? count - 1 : state.OrderPos - 1;
  else
    pos = state.OrderPos >= count - 1 ? 0 : state.OrderPos + 1;
  const bool random = state.RandomOn && pos >= 0 && pos < static_cast<int>(state.RandomOrder.size());
  return {pos, random ? state.RandomOrder[static_cast<size_t>(pos)] : pos};
}

// Walks the play order one step (backwards for "previous").
void StepOrder() {
  TPlayerData& state = Core();
  const OrderStep step = StepFrom(state, state.PreviousRequested);
  state.OrderPos = step.pos;
  state.PlayIndex = step.index;
}

// PlayIndex := index, and the play order goes on from there.
void PlaceInOrder(TPlayerData& state, int index) {
  state.PlayIndex = index;
  if (state.RandomOn)
    SetOrderPosOf(index);
  else
    state.OrderPos = index;
}

// The entry at index is the current track from now on: the playback thread's file, the caption.
// A next file chosen for the one before is stale from here.
void BecomeCurrent(TMusicPlayer& player, int index, const FList& entry) {
  TPlayerData& state = Core(player);
  SetCurrentFile(entry.S2, index);
  ++state.TrackGeneration;
  state.NextOffered = false;
  state.TrackCaption = CaptionOf(index, entry);
  emit player.CaptionChanged(state.TrackCaption);
  state.FailedFile.clear();
}

}  // namespace

void PreviousTrack() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  state.PauseOn = false;
  state.PreviousRequested = true;
  emit player.StateChanged();
  ServeRequests();
}

void NextTrack() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  state.PauseOn = false;
  state.NextRequested = true;
  emit player.StateChanged();
  ServeRequests();
}

void ToBeginning() { SeekTo(0); }

void SeekTo(int ms) {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  const PlaybackMode mode = state.PlayerMode.load();
  if (mode != PlaybackMode::Playing && mode != PlaybackMode::Paused) return;
  ms = std::max(ms, 0);
  state.SeekPosition.store(ms);
  PostPlayerCommand(kCommandSeek);
  state.PauseOn = false;
  emit player.StateChanged();
  emit player.Seeked(ms);
}

void PlayToggle() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  state.PlayOn = !state.PlayOn;
  state.PauseOn = false;
  const FList* entry = GetEntry(state.PlayIndex);
  state.SuppressAdvance =
      !(entry && !state.FailedFile.isEmpty() && entry->S2 == state.FailedFile);
  emit player.StateChanged();
  // Music on starts the entry, music off closes the file, now rather than at the next tick.
  ServeRequests();
}

void PauseToggle() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  state.PauseOn = !state.PauseOn;
  PostPlayerCommand(state.PauseOn ? kCommandPause : kCommandResume);
  emit player.StateChanged();
}

void RandomToggle() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  DropOfferedTrack();
  state.RandomOn = !state.RandomOn;
  PlaceInOrder(state, state.PlayIndex);
  emit player.StateChanged();
}

void SetPlaySpeed(int perMille) {
  if (Core().RequestedSpeed == perMille) return;
  DropOfferedTrack();
  Core().RequestedSpeed = perMille;
  emit Player().SpeedChanged(perMille);
  ServeRequests();
}

void ShowList() { emit Player().ListWindowWanted(ListWindowCall::OpenOrRaise); }

void PlayEntry(int index) {
  TPlayerData& state = Core();
  if (!state.PlayOn) PlayToggle();
  if (state.PauseOn) PauseToggle();
  state.SuppressAdvance = true;
  state.RequestedIndex = index;
  state.IndexRequested = true;
  ServeRequests();
}

void StopPlaying() { SetPlayOn(false); }

void StartTrack() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  if (MusicCount() > 0) {
    if (state.PlayIndex < 0 || state.PlayIndex >= MusicCount()) state.PlayIndex = 0;
    BecomeCurrent(player, state.PlayIndex, *GetEntry(state.PlayIndex));
    PostPlayerCommand(kCommandOpen);
  }
  state.SuppressAdvance = false;
}

QString OpenFailureText(const QString& file) {
  // A message box breaks lines at "\n"; a carriage return would show as a stray glyph.
  return QStringLiteral("Не удалось открыть файл ") + QFileInfo(file).fileName() +
         QStringLiteral("!\nМузыка отключена.");
}

namespace {

void KeepDisplayAwake(TMusicPlayer& player) {
  TPlayerData& state = Core(player);
  if (state.KeepAwakeCounter > 30) {
    state.KeepAwakeCounter = 0;
    if (state.ScopeFrames.load() > 0) {
      state.ScopeFrames.store(0);
      emit player.DisplayInUse();
    }
  } else {
    ++state.KeepAwakeCounter;
  }
}

// What the playback thread reported and what the user asked for, decided now. The words the
// thread publishes are only current once it has carried every command out, and a load must
// have ended: until then everything waits, and is decided as soon as both are free.
void DecideSteps(TMusicPlayer& player) {
  TPlayerData& state = Core(player);
  if (PlayerCommandPending() || !state.ListIdle) return;

  if (state.OpenFailed.exchange(false)) {
    state.FailedFile = CurrentFile();
    StopPlaying();
    // Nothing plays: the caption must not name the file that could not be opened.
    emit player.CaptionChanged(QString());
    emit player.MessageWanted(OpenFailureText(state.FailedFile));
  }

  if (state.SpeedControlStale.exchange(false))
    emit player.SpeedControlChanged(!state.SpeedFixed.load() || StreamActiveNow());

  if (state.RequestedSpeed != state.PlaySpeed.load()) {
    state.PlaySpeed.store(state.RequestedSpeed);
    PostPlayerCommand(kCommandSpeed);
  }

  OpenPendingSoundPaths();
  ApplyOpenRequestWhenDue();

  if (state.PlayOn) {
    if (MusicCount() == 0) {
      StopPlaying();
      emit player.CaptionChanged(QStringLiteral("Звуковые файлы не найдены"));
    } else if (state.IndexRequested) {
      state.IndexRequested = false;
      // Only the file that sounds right now is left alone; an entry that merely has the same
      // number (nothing played yet, another list, a file that ended) starts.
      if (state.RequestedIndex == state.PlayIndex && IsPlayingNow(state.RequestedIndex)) {
        state.SuppressAdvance = false;
      } else {
        PlaceInOrder(state, state.RequestedIndex);
        StartTrack();
        SelectPlayIndex();
      }
    } else {
      const PlaybackMode mode = state.PlayerMode.load();
      const bool over = mode != PlaybackMode::Playing && mode != PlaybackMode::Paused && mode != PlaybackMode::Opening;
      const bool asked = state.NextRequested || state.PreviousRequested;
      if (over || asked) {
        // "Next" and "previous" always step, even when the entry at PlayIndex waits to start.
        if (state.SuppressAdvance && !asked)
          state.SuppressAdvance = false;
        else
          StepOrder();
        state.PreviousRequested = false;
        state.NextRequested = false;
        StartTrack();
        SelectPlayIndex();
      }
    }
  } else if (state.MidiDeviceId.load() > 0 || StreamActiveNow()) {
    PostPlayerCommand(kCommandClose);
    emit player.CaptionChanged(QString());
  }

  if (state.ShowListRequested) {
    state.ShowListRequested = false;
    emit player.ListWindowWanted(ListWindowCall::Open);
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
  TPlayerData& state = Core(player);
  // The title is read while the file opens, after the caption was set from the file name.
  if (state.PlayOn && IsCurrentFile(index)) {
    state.TrackCaption = CaptionOf(index, *GetEntry(index));
    emit player.CaptionChanged(state.TrackCaption);
  }
  emit player.TitleFound(index);
}

void OfferNextTrack() {
  TPlayerData& state = Core();
  if (!PlayerRuns() || !state.PlayOn || !state.ListIdle || state.NextRequested || state.PreviousRequested ||
      state.IndexRequested || state.SuppressAdvance || !IsCurrentFile(state.PlayIndex))
    return;
  // The step the end would take, without taking it: the end of the list wraps.
  const int index = StepFrom(state, false).index;
  const FList* entry = GetEntry(index);
  if (!entry) return;
  SetNextFile(TQueuedTrack{entry->S2, entry, index, state.TrackGeneration});
  state.NextOffered = true;
  PostPlayerCommand(kCommandSpliceNext);
}

void NextTrackHeard(const TQueuedTrack& track) {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  if (track.generation != state.TrackGeneration) return;
  // The list may have changed since the offer (a drop that came too late): the entry is found
  // where it stands now.
  const int index = IndexOfEntry(track.entry, track.path);
  if (index < 0) return;
  PlaceInOrder(state, index);
  BecomeCurrent(player, index, *GetEntry(index));
  state.SuppressAdvance = false;
  SelectPlayIndex();
}

void DropOfferedTrack() {
  TPlayerData& state = Core();
  if (!state.NextOffered) return;
  state.NextOffered = false;
  PostPlayerCommand(kCommandDropNext);
}

void ResetPlayerControl() {
  TPlayerData& state = Core();
  state.TrackGeneration = 0;
  state.NextOffered = false;
  state.NextRequested = false;
  state.PreviousRequested = false;
  state.RequestedSpeed = 1000;
  state.ShowListRequested = false;
  state.KeepAwakeCounter = 0;
  state.ScopeFrames.store(0);
  state.TrackCaption.clear();
  state.FailedFile.clear();
}
