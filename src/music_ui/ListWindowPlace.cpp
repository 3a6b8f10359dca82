/*
 * Restores and stores the playlist window's place through the settings. Sizes are stored with the
 * frame, while QWidget::resize takes the size without it, so restoring subtracts a frame borrowed
 * from the game window.
 */
#include "music_ui/ListWindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "shell/Settings.h"
#include "shell/WindowModes.h"
#include "shell/WindowPlacement.h"

namespace {

QString Key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

void PlaceListWindow(QWidget& window, const QRect& gameWindow) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // QRect::right() is the last column inside, hence the + 1. On a work area ending at 1920, a game
  // window at 400 and 800 wide leaves 720, which becomes the width; with less than 123 left, 123
  // is used.
  const int defaultWidth =
      std::max(123, std::min(work.right() + 1 - gameWindow.left() - gameWindow.width(), gameWindow.width()));
  const QRect outer(ReadInteger(Key("ListLeft"), gameWindow.left() + gameWindow.width()),
                    ReadInteger(Key("ListTop"), gameWindow.top()), ReadInteger(Key("ListWidth"), defaultWidth),
                    ReadInteger(Key("ListHeight"), gameWindow.height()));
  const QRect fitted = FitRectIntoWorkArea(outer);
  // The window has no frame before it is shown; the game window's is the one it will get.
  QMargins frame;
  // Without a visible game window the margins stay 0 and the whole outer size goes to the
  // contents.
  if (const QWidget* game = MainWindow(); game && game->isVisible()) {
    const QRect whole = game->frameGeometry(), inner = game->geometry();
    frame = QMargins(inner.left() - whole.left(), inner.top() - whole.top(), whole.right() - inner.right(),
                     whole.bottom() - inner.bottom());
  }
  window.resize(fitted.marginsRemoved(frame).size().expandedTo(window.minimumSize()));
  // move() places the frame's corner, so the fitted position needs no correction.
  window.move(fitted.topLeft());
  if (ReadBool(Key("ListMaximized"), false))
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void WriteListWindowPlace(const QWidget& window) {
  // A maximized or minimized window keeps the last normal place in the settings, to return to when
  // it is restored; the two flags below are written in each case.
  if (!window.isMinimized() && !window.isMaximized()) {
    const QRect whole = window.frameGeometry();
    WriteWindowPosition(Key("ListLeft"), Key("ListTop"), whole.topLeft());
    WriteInteger(Key("ListWidth"), whole.width());
    WriteInteger(Key("ListHeight"), whole.height());
  }
  WriteBool(Key("ListMaximized"), window.isMaximized());
  WriteBool(Key("ShowMusicMin"), window.isMinimized());
}
