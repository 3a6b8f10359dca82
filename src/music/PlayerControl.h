#pragma once
// The user-interface side of the player: the commands of the "Музыка" menu, the player tick
// that decides every 900 ms what the playback thread does next, the step from one track to the
// next in list or random order, and the reports of an unplayable file or an empty list.
//
// User-interface thread only. It talks to the playback thread through PlayerState.h alone.
// The windows keep their check marks, caption and playlist view in step through the hooks.
#include <QString>

#include "music/PlayerState.h"

#include <atomic>
#include <functional>

// The requests and the caption (NextRequested, PreviousRequested, RequestedSpeed,
// ShowListRequested, KeepAwakeCounter, ScopeFrames, TrackCaption) are kept by the player
// (PlayerData.h).

inline constexpr int kPlayerTickMs = 900;

// How the player wants the playlist window (TMusicPlayer::ListWindowWanted). A closed window
// is made beside the game window where it stands at that moment.
enum class ListWindowCall {
  Open,         // made when closed; the game window keeps the focus (asked for at start)
  OpenOrRaise,  // made when closed, brought forward when open; the game window keeps the focus
  Bring,        // made when closed and brought forward (paths from outside)
};

// Menu commands.
void PreviousTrack();
void ToBeginning();
// Jumps in the open track to ms and plays on, as ToBeginning does for 0; nothing while no
// track plays or is paused.
void SeekTo(int ms);
void PlayToggle();
void PauseToggle();
void NextTrack();
void RandomToggle();
// The playing speed in per mille (the speed box's per cent × 10), applied at once.
void SetPlaySpeed(int perMille);
void ShowList();

// Plays the entry at index of the list (the playlist window's chosen line): music on and
// unpaused, the entry requested for the next tick.
void PlayEntry(int index);
// Music off: MIPlay unchecked.
void StopPlaying();
// Hands the entry at PlayIndex to the playback thread and shows it in the caption.
void StartTrack();
// The player tick (TMusicPlayer::StartTicking), every 900 ms.
void PlayerTick();
// Carries out at once what waits: a chosen entry, next or previous, an open, paths handed over,
// a new speed, the end of a file. Called by every command that asks for one, by the end of a
// load and by the playback thread once it has carried its commands out, so that nothing waits
// for the tick. While the player does not run (before the game window starts it, after it
// stops) it does nothing, and the requests wait for it.
void ServeRequests();

// The text of the report for a file no path could open.
QString OpenFailureText(const QString& file);

// The entry at index learnt its title (from the engine's queued call).
void TitleFound(int index);

// Gapless playback. The playback thread has the current file's end in its ring: the file the
// next step would start is handed to it, to follow without a break. Nothing while a request
// waits that would start something else.
void OfferNextTrack();
// The file offered was heard to begin: it is the current one now, as if the step had started
// it (index, order, caption, list line). Stale offers are ignored.
void NextTrackHeard(const TQueuedTrack& track);
// Something the next step depends on changed (the order, the list, the speed): a file offered
// is taken out again unless it is already being heard, and the current one ends as it would
// have without it. The player calls it on every ListEdited and ListLoaded.
void DropOfferedTrack();
// Back to the state of a fresh engine start (the menu state is the settings' business).
void ResetPlayerControl();
