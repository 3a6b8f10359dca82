#pragma once
// Other programs' windows and the window manager. On an X11 desktop windows are found and
// brought forward through the window manager (EWMH: _NET_CLIENT_LIST, _NET_WM_PID,
// _NET_ACTIVE_WINDOW). Elsewhere (Wayland, no display) other programs' windows cannot be
// touched and nothing happens.
#include <QList>
#include <QString>

// The window manager's top-level windows of process pid that have no owner window and a
// non-empty title. Empty when there is no X11 display.
QList<quint32> ForeignWindowsOfProcess(qint64 pid);

// Asks the window manager to restore (if minimised) and activate the window; with recentre
// the window is first moved to the centre of the desktop when it lies wholly outside it.
// Returns false when there is no X11 display or the window is gone.
bool BringForeignWindowToFront(quint32 window, bool recentre);

// Whether a compositing manager runs on the X11 display (it owns _NET_WM_CM_S<screen>), so
// that windows can be translucent. False without an X11 display.
bool X11CompositingManagerRuns();

// Asks the serving copy of this program to come forward, through its D-Bus service, passing
// on this process's activation token when the desktop gave it one. Waits for an answer only
// with a token (at most two seconds); starts no service.
void AskRunningCopyToComeForward();
