#pragma once
// What the player's watchers follow: the game window, the playlist window and whoever comes
// later connect to these signals, any number of them, and leave with their own lifetime.
// Emitted on the user-interface thread only.
#include <QObject>
#include <QString>

class TPlayerEvents : public QObject {
  Q_OBJECT

 public:
  // The one instance of the process; the music library emits through it.
  static TPlayerEvents& Instance();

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
  // The history of sources changed.
  void HistoryChanged();
  // An open ended: the speed box is usable exactly when enabled is true.
  void SpeedControlChanged(bool enabled);
  // The open track jumped to positionMs and plays on (a seek, a restart from the beginning).
  void Seeked(int positionMs);

 private:
  TPlayerEvents() = default;
};

// Shorthand for the emitters.
inline TPlayerEvents& PlayerEvents() { return TPlayerEvents::Instance(); }
