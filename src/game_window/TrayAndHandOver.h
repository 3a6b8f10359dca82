#pragma once
// How the game window is reached from outside it: the icon in the notification area with its
// menu (the window list, the About box, closing), and the hand-over poll that takes the
// command lines of later starts and opens their paths in the music player.
#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QString;
class QTimer;
class TJOVTrayIcon;

namespace plitkon {

class TTrayAndHandOver : public QObject {
  Q_OBJECT
 public:
  // form: the window the icon stands for; closeItem ends the program from the icon's menu;
  // minimizeToTray: the window goes into the notification area when minimised.
  TTrayAndHandOver(QMainWindow& form, QAction* closeItem, bool minimizeToTray);

  TJOVTrayIcon* Icon() const { return icon_; }
  QMenu* Menu() const { return menu_; }
  void SetHint(const QString& text);
  // Shows the window, unless the program starts minimised in the notification area.
  void ShowAtStart();
  void BringWindowForward();
  // "Минимизировать в трей" was clicked.
  void MinimizeToTrayToggled(QAction* item);
  // The poll runs only while this copy owns the hand-over block, and never after StopPoll.
  void StartPoll();
  void StopPoll();
  // Lets go of the hand-over block; with stillMainWindow the paths handed over from now on
  // are kept, no player being behind them any more.
  void Release(bool stillMainWindow);

 signals:
  // The first click on the icon after a start in the notification area.
  void windowsWanted();

 private:
  QMainWindow& form_;
  TJOVTrayIcon* icon_ = nullptr;
  QMenu* menu_ = nullptr;
  QTimer* poll_ = nullptr;
  bool pollStopped_ = false;
};

}  // namespace plitkon
