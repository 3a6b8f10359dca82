#include "game_window/MusicHosting.h"

#include "music/MusicEngine.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music_ui/MprisService.h"
#include "music_ui/MusicUnit.h"
#include "music_ui/MusicWindow.h"
#include "platform/KeepAwake.h"
#include "shell/MessageUnit.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/WindowPlacement.h"

#include <QDBusConnection>
#include <QStyle>
#include <QWidget>

namespace plitkon {

TMusicHosting::TMusicHosting(TMusicPlayer& player, QWidget* gameWindow)
    : QObject(gameWindow), player_(player), gameWindow_(gameWindow) {
  connect(&player_, &TMusicPlayer::MessageWanted, this,
          [](const QString& text) { ShowMessageWindow(text, QStyle::SP_MessageBoxInformation); });
  connect(&player_, &TMusicPlayer::DisplayInUse, this, [] { SimulateUserActivity(); });
  connect(&player_, &TMusicPlayer::ListWindowWanted, this, &TMusicHosting::OpenListWindow);
}

TMusicHosting::~TMusicHosting() { Stop(); }

void TMusicHosting::RestoreSettings(bool play, bool random) {
  ReadMusicSettings();
  player_.RestoreStartState(play, random, ReadBool(QStringLiteral("ShowListMusic"), false), Startup().RequestedSpeed);
}

void TMusicHosting::SaveSettings() const {
  WriteBool(QStringLiteral("ShowListMusic"), ListWindowOpen());
  WriteMusicSettings();
}

void TMusicHosting::Start() {
  if (stopped_) return;
  EngineResume();
  player_.StartTicking();
}

void TMusicHosting::RegisterMediaService() {
  if (mediaService_ || stopped_) return;
  mediaService_ = new TMprisService(player_, QDBusConnection::sessionBus(), this);
  connect(mediaService_, &TMprisService::RaiseRequested, this, &TMusicHosting::RaiseRequested);
  connect(mediaService_, &TMprisService::QuitRequested, this, &TMusicHosting::QuitRequested);
  mediaService_->Register();
}

void TMusicHosting::Stop() {
  if (stopped_) return;
  stopped_ = true;
  player_.StopTicking();
  EngineStop();
  disconnect(&player_, nullptr, this, nullptr);
  // The playlist window goes with the game window that hosts it, writing its settings first;
  // whether it was open is kept for the next start.
  listWindowWasOpen_ = MusicForm() != nullptr;
  delete MusicForm();
}

bool TMusicHosting::ListWindowOpen() const {
  return stopped_ ? listWindowWasOpen_ : player_.State().MusicFormExists.load();
}

void TMusicHosting::OpenListWindow(ListWindowCall call) {
  if (stopped_) return;
  const bool wasOpen = MusicForm() != nullptr;
  if (!wasOpen) {
    // Beside the game window where it stands now: at start the window manager may have moved
    // it since the list was loaded.
    SaveMusicWindowPlacement(gameWindow_->frameGeometry());
    ShowMusicWindow();
  }
  if (call == ListWindowCall::Bring) {
    // Paths from outside (a later start, a bus call, a file manager): a compositor that will
    // not let the window take the focus without the requester's token gets it asked for the
    // user's attention instead.
    BringWindowForwardOnRequest(MusicForm(), QString());
    return;
  }
  if (wasOpen && call == ListWindowCall::OpenOrRaise) RaiseMusicWindow();
  gameWindow_->activateWindow();
}

}  // namespace plitkon
