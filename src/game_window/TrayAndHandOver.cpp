#include "game_window/TrayAndHandOver.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

#include "components/JOVTrayIcon.h"
#include "music/MusicSources.h"
#include "shell/AboutUnit.h"
#include "shell/HandOver.h"
#include "shell/MenuHelpers.h"
#include "shell/WindowModes.h"

namespace plitkon {

TTrayAndHandOver::TTrayAndHandOver(QMainWindow& form, QAction* closeItem, bool minimizeToTray)
    : QObject(&form), form_(form) {
  menu_ = new QMenu(&form);
  menu_->setObjectName(QStringLiteral("PopupMenu3"));
  QMenu* windows = menu_->addMenu(QStringLiteral("Окна"));
  windows->setObjectName(QStringLiteral("MIWindows"));
  windows->menuAction()->setVisible(false);
  QAction* about = AddNamedItem(menu_, "MIAbout1", "О программе");
  about->setData(0);
  connect(about, &QAction::triggered, this, [] { ShowAboutBox(); });
  menu_->addSeparator();
  menu_->addAction(closeItem);
  connect(menu_, &QMenu::aboutToShow, this, [this, windows, about] { FillTrayWindowMenu(windows, about, &form_); });

  icon_ = new TJOVTrayIcon(&form);
  icon_->SetPopupMenu(menu_);
  icon_->SetHint(form.windowTitle());
  icon_->SetMinimizeToTray(minimizeToTray);
  connect(icon_, &TJOVTrayIcon::OnClick, this, [this] { TrayIconClicked(icon_, [this] { emit windowsWanted(); }); });
  icon_->SetVisible(true);
  icon_->Loaded();

  // Started with the music: a request polled while the music is collected would be taken from
  // the block and then dropped by the busy list; left in the block, it waits for the list.
  poll_ = new QTimer(this);
  poll_->setObjectName(QStringLiteral("TimerMap"));
  poll_->setInterval(1000);
  connect(poll_, &QTimer::timeout, this, [] { PollHandOver(); });
  // Paths handed over by later starts (or another program) open in the music player.
  SetOpenSoundPathHandler([](const QStringList& paths) { OpenSoundPaths(paths); });
}

void TTrayAndHandOver::SetHint(const QString& text) { icon_->SetHint(text); }

void TTrayAndHandOver::ShowAtStart() {
  if (!icon_->StartMinimized()) icon_->ShowMainForm();
}

void TTrayAndHandOver::BringWindowForward() { icon_->ShowMainForm(); }

void TTrayAndHandOver::MinimizeToTrayToggled(QAction* item) { ::MinimizeToTrayToggled(item, icon_); }

void TTrayAndHandOver::StartPoll() {
  if (HandOverOpen() && !pollStopped_) poll_->start();
}

void TTrayAndHandOver::StopPoll() {
  pollStopped_ = true;
  poll_->stop();
}

void TTrayAndHandOver::Release(bool stillMainWindow) {
  ReleaseHandOver();
  // Unless a newer main window has taken over with its own handler.
  if (stillMainWindow) SetOpenSoundPathHandler({});
}

}  // namespace plitkon
