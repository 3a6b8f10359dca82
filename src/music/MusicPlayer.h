#pragma once
// The music player's state and the one object that owns it.
//
// The program makes its player before the engine and the windows and lets it go after them;
// a test makes its own, so it starts from a fresh player and leaves nothing behind for the
// next. The library's operations (MusicList.h, MusicSources.h, ListEdits.h, PlayerControl.h,
// PlayerState.h) act on the player that exists now, Player().
//
// Watchers (the game window, the playlist window, the oscilloscope, the media-player service)
// connect to its signals, any number of them, and leave with their own lifetime. Signals are
// emitted on the user-interface thread only.
//
// Threads: the list, the sources and the requests belong to the user-interface thread; the
// atomics are shared with the playback thread as PlayerState.h describes, and the command queue
// is guarded by its own lock.
#include <QObject>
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

class TMusicPlayer : public QObject {
  Q_OBJECT

 public:
  // Becomes the player of the process; there is one at a time.
  TMusicPlayer();
  ~TMusicPlayer() override;
  TMusicPlayer(const TMusicPlayer&) = delete;
  TMusicPlayer& operator=(const TMusicPlayer&) = delete;

  // The player that exists now (there must be one).
  static TMusicPlayer& Instance();
  static bool Exists();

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
  // MusicHistory was read with entries or changed; whoever shows it rebuilds and clears it.
  bool HistoryChanged = false;
  // Batches of paths that came from outside while a load ran, oldest first.
  std::vector<QStringList> PendingOutsidePaths;
  // The source used when an item names nothing; empty for the program's own "Sound" folder.
  QString DefaultSourceOverride;
  MusicListHooks ListHooks;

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
  // The file whose open failed last: switching music on again passes over it instead of
  // bringing the same message back.
  QString FailedFile;
  PlayerControlHooks ControlHooks;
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
  std::atomic<int> PlayerMode{kModeStopped};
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
  std::atomic<int> MciDeviceId{0};             // device of a file on the MIDI path, 0 when none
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
    std::function<void()> waker;
  };
  CommandQueue Commands;

 signals:
  // Music on, pause or random order changed (PlayOn, PauseOn, RandomOn).
  void StateChanged();
  // The track's caption: the text after the program's name and " - ", empty for none.
  void CaptionChanged(const QString& text);
  // The entry at index was handed to the playback thread.
  void TrackStarted(int index);
  // The entry at index learnt its title and length from its tags.
  void TitleFound(int index);
  // The list is about to be emptied (a load that rebuilds it, the engine's stop): its entries
  // go now, and a load's new ones are not whole before ListLoaded. Whoever shows the list lets
  // go of it in between.
  void ListClearing();
  // A load ended: the list was rebuilt or extended.
  void ListLoaded();
  // MusicHistory changed.
  void HistoryUpdated();
  // An open ended: the speed box is usable exactly when enabled is true.
  void SpeedControlChanged(bool enabled);
  // The open track jumped to positionMs and plays on (a seek, a restart from the beginning).
  void Seeked(int positionMs);
  // A player tick has run. The playback thread's words (mode, length, speed) change without a
  // signal; whoever shows them looks again now rather than on a timer of its own.
  void Ticked();
};

// The player that exists now.
inline TMusicPlayer& Player() { return TMusicPlayer::Instance(); }
