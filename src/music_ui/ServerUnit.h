#pragma once
// The program's own screen saver: a black, borderless full-screen window without a pointer
// that shows the date and time and how long the system and the screen saver have been running,
// in a small block that moves every ten seconds, until a key, a mouse button or a clear mouse
// movement ends it. The desktop's screen saver is held off while it runs.
//
// RunScreenSaver makes it, shows it modally and frees it; it never outlives that call. With
// the oscilloscope, the oscilloscope window plays on top of it, centred and borderless, and
// gets its place and border back afterwards. User-interface thread only.
#include <QDateTime>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "shell/WindowPlacement.h"

class QEventLoop;
class QTimer;

namespace plitkon {
class ScreenSaverInhibit;
}

// True while the screen-saver window exists.
bool ScreenSaverExists();

class TServerForm : public QWidget {
 public:
  // random(n) answers 0..n-1 and places the block; inhibit holds the desktop's screen saver
  // off for the window's life (none: the session bus's services, then X11).
  explicit TServerForm(std::function<int(int)> random = {},
                       std::unique_ptr<plitkon::ScreenSaverInhibit> inhibit = {});
  ~TServerForm() override;

  // The second's tick: the block renewed, and moved once it has stood for ten seconds.
  void Timer1Timer();
  // A pointer move to global: ends the screen saver when it is a clear move (more than 9
  // pixels either way from the place seen at the last tick) and the first two seconds are over.
  void PointerMoved(const QPoint& global);
  // Runs until the window is closed.
  void RunModal();

  int ServerTick() const { return ServerTick_; }
  QPoint Point() const { return Point_; }
  QPoint BlockPlace() const { return {X_, Y_}; }
  QRect BlockRect() const;
  QStringList BlockLines() const;
  QTimer* Timer1() const { return Timer1_; }
  const plitkon::ScreenSaverInhibit& Inhibit() const { return *inhibit_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void RandomPlace();
  void Draw();

  std::function<int(int)> random_;
  std::unique_ptr<plitkon::ScreenSaverInhibit> inhibit_;
  QTimer* Timer1_ = nullptr;
  QEventLoop* loop_ = nullptr;
  QDateTime Start_;
  QDateTime ServerDT_;
  int ServerTick_ = -1;
  int TextW_ = 0, TextH_ = 0, TextW2_ = 0, TextH2_ = 0, TextW31_ = 0, TextH5_ = 0;
  int X_ = 0, Y_ = 0;
  QPoint Point_;
  // Where the pointer is can be asked on X11 at any time; a Wayland compositor tells a window
  // only of the moves over it, so there the first move over this window is where the
  // measuring starts, not a move.
  bool pointerSeen_ = PointerPositionKnown();
};

// The screen saver, alone (inside the modal bracket) or with the oscilloscope in front. Does
// nothing while one runs.
void RunScreenSaver(bool withScope);
