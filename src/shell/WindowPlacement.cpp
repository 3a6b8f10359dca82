/*
 * Shows and raises the program's windows, keeps their rectangles on the screens and sets their
 * opacity, as far as the window system allows. AbilitiesOfPlatform is the one place that maps a
 * platform name to abilities; the availability queries and the menu helpers take their answers
 * from it. A stored position passes through ReadWindowPosition, which finds the screen it falls on
 * and clamps it with PlaceInWorkArea, and WriteWindowPosition stores a new one where placing
 * works. BringWindowToFront is the shared way to show a window and can end in CentreIfOffScreen.
 */
#include "shell/WindowPlacement.h"

#include "platform/DesktopWindows.h"
#include "shell/Settings.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Still null when there is no screen at all, so callers check the result.
QScreen* screenHolding(const QPoint& point) {
  if (QScreen* screen = QGuiApplication::screenAt(point))
    return screen;
  return QGuiApplication::primaryScreen();
}

// Touching a screen's edge counts as on the screen, as a window whose corner sits exactly on
// the edge can still be grabbed there.
bool touchesAnyScreen(const QRect& frame) {
  const auto screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(), [&frame](const QScreen* screen) {
    const QRect area = screen->geometry();
    // The far edge is x + width because QRect::right() is one less. On a screen from 0 with width
    // 1920, a frame starting at 1920 still touches it and one at 1921 does not.
    return frame.left() <= area.x() + area.width() && frame.top() <= area.y() + area.height() &&
           frame.x() + frame.width() >= area.left() && frame.y() + frame.height() >= area.top();
  });
}

}  // namespace

void BringWindowToFront(QWidget* window, bool activate, bool recentre) {
  if (!window)
    return;
  const Qt::WindowStates state = window->windowState();
  if (state & Qt::WindowMinimized) {
    // Dropping only the minimised flag brings back what the window was before: maximised,
    // full screen or normal.
    window->setWindowState(state & ~Qt::WindowMinimized);
    window->show();
  } else if (state & Qt::WindowMaximized) {
    window->showMaximized();
  } else {
    window->show();
  }
  // Done after showing, because before a window is first shown its frameGeometry() does not
  // include the decoration.
  if (recentre)
    CentreIfOffScreen(window, false);
  if (activate) {
    window->raise();
    window->activateWindow();
  }
}

void ShowCentredInFront(QWidget* window) {
  // Without a primary screen the window is still shown, just not moved. The window itself must not
  // be null.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect placed = window->geometry();
    placed.moveCenter(screen->geometry().center());
    window->move(placed.topLeft());
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void BringWindowForwardOnRequest(QWidget* window, const QString& activationToken,
                                 int attentionAfterMs) {
  if (!window)
    return;
  // Qt's Wayland plugin reads this variable on each activation request and clears it once
  // used; an X11 window manager wants no token.
  static constexpr char kTokenVariable[] = "XDG_ACTIVATION_TOKEN";
  const bool tokenGiven =
      QGuiApplication::platformName().startsWith(u"wayland") && !activationToken.isEmpty();
  // Has to be set before BringWindowToFront, whose activateWindow() call is what makes the plugin
  // look for the token.
  if (tokenGiven)
    qputenv(kTokenVariable, activationToken.toUtf8());
  BringWindowToFront(window, true, true);
  // A compositor without the activation protocol leaves the token unused.
  if (tokenGiven)
    qunsetenv(kTokenVariable);
  // The window may be closed, hidden or activated during the wait, so its state is checked when
  // the timer fires and not now.
  QTimer::singleShot(attentionAfterMs, window, [window = QPointer<QWidget>(window)] {
    if (window && window->isVisible() && !window->isActiveWindow())
      QApplication::alert(window);
  });
}

void CentreIfOffScreen(QWidget* window, bool force) {
  if (!window)
    return;
  const QRect frame = window->frameGeometry();
  if (!force && touchesAnyScreen(frame))
    return;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary)
    return;
  const QRect screen = primary->geometry();
  // A frame 800 wide on a 1920 screen gets 560; one 2000 wide would get -40 and is held at 0. The
  // screen's own origin is added afterwards, as the primary screen need not start at 0,0.
  const int left = std::max(0, (screen.width() - frame.width()) / 2);
  const int top = std::max(0, (screen.height() - frame.height()) / 2);
  window->move(screen.x() + left, screen.y() + top);
  window->update();
}

QPoint PlaceInWorkArea(const QPoint& position, const QSize& size, const QRect& workArea) {
  int left = std::max(position.x(), workArea.left());
  int top = std::max(position.y(), workArea.top());
  // One past the last column, so a window may end exactly at the area's edge.
  const int right = workArea.x() + workArea.width();
  const int bottom = workArea.y() + workArea.height();
  // Checked after the left edge, so the right edge wins. In an area from 0 to 1920, a window 400
  // wide at 1700 would end at 2100 and moves to 1520.
  if (left + size.width() > right)
    left = right - size.width();
  if (top + size.height() > bottom)
    top = bottom - size.height();
  return {left, top};
}

// Mind the parameter order: height comes before width, and the two defaults stand apart.
QPoint ReadWindowPosition(const QString& leftKey, const QString& topKey, int defaultLeft,
                          int height, int width, int defaultTop) {
  const QScreen* primary = QGuiApplication::primaryScreen();
  const QRect screen = primary ? primary->geometry() : QRect(0, 0, 0, 0);
  // The sign is tested on the defaults alone. A stored negative coordinate is kept as a real
  // place, since a screen left of or above the primary one has such coordinates.
  if (defaultLeft < 0)
    defaultLeft = screen.x() + (screen.width() - width) / 2;
  if (defaultTop < 0)
    defaultTop = screen.y() + (screen.height() - height) / 2;
  const QPoint stored(ReadInteger(leftKey, defaultLeft), ReadInteger(topKey, defaultTop));
  // The top-left corner alone picks the screen, so a window that straddled two screens is pulled
  // wholly towards the one it starts on.
  const QScreen* holder = screenHolding(stored);
  if (!holder)
    return stored;
  return PlaceInWorkArea(stored, QSize(width, height), holder->availableGeometry());
}

void WriteWindowPosition(const QString& leftKey, const QString& topKey, const QPoint& at) {
  if (!WindowsCanBePlaced())
    return;
  WriteInteger(leftKey, at.x());
  WriteInteger(topKey, at.y());
}

QRect FitRectIntoArea(const QRect& rect, const QRect& workArea) {
  int left = std::max(rect.x(), workArea.left());
  int top = std::max(rect.y(), workArea.top());
  // The minimum is applied first and the area's size last, so the area wins: a width of 60 becomes
  // 100, but 80 in an area only 80 wide.
  const int width = std::min(std::max(rect.width(), 100), workArea.width());
  const int height = std::min(std::max(rect.height(), 50), workArea.height());
  const int right = workArea.x() + workArea.width();
  const int bottom = workArea.y() + workArea.height();
  // The width no longer exceeds the area here, so this shift cannot push the left edge out of it.
  if (left + width > right)
    left = right - width;
  if (top + height > bottom)
    top = bottom - height;
  return {left, top, width, height};
}

QRect FitRectIntoWorkArea(const QRect& rect) {
  const QScreen* holder = screenHolding(rect.topLeft());
  if (!holder)
    return rect;
  return FitRectIntoArea(rect, holder->availableGeometry());
}

WindowSystemAbilities AbilitiesOfPlatform(QStringView platformName, bool x11Compositing) {
  WindowSystemAbilities abilities;
  // "wayland", "wayland-egl", "wayland-brcm": every variant of the plugin.
  if (platformName.startsWith(u"wayland")) {
    abilities.placeWindows = false;
    abilities.stayOnTop = false;
    abilities.translucency = false;
    abilities.pointerPosition = false;
    abilities.unavailableReason = QStringLiteral("Недоступно в сеансе Wayland");
    return abilities;
  }
  // Other platforms, such as offscreen, get no translucency whatever x11Compositing says, but keep
  // the other abilities at their defaults.
  abilities.translucency = platformName == u"xcb" && x11Compositing;
  if (!abilities.translucency)
    abilities.unavailableReason = QStringLiteral("Нужен композитный оконный менеджер");
  return abilities;
}

WindowSystemAbilities WindowSystem() {
  const QString platform = QGuiApplication::platformName();
  // The short circuit keeps the X server from being asked on other platforms.
  return AbilitiesOfPlatform(platform, platform == u"xcb" && X11CompositingManagerRuns());
}

bool WindowsCanBePlaced() {
  // Compositing affects translucency and its reason alone, so passing false spares the question to
  // the X server without changing this answer. The two queries below rely on the same.
  return AbilitiesOfPlatform(QGuiApplication::platformName(), false).placeWindows;
}

bool StayOnTopAvailable() {
  return AbilitiesOfPlatform(QGuiApplication::platformName(), false).stayOnTop;
}

bool PointerPositionKnown() {
  return AbilitiesOfPlatform(QGuiApplication::platformName(), false).pointerPosition;
}

// Call this once the item is in its menus: tooltips are switched on just for the menus it belongs
// to at that moment.
void OfferWhereAvailable(QAction* item, bool available, const QString& reason) {
  if (!item)
    return;
  item->setEnabled(available);
  // An empty tooltip makes QAction fall back to its own text, which clears a reason set earlier.
  item->setToolTip(available ? QString() : reason);
  if (available)
    return;
  // A menu shows no tooltips of its own unless asked; a submenu's item stands in its parent.
  for (QObject* holder : item->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(holder))
      menu->setToolTipsVisible(true);
}

void OfferTranslucency(QAction* item) {
  const WindowSystemAbilities here = WindowSystem();
  OfferWhereAvailable(item, here.translucency, here.unavailableReason);
}

void OfferStayOnTop(QAction* item) {
  // With false passed, the reason may speak of compositing on X11, but it goes unused there
  // because stayOnTop is true.
  const WindowSystemAbilities here = AbilitiesOfPlatform(QGuiApplication::platformName(), false);
  OfferWhereAvailable(item, here.stayOnTop, here.unavailableReason);
}

bool WindowOpacityAvailable() { return WindowSystem().translucency; }

bool ApplyStoredOpacity(QWidget* window, const QString& key, int defaultAlpha) {
  if (!window || !WindowOpacityAvailable())
    return false;
  const int alpha = ReadIntegerInRange(key, defaultAlpha, 64, 255);
  // At 255 the window is left as it is, so an opacity set earlier is not reset. The result is
  // still true, as it tells whether translucency is available and not whether it was applied.
  if (alpha < 255)
    SetWindowOpacity(window, alpha, false);
  return true;
}

void SetWindowOpacity(QWidget* window, int alpha, bool force) {
  if (!window)
    return;
  alpha = std::clamp(alpha, 0, 255);
  // Qt takes a fraction from 0.0 to 1.0: alpha 128 becomes about 0.502.
  window->setWindowOpacity(alpha != 255 || force ? alpha / 255.0 : 1.0);
}

int GetWindowOpacity(const QWidget* window) {
  if (!window)
    return 255;
  // Rounded because the product can land just below a whole number, where truncation would report
  // one step less.
  return std::clamp(qRound(window->windowOpacity() * 255.0), 0, 255);
}
