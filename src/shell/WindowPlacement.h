#pragma once
// Placement, visibility and opacity of the program's own windows.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Shows the window in its current state (a minimised window is restored to the state it had,
// a maximised one stays maximised); with recentre it is then moved back onto the screens when
// it lies wholly outside them; with activate it is raised and made the active window.
void BringWindowToFront(QWidget* window, bool activate, bool recentre);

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
// The keeping-inside rule alone, for a given work area.
QPoint PlaceInWorkArea(const QPoint& position, const QSize& size, const QRect& workArea);

// A window rectangle kept inside the work area of the screen it starts on (or the primary
// screen's): left and top raised to the work area's edges; width at least 100 and height at
// least 50, and neither larger than the work area; then moved left and up until the right and
// bottom edges lie inside it.
QRect FitRectIntoWorkArea(const QRect& rect);
QRect FitRectIntoArea(const QRect& rect, const QRect& workArea);

// Whether windows can be made translucent here: a compositing window manager runs (X11), or
// the display server composites itself (Wayland).
bool WindowOpacityAvailable();
// Reads an opacity 64..255 from the store under key and, when below 255, applies it. Returns
// false, doing nothing, when windows cannot be translucent here.
bool ApplyStoredOpacity(QWidget* window, const QString& key, int defaultAlpha);
// Gives the window the constant opacity alpha (0..255); 255 without force makes it opaque.
void SetWindowOpacity(QWidget* window, int alpha, bool force);
// The window's opacity as 0..255; 255 for an opaque window.
int GetWindowOpacity(const QWidget* window);
