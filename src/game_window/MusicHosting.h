#pragma once
// The music's place in the game window: what the player asks of the windows (the playlist
// window, a message, a display kept awake), the media-player service on the session bus, the
// player's settings, and the engine's start and stop with the window. The game window makes
// one and lets it go with itself.
#include <QObject>

#include "music/PlayerControl.h"

class QWidget;
class TMprisService;
class TMusicPlayer;

namespace plitkon {

class TMusicHosting : public QObject {
  Q_OBJECT
 public:
  // gameWindow: the window the playlist window opens beside and hands the focus back to.
  TMusicHosting(TMusicPlayer& player, QWidget* gameWindow);
  ~TMusicHosting() override;

  // The music's settings, and the player's state at start: play and random as their items
  // show them, the playlist window as it was left, the speed the command line asked for.
  void RestoreSettings(bool play, bool random);
  void SaveSettings() const;
  // The engine plays and the player ticks: the last step of the game window's creation.
  void Start();
  // The media-player service on the bus, for the serving copy's run; Raise and Quit come back
  // as the signals below.
  void RegisterMediaService();
  // The engine stops and the playlist window goes, writing its settings first. Once; nothing
  // the player asks afterwards is carried out.
  void Stop();
  // Whether the playlist window is open now, or was when the music stopped.
  bool ListWindowOpen() const;

 signals:
  void RaiseRequested();
  void QuitRequested();

 private:
  void OpenListWindow(ListWindowCall call);

  TMusicPlayer& player_;
  QWidget* gameWindow_;
  TMprisService* mediaService_ = nullptr;
  bool stopped_ = false;
  bool listWindowWasOpen_ = false;
};

}  // namespace plitkon
