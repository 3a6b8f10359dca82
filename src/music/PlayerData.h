#pragma once
// What the music player knows: the list and its order, the sources, the menu state and the
// requests, and the words shared with the playback thread. The player (MusicPlayer.h) keeps it
// private; everybody reads it through TMusicPlayer::State(), and only the music library's own
// operations write it (PlayerCore.h).
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "music/MusicList.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"

struct TListEditStep;

struct TPlayerData {
  TPlayerData();
  ~TPlayerData();
  TPlayerData(const TPlayerData&) = delete;
  TPlayerData& operator=(const TPlayerData&) = delete;

  // ---- The list and its play order (MusicList.h) ----
  // The playlist; index 0 is the first entry.
  TMusicList MusicList;
  // Sum of Size of every entry added since the list was last cleared.
  qint64 MusicTotalSize = 0;
  // Index of the entry last started (or to be started).
  int PlayIndex = 0;
  // Position in the play order: PlayIndex in sequential order, an index into RandomOrder in
  // random order.
  int OrderPos = 0;
  // A random permutation of 0..count-1, made again after every load.
  std::vector<int> RandomOrder;

  // ---- The sources (MusicSources.h) ----
  // Folders and playlist files separated by ";".
  QString MusicSources;
  int OpenMode = kOpenFromHistory;
  // The folder or playlist file chosen for the next source request.
  QString OpenTarget;
  // Folder scans descend into sub-folders.
  bool IncludeSubdirs = false;
  // No load is running; a load refuses to start while this is false.
  bool ListIdle = true;
  // The most recently loaded MusicSources values, most recent first, at most kHistoryLimit.
  QStringList MusicHistory;
  // Batches of paths that came from outside while a load ran, oldest first.
  std::vector<QStringList> PendingOutsidePaths;
  // The source used when an item names nothing; empty for the program's own "Sound" folder.
  QString DefaultSourceOverride;

  // ---- The player's menu state and requests (PlayerControl.h) ----
  // Music on (MIPlay "Воспроизводить"), paused (MIPause "Пауза"), random order (MIRandom
  // "Случайный выбор"). Changed through the player's operations, which emit StateChanged.
  bool PlayOn = true;
  bool PauseOn = false;
  bool RandomOn = true;
  // A request to start the entry RequestedIndex of the music list.
  int RequestedIndex = 0;
  bool IndexRequested = false;
  // The next start plays PlayIndex again instead of stepping on.
  bool SuppressAdvance = false;
  // OpenTarget and OpenMode wait for the player tick (ApplyOpenRequest).
  bool OpenRequested = false;
  bool NextRequested = false;
  bool PreviousRequested = false;
  // Per mille; the playlist window's speed × 10, at start the setting SpeedSound × 10.
  int RequestedSpeed = 1000;
  // Open the playlist window on the next tick.
  bool ShowListRequested = false;
  // Player ticks 0..31 between two reports that the display is in use.
  int KeepAwakeCounter = 0;
  // Number and title of the track last started.
  QString TrackCaption;
  // Counts the tracks started (or heard next without a break): a next file chosen for one of
  // them is stale for any later one.
  int TrackGeneration = 0;
  // A next file was handed to the playback thread and may be spliced in.
  bool NextOffered = false;
  // The file whose open failed last: switching music on again passes over it instead of
  // bringing the same message back.
  QString FailedFile;
  // The last move, delete or sort of the list (ListEdits.h), for its undo; null when none.
  std::unique_ptr<TListEditStep> LastEdit;

  // The position heard now: TrackPosition, carried on at the playing speed for the time since
  // it was published while a file plays, and never past the track's length.
  int HeardPosition() const;
  // Publishes positionMs as the position heard at this moment (the playback thread); with
  // advancing false (the output has not moved since the last one, as before its first frames
  // come out) it is not carried on until a later one moves.
  void PublishPosition(int positionMs, bool advancing = true);

  // ---- Shared with the playback thread (PlayerState.h) ----
  std::atomic<PlaybackMode> PlayerMode{PlaybackMode::Stopped};
  std::atomic<int> TrackLength{0};             // ms, 0 until known
  std::atomic<int> TrackPosition{0};           // ms
  // TrackPosition as last published with the moment it was taken from the output, in one
  // word so that they are read together: the position in the low 32 bits, SystemTick() in the
  // high ones. Between two publications, which a
  // playing file with no window open gets once a second, HeardPosition goes on from it.
  std::atomic<std::uint64_t> TrackPositionAnchor{0};
  std::atomic<int> PlayingIndex{0};            // index in the music list of CurrentFile
  std::atomic<int> SeekPosition{0};            // ms, the target of a seek
  std::atomic<int> PlaySpeed{1000};            // per mille
  std::atomic<int> MidiDeviceId{0};            // device of a file on the MIDI path, 0 when none
  std::atomic<bool> SpeedFixed{true};          // the file on the MIDI path keeps its own speed
  std::atomic<bool> OpenFailed{false};         // no path could open CurrentFile
  std::atomic<bool> SpeedControlStale{false};  // an open succeeded: re-check the speed box
  std::atomic<bool> MusicFormExists{false};
  std::atomic<bool> ScopeFormExists{false};
  // Raised by the oscilloscope for every picture it draws; cleared by the player tick.
  std::atomic<int> ScopeFrames{0};

  // The commands waiting for the playback thread (PostPlayerCommand and its kin).
  struct CommandQueue {
    // A handful of waiting commands is already more than a user can give between two ticks;
    // when it is full the oldest goes, the one a newer command has most likely made moot.
    static constexpr int kSize = 8;
    std::mutex mutex;
    std::array<int, kSize> commands{};
    int count = 0;
    bool running = false;
    QString currentFile;
    TQueuedTrack nextFile;
    std::function<void()> waker;
  };
  CommandQueue Commands;
};
