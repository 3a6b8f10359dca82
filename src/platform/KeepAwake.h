#pragma once
// Keeping the display on: the one place the program talks to the desktop's screen-saver
// services (the desktop portal's Inhibit and org.freedesktop.ScreenSaver on the session bus).
//
// - SimulateUserActivity tells the desktop once that the display is in use, as a key press
//   would; the player does so every half minute while the oscilloscope animates.
// - ScreenSaverInhibit keeps the system's screen saver (and display power-off) away while the
//   program's own screen saver runs, and lets it back when released or destroyed. It asks the
//   desktop portal first (org.freedesktop.portal.Inhibit, the idle flag), which every desktop
//   with portals honours; then the ScreenSaver service; then, in an X11 session, the X
//   server's MIT-SCREEN-SAVER extension. Only services already running are asked: none is
//   started for this.
//
// Threading: the user-interface thread makes every call. Each bus call waits for its answer
// for at most half a second, so a desktop service that hangs stalls the window that briefly
// and no longer; a missing service answers at once. Nothing here calls back.
//
// Failures are not the user's business: with no service and no X server the calls answer
// false and write one debug line (category "plitkon.keepawake").

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QStringView>

struct _XDisplay;

namespace plitkon {

// One SimulateUserActivity call on the screen-saver service. True when the service took it;
// false when there is no such service, it serves neither of the usual object paths, or it did
// not answer in time.
bool SimulateUserActivity(const QDBusConnection& bus = QDBusConnection::sessionBus());

// Whether the X server's screen saver is the one to suspend: not in a Wayland session (Qt's
// platform named "wayland..."), where an X server at hand is Xwayland, whose screen saver
// governs nothing of the session, unless the caller named that X server itself.
bool X11ScreenSaverFallbackApplies(QStringView platformName, bool x11DisplayNamed);

class ScreenSaverInhibit {
 public:
  enum class Means { kNone, kPortal, kBus, kX11 };

  // `bus` carries the Inhibit and UnInhibit calls (both must travel on one connection, the
  // service ties the cookie to it). `x11Display` names the X server for the fallback; empty
  // means $DISPLAY in an X11 session and no fallback in a Wayland one.
  explicit ScreenSaverInhibit(QDBusConnection bus = QDBusConnection::sessionBus(),
                              QByteArray x11Display = {});
  ~ScreenSaverInhibit();
  ScreenSaverInhibit(const ScreenSaverInhibit&) = delete;
  ScreenSaverInhibit& operator=(const ScreenSaverInhibit&) = delete;

  // Asks the desktop to keep its screen saver off, giving `reason` as the text it may show.
  // True when the portal, the bus service or the X server took the request; while one is held, a further
  // call changes nothing and answers true. False when neither can be had.
  bool Inhibit(const QString& reason);
  // Lets the screen saver back; nothing when none is held.
  void Release();

  bool Held() const { return means_ != Means::kNone; }
  Means HeldThrough() const { return means_; }

 private:
  bool InhibitThroughPortal(const QString& reason);
  bool SuspendX11();

  QDBusConnection bus_;
  QByteArray x11Display_;
  Means means_ = Means::kNone;
  QString path_;      // the object path that took the Inhibit call; the portal's request handle
  quint32 cookie_ = 0;  // the service's name for our request
  _XDisplay* display_ = nullptr;  // open while the X server holds the suspension for us
};

}  // namespace plitkon
