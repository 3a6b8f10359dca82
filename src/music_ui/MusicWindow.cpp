/*
 * Keeps track of the single playlist window through a guarded pointer that becomes null when the
 * window is destroyed, so no function here can reach a dead form. ShowMusicWindow works as a
 * toggle: a live form is closed, otherwise a new one is built at MusicWindowPlacement, filled and
 * perhaps shown. The place is held apart from the form, so it outlives the window.
 */
#include "music_ui/MusicWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/PlayerState.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/MusicUnit.h"
#include "shell/RunState.h"
#include "shell/SystemInfo.h"
#include "shell/WindowModes.h"
#include "shell/WindowPlacement.h"

namespace {

QPointer<TMusicForm> gMusicForm;
QRect gPlacement;

}  // namespace

TMusicForm* MusicForm() { return gMusicForm.data(); }

void SaveMusicWindowPlacement(const QRect& gameWindow) { gPlacement = gameWindow; }

QRect MusicWindowPlacement() {
  if (gPlacement.isValid())
    return gPlacement;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->size() : QSize(1024, 768);
  // A screen 1080 high gives a height of 880; one 300 high would give 100, so the floor of 150
  // applies.
  return QRect(0, 100, size.width(), std::max(150, size.height() - 200));
}

void ShowMusicWindow() {
  if (gMusicForm) {
    gMusicForm->close();
    return;
  }
  auto* form = new TMusicForm(Player(), SecondaryWindowOwner(), MusicWindowPlacement());
  gMusicForm = form;
  form->LetCaption();
  form->LetListBox(true);
  form->SyncPlayerState();
  form->SetTotal();
  if (MusicCount() > 0) form->ListBox1()->SelectEntry(Player().State().PlayIndex);
  // Hidden in the notification area with the rest of the program's windows, or shown once the
  // program has finished starting (the splash shows it then).
  if (!Startup().TrayStart && MainReady())
    form->show();
}

void RaiseMusicWindow() {
  if (!gMusicForm)
    return;
  BringWindowToFront(gMusicForm, true, false);
}
