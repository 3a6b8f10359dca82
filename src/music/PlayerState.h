#pragma once
// The words the user-interface thread and the playback thread share, and the request flags
// that the player tick consumes.
//
// Ownership:
// - Player commands: posted by the user-interface thread (PostPlayerCommand) into a short
//   queue that the playback thread takes one command per tick from (TakePlayerCommand). A
//   command posted while another waits or runs is kept, not overwritten: a pause given while a
//   track is still being opened is carried out after the open. An open or close makes every
//   command before it moot and replaces them. PlayerCommandPending() stays true until the
//   thread has carried the taken command out and published the mode it left.
// - CurrentFile, PlayingIndex, SeekPosition, PlaySpeed: written by the user-interface thread
//   before it posts the command that reads them.
// - PlayerMode, TrackLength, TrackPosition (with TrackPositionAnchor), MidiDeviceId, SpeedFixed,
//   OpenFailed (cleared by the user-interface thread), SpeedControlStale (likewise): written by
//   the playback thread.
// - MusicFormExists, ScopeFormExists: written by the windows, read by the playback thread to
//   know whether anybody wants a sample picture.
// - The request flags (RequestedIndex, IndexRequested, SuppressAdvance, OpenRequested):
//   user-interface thread only.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// Values of the player commands.
enum : int {
  kCommandNone = 0,
  kCommandOpen = 1,    // open CurrentFile and play it
  kCommandClose = 2,   // close whatever is open
  kCommandSeek = 3,    // go to SeekPosition and play on
  kCommandSpeed = 4,   // apply PlaySpeed
  kCommandPause = 5,
  kCommandResume = 6,
  kCommandSpliceNext = 7,  // once the end is in the ring, play NextFile on without a break
  kCommandDropNext = 8,    // take the file spliced in out again, if it has not been heard yet
};

// The file that follows the current one in the play order, as the player chose it when the
// playback thread said the end was near; handed back once its first frame is heard.
struct FList;
struct TQueuedTrack {
  QString path;
  const FList* entry = nullptr;  // the entry chosen, found again by address (IndexOfEntry)
  int index = -1;                // in the music list when chosen
  int generation = 0;            // the player's TrackGeneration then: stale once another starts
};

// What the open file does (PlayerMode). The numbers are those of the MIDI layer's modes
// (MediaControl.h), whose answers are taken over as they come.
enum class PlaybackMode : int {
  Stopped = 525,
  Playing = 526,
  Paused = 529,
  Opening = 530,
};

// The words themselves, and the request flags, are kept by the player (PlayerData.h).

// The file to open; set by the user-interface thread before it posts kCommandOpen.
void SetCurrentFile(const QString& path, int index);
QString CurrentFile();
// The file to splice in; set by the user-interface thread before it posts kCommandSpliceNext.
void SetNextFile(const TQueuedTrack& track);
TQueuedTrack NextFile();

void PostPlayerCommand(int command);
// Called after every post, outside any lock: wakes the playback thread.
void SetCommandWaker(std::function<void()> waker);
// The oldest waiting command (kCommandNone when none), marked as being carried out until
// PlayerCommandDone.
int TakePlayerCommand();
void PlayerCommandDone();
// A command waits or is being carried out.
bool PlayerCommandPending();
// The command posted last and not yet taken (kCommandNone when none waits).
int LastPostedCommand();
void ClearPlayerCommands();

// Music on or off (PlayOn), told to the watchers.
void SetPlayOn(bool on);
// Music on (a load started by request).
void SwitchMusicOn();

// Back to the state of a fresh start: no command, stopped, nothing requested.
void ResetPlayerState();

// Milliseconds of a clock that never jumps, as a count that wraps after 49.7 days like the old
// tick count: two are compared as a signed distance.
std::uint32_t SystemTick();
// Where SystemTick reads its time: a test that must show what happens (or does not) once some
// time has passed moves its own clock instead of sleeping. Null gives the monotonic clock back.
using TickSource = std::uint32_t (*)();
void SetTickSource(TickSource source);
