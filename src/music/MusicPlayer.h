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

#include "music/PlayerData.h"

#include <memory>

class QTimer;

namespace plitkon {
class TFrameForm;
}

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

  // Everything the player knows, to read. It changes only through the player's operations
  // (this class's and those of MusicList.h, MusicSources.h, ListEdits.h, PlayerControl.h,
  // PlayerState.h), which emit the signals below.
  const TPlayerData& State() const { return data_; }
  // The position heard now (TPlayerData::HeardPosition).
  int HeardPosition() const { return data_.HeardPosition(); }

  // ---- The player tick (TimerTime: PlayerTick every kPlayerTickMs) ----
  // It runs from the moment the game window is made until the program closes: the periodic
  // duties (the end of a file, the position, the requests that wait for a free list) need it,
  // and commands are carried out at once only while it runs. A test gives a long interval so
  // that only the commands themselves act.
  void StartTicking(int intervalMs = kPlayerTickMs);
  void StopTicking();
  bool Ticking() const;

  // ---- The hidden frame that holds the mixer (FrameUnit.h) ----
  // Made once a widget application exists; it goes with the player at the latest.
  plitkon::TFrameForm* Frame() const { return frame_.get(); }
  plitkon::TFrameForm* MakeFrame();
  void DropFrame();

  // ---- What the windows tell the player ----
  // The playlist window or the oscilloscope opened or closed: the playback thread makes sample
  // pictures only while one of them wants them.
  void SetListWindowOpen(bool open);
  void SetScopeWindowOpen(bool open);
  // The oscilloscope drew a picture (the keep-awake rule counts them).
  void CountScopeFrame();
  // The list was saved as a playlist file, which now names it.
  void ListSavedAs(const QString& path);
  // The music menu's state and the speed as the settings give them at start.
  void RestoreStartState(bool playOn, bool randomOn, bool showList, int speedPerMille);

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
  // The playlist window is wanted (ListWindowCall says how).
  void ListWindowWanted(ListWindowCall call);
  // A message for the user, in an information box with the program's name as its caption.
  void MessageWanted(const QString& text);
  // The display is in use (the oscilloscope draws): the screen saver and power saving stay away.
  void DisplayInUse();
  // An entry was moved, deleted, renamed or put back, or the list sorted (ListEdits.h).
  void ListEdited();
  // The speed asked for changed (per mille).
  void SpeedChanged(int perMille);
  // The list keeps its entries but is known under another name (saved as a playlist file).
  void SourcesRenamed();
  // An open ended: the speed box is usable exactly when enabled is true.
  void SpeedControlChanged(bool enabled);
  // The open track jumped to positionMs and plays on (a seek, a restart from the beginning).
  void Seeked(int positionMs);
  // A player tick has run. The playback thread's words (mode, length, speed) change without a
  // signal; whoever shows them looks again now rather than on a timer of its own.
  void Ticked();

 private:
  // The music library's own operations write the state (music/PlayerCore.h).
  friend class TPlayerCore;
  TPlayerData data_;
  QTimer* tick_;
  std::unique_ptr<plitkon::TFrameForm> frame_;
};

// The player that exists now.
inline TMusicPlayer& Player() { return TMusicPlayer::Instance(); }
