#pragma once
// The words the user-interface thread and the playback thread share, and the request flags
// that the player tick consumes.
//
// Ownership:
// - PlayerCommand: written by the user-interface thread (PostPlayerCommand), taken by the
//   playback thread with an atomic exchange (TakePlayerCommand), so a command is either still
//   pending or being carried out, never lost between the two. A newer command posted before
//   the thread took the old one replaces it.
// - PlayerMode, TrackLength, TrackPosition: written by the playback thread, read anywhere.
// - The request flags below them: user-interface thread only.
#include <atomic>

// Values of PlayerCommand.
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

inline std::atomic<int> PlayerCommand{kCommandNone};
inline std::atomic<int> PlayerMode{kModeStopped};
inline std::atomic<int> TrackLength{0};    // ms, 0 until known
inline std::atomic<int> TrackPosition{0};  // ms

inline void PostPlayerCommand(int command) { PlayerCommand.store(command); }
// The pending command, leaving kCommandNone in its place.
inline int TakePlayerCommand() { return PlayerCommand.exchange(kCommandNone); }
inline bool PlayerCommandPending() { return PlayerCommand.load() != kCommandNone; }

// A request to start the entry RequestedIndex of the music list.
inline int RequestedIndex = 0;
inline bool IndexRequested = false;
// The next start plays PlayIndex again instead of stepping on.
inline bool SuppressAdvance = false;
// OpenTarget and OpenMode wait for the player tick (ApplyOpenRequest).
inline bool OpenRequested = false;

// Back to the state of a fresh start: no command, stopped, nothing requested.
void ResetPlayerState();
