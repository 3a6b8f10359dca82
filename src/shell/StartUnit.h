#pragma once
// TStartForm: the splash window shown while the program starts: 340 x 100 white, no frame,
// two square and two rounded corners, the two logos and "Загрузка...", centred and kept on top,
// a tool window without owner (no taskbar entry). Once the main window has finished its
// creation (MainReady) it waits one more tick, hides, shows the program's windows and closes
// (it frees itself).
#include <QRegion>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

class TStartForm : public QWidget {
  Q_OBJECT

 public:
  // showWindows runs when the splash goes (the main window's ShowWindows); closed runs after.
  TStartForm(std::function<void()> showWindows, std::function<void()> closed);
  ~TStartForm() override;

  // The window region for a client of that size: a rounded rectangle over the whole client
  // (corner ellipses half the client height wide and high) joined with the rectangles from the
  // top-left corner to the centre and from the centre to the bottom-right corner.
  static QRegion SplashRegion(const QSize& client);

  QLabel* Image1;
  QLabel* Label1;
  QTimer* Timer1;
  QRegion FullRgn;

 private:
  void Timer1Timer();

  std::function<void()> FShowWindows;
  std::function<void()> FClosed;
  int FReadyTicks = 0;
};
