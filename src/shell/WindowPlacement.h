#pragma once
// Placement, visibility and opacity of the program's own windows.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

class QAction;
class QWidget;

// What the window system lets the program do with its own top-level windows. An X11 window
// manager (and the offscreen platform of the tests) lets a client place its windows and keep
// them above the others, and a compositing manager makes them translucent. A Wayland
// compositor keeps places, stacking and opacity to itself: a client learns no global
// position, cannot move a window but through the compositor's own interactive move, and Qt's
// Wayland plugin ignores the stay-on-top hint and window opacity.
struct WindowSystemAbilities {
  bool placeWindows = true;
  bool stayOnTop = true;
  bool translucency = false;
  bool pointerPosition = true;
  // Why a feature the flags above deny is not offered: the tooltip of its disabled item.
  QString unavailableReason;
};
// The abilities on the platform named platformName (QGuiApplication::platformName()), where
// x11Compositing tells whether an X11 compositing manager runs.
WindowSystemAbilities AbilitiesOfPlatform(QStringView platformName, bool x11Compositing);
// The abilities of the running application's platform (asks the X server about compositing).
WindowSystemAbilities WindowSystem();
// Whether moving a top-level window puts it where asked, so that its place can be kept.
bool WindowsCanBePlaced();
bool StayOnTopAvailable();
// Whether QCursor::pos() is where the pointer is on the screen. A Wayland client learns the
// pointer's place only from the moves over its own windows, in their own coordinates.
bool PointerPositionKnown();

// Offers a menu item only where its feature works: elsewhere the item is disabled, its
// tooltip says why, and the menus it sits in show tooltips. Its checked state is left alone,
// so that the setting it stands for is written back unchanged for a session that has it.
void OfferWhereAvailable(QAction* item, bool available, const QString& reason);
// The items of the two features the window system may deny, offered by that rule.
void OfferTranslucency(QAction* item);
void OfferStayOnTop(QAction* item);

// Shows the window in its current state (a minimised window is restored to the state it had,
// a maximised one stays maximised); with recentre it is then moved back onto the screens when
// it lies wholly outside them; with activate it is raised and made the active window.
void BringWindowToFront(QWidget* window, bool activate, bool recentre);
// A new window shown for the first time in the middle of the primary screen, raised and made
// the active window (the shared message and wait windows).
void ShowCentredInFront(QWidget* window);

// Brings the window forward at another process's request (a later start, a bus call). A
// Wayland compositor lets a window take the focus only with an activation token from the
// requester: given one, it goes where Qt's Wayland plugin takes it from for the next
// activation request, and never stays there for the programs this one starts. A window that
// is still not active after attentionAfterMs (the compositor or window manager refused) asks
// for the user's attention instead.
void BringWindowForwardOnRequest(QWidget* window, const QString& activationToken,
                                 int attentionAfterMs = 1000);

// Moves the window, keeping its size, to the centre of the primary screen when its frame lies
// wholly outside every screen, or always when force is set. The centre is truncated toward
// zero and never puts the frame's top-left corner above or left of the screen.
void CentreIfOffScreen(QWidget* window, bool force);

// The position of a window whose left and top are stored under leftKey and topKey. A negative
// default centres the window on the primary screen on that axis. The position is then kept
// inside the work area of the screen it falls on (or the primary screen's): raised to the
// work area's left and top edges, then moved left or up until the right and bottom edges fit.
QPoint ReadWindowPosition(const QString& leftKey, const QString& topKey, int defaultLeft,
                          int height, int width, int defaultTop);
// Stores a window's place under leftKey and topKey where windows can be placed; elsewhere the
// place Qt reports was never given by the window system, and the last real one is kept.
void WriteWindowPosition(const QString& leftKey, const QString& topKey, const QPoint& at);
// The keeping-inside rule alone, for a given work area.
QPoint PlaceInWorkArea(const QPoint& position, const QSize& size, const QRect& workArea);

// A window rectangle kept inside the work area of the screen it starts on (or the primary
// screen's): left and top raised to the work area's edges; width at least 100 and height at
// least 50, and neither larger than the work area; then moved left and up until the right and
// bottom edges lie inside it.
QRect FitRectIntoWorkArea(const QRect& rect);
QRect FitRectIntoArea(const QRect& rect, const QRect& workArea);

// Whether windows can be made translucent here: a compositing window manager runs (X11).
bool WindowOpacityAvailable();
// Reads an opacity 64..255 from the store under key and, when below 255, applies it. Returns
// false, doing nothing, when windows cannot be translucent here.
bool ApplyStoredOpacity(QWidget* window, const QString& key, int defaultAlpha);
// Gives the window the constant opacity alpha (0..255); 255 without force makes it opaque.
void SetWindowOpacity(QWidget* window, int alpha, bool force);
// The window's opacity as 0..255; 255 for an opaque window.
int GetWindowOpacity(const QWidget* window);
