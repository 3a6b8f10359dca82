#pragma once
// Mouse-button releases on the program's windows, including the windows that a modal dialog
// blocks: Qt drops input to a blocked window before any widget or event filter sees it, so on
// X11 the releases are read from the connection itself by a native event filter.
//
// Reported as a release of the left or right button over a window:
// - a release of the left or right button over one of the program's windows;
// - the window manager giving the focus to a window that a modal dialog blocks, which is how
//   a click on its title bar shows here (the title bar belongs to the window manager and its
//   clicks never reach the program); reported as a left-button release on that window. Window
//   managers that keep the focus on the modal dialog (openbox) let nothing through for it.
// On Wayland nothing is reported: the compositor tells a client of the pointer over its own
// surfaces only, Qt drops what a blocked window gets before any filter, as on X11, and Qt's
// mouse grab, which would pass it on, is refused there for all but pop-up windows. Lost there:
// the dialogs' attention on a click beside them (AttentionHelpers); the pointer's glide onto
// a dialog's button is lost anyway, as a Wayland client cannot move the pointer.
// Other platforms report nothing by themselves; DeliverPointerRelease feeds the hooks from
// anywhere (tests, other sources).
#include <QtGlobal>
#include <qnamespace.h>
#include <functional>

class QWindow;

using PointerHook = std::function<void(Qt::MouseButton button, QWindow* window)>;

// Registers a hook called on every reported release, on the user-interface thread. Returns a
// handle for RemovePointerHook, or 0 when no hook can be installed (no application object).
int InstallPointerHook(PointerHook hook);
// Removes a hook; unknown handles and 0 are ignored. Safe to call from inside a hook.
void RemovePointerHook(int handle);
// Whether a hook is installed under this handle.
bool PointerHookInstalled(int handle);

// Calls every installed hook with a release of button over window (null: not a window of
// the program). Hooks installed or removed by a hook take effect from the next release.
void DeliverPointerRelease(Qt::MouseButton button, QWindow* window);
