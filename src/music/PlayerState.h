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
// - PlayerMode, TrackLength, TrackPosition, MciDeviceId, SpeedFixed, OpenFailed (cleared by
//   the user-interface thread), SpeedControlStale (likewise): written by the playback thread.
// - MusicFormExists, ScopeFormExists: written by the windows, read by the playback thread to
//   know whether anybody wants a sample picture.
// - The request flags below them: user-interface thread only.
#include <QString>

#include <atomic>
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
};

// Values of PlayerMode.
enum : int {
  kModeStopped = 525,
  kModePlaying = 526,
  kModePaused = 529,
  kModeOpening = 530,
};

inline std::atomic<int> PlayerMode{kModeStopped};
inline std::atomic<int> TrackLength{0};    // ms, 0 until known
inline std::atomic<int> TrackPosition{0};  // ms

inline std::atomic<int> PlayingIndex{0};     // index in the music list of CurrentFile
inline std::atomic<int> SeekPosition{0};     // ms, the target of a seek
inline std::atomic<int> PlaySpeed{1000};     // per mille
inline std::atomic<int> MciDeviceId{0};      // device of a file on the MIDI path, 0 when none
inline std::atomic<bool> SpeedFixed{true};   // the file on the MIDI path keeps its own speed
inline std::atomic<bool> OpenFailed{false};  // no path could open CurrentFile
inline std::atomic<bool> SpeedControlStale{false};  // an open succeeded: re-check the speed box
inline std::atomic<bool> MusicFormExists{false};
inline std::atomic<bool> ScopeFormExists{false};

// The file to open; set by the user-interface thread before it posts kCommandOpen.
void SetCurrentFile(const QString& path, int index);
QString CurrentFile();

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

// Music on (the menu item MIPlay "Воспроизводить"), paused (MIPause "Пауза"), random order
// (MIRandom "Случайный выбор"). Change them through the player's operations, which tell the
// watchers (TPlayerEvents::StateChanged).
inline bool PlayOn = true;
inline bool PauseOn = false;
inline bool RandomOn = true;
// Music on or off, told to the watchers.
void SetPlayOn(bool on);
// Music on (a load started by request).
void SwitchMusicOn();

// A request to start the entry RequestedIndex of the music list.
inline int RequestedIndex = 0;
inline bool IndexRequested = false;
// The next start plays PlayIndex again instead of stepping on.
inline bool SuppressAdvance = false;
// OpenTarget and OpenMode wait for the player tick (ApplyOpenRequest).
inline bool OpenRequested = false;

// Back to the state of a fresh start: no command, stopped, nothing requested.
void ResetPlayerState();
