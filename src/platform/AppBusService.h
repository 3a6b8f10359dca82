#pragma once
// The serving copy's D-Bus service on the session bus: the name org.jov.Plitkon, the object
// /JOVPlitkonApp and the interface org.jov.Plitkon.App. It stands in for the main window that
// other programs and later copies find by its class:
//
//   CopyData(u dwData, s text) -> u   dwData 1 hands text over as a command line and answers 0;
//                                     any other dwData is ignored with the answer 1
//   Activate()                        brings the main window forward (when it is visible)
//   ActivateWithToken(s token)        the same, with the caller's XDG activation token, which
//                                     a Wayland compositor wants before it lets a window of
//                                     another process take the focus; "" is Activate()
//   Quit()                            ends the run loop at once (when the main window is visible)
//
// What the calls do is the owner's business (the handlers); this class only carries them.
// Only the user who runs the program may call: the session bus already keeps other users out,
// and a call from another user (a bus configured otherwise) is refused.
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>

inline const QString kAppBusServiceName = QStringLiteral("org.jov.Plitkon");
inline const QString kAppBusObjectPath = QStringLiteral("/JOVPlitkonApp");
inline const QString kAppBusInterface = QStringLiteral("org.jov.Plitkon.App");

class AppBusService : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.jov.Plitkon.App")

 public:
  struct Handlers {
    std::function<uint(uint kind, const QString& text)> copyData;
    // The activation token the caller passed; empty from Activate().
    std::function<void(const QString& activationToken)> activate;
    std::function<void()> quit;
  };

  explicit AppBusService(Handlers handlers, QString serviceName = kAppBusServiceName,
                         QDBusConnection bus = QDBusConnection::sessionBus());
  ~AppBusService() override;

  // Registers the object and asks for the name. A name still held by a copy that is ending is
  // taken over, or queued for until that copy's connection goes. False without a bus.
  bool Register();
  void Unregister();
  bool Registered() const { return registered_; }

 public slots:
  Q_SCRIPTABLE uint CopyData(uint dwData, const QString& text);
  Q_SCRIPTABLE void Activate();
  Q_SCRIPTABLE void ActivateWithToken(const QString& activationToken);
  Q_SCRIPTABLE void Quit();

 private:
  bool CallerAllowed();

  Handlers handlers_;
  QString serviceName_;
  QDBusConnection bus_;
  bool registered_ = false;
};

// Client side, for later copies. Each call waits for its answer (at most timeoutMs),
// so nothing is left unsent when the caller ends right afterwards.
// Whether the name has an owner: a serving copy's main window exists.
bool AppBusServiceHasOwner(const QString& serviceName = kAppBusServiceName);
// With a token, ActivateWithToken carries it; a serving copy that does not know that method
// (an older one) is asked with Activate instead.
bool CallAppActivate(const QString& serviceName = kAppBusServiceName, int timeoutMs = 2000,
                     const QString& activationToken = {});
// The activation token the desktop gave this process when it started it (a launcher, a file
// manager's "open with"), for the copy that this start hands over to; empty when none came.
QString LaunchActivationToken();
// Sends Quit without waiting for an answer (a copy that quits may not give one).
bool CallAppQuit(const QString& serviceName = kAppBusServiceName);
