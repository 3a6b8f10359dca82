/*
 * Offers an object on a D-Bus connection and passes incoming calls to the owner's handlers; the
 * free functions are the calling side on the session bus. Register puts up the object and asks for
 * the name, and Unregister takes both back. The exported slots go through CallerAllowed before a
 * handler runs. Method calls from the client side turn auto-start off, so they do not launch a
 * service.
 */
#include "platform/AppBusService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

AppBusService::AppBusService(Handlers handlers, QString serviceName, QDBusConnection bus)
    : handlers_(std::move(handlers)), serviceName_(std::move(serviceName)), bus_(std::move(bus)) {}

AppBusService::~AppBusService() { Unregister(); }

bool AppBusService::Register() {
  if (registered_)
    return true;
  if (!bus_.isConnected() || !bus_.interface())
    return false;
  // Comes before the name request, so whoever sees the name owned by this connection also finds
  // the object.
  if (!bus_.registerObject(kAppBusObjectPath, this, QDBusConnection::ExportScriptableSlots))
    return false;
  // Only the holder of the start lock registers, so a present owner is a copy on its way out
  // (a restart): take the name from it, or wait in the queue until its connection closes.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
      serviceName_, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::AllowReplacement);
  if (!reply.isValid()) {
    bus_.unregisterObject(kAppBusObjectPath);
    return false;
  }
  // A queued request counts as well: the flag means that the object is up and the name asked for,
  // not that the name is already held.
  registered_ = true;
  return true;
}

void AppBusService::Unregister() {
  // Lets the destructor run this again after an explicit call.
  if (!registered_)
    return;
  bus_.unregisterObject(kAppBusObjectPath);
  if (bus_.isConnected() && bus_.interface())
    bus_.interface()->unregisterService(serviceName_);
  registered_ = false;
}

bool AppBusService::CallerAllowed() {
  // A direct C++ call carries no D-Bus sender to check and is let through.
  if (!calledFromDBus())
    return true;
  // Asks the bus which user owns the sender's connection; a failed lookup is a refusal.
  const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
  if (uid.isValid() && uid.value() == ::geteuid())
    return true;
  // Once an error reply is sent, Qt ignores the slot's return value, so the 1 from CopyData does
  // not reach a refused caller.
  sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user who runs the program may call it."));
  return false;
}

uint AppBusService::CopyData(uint dwData, const QString& text) {
  if (!CallerAllowed())
    return 1;
  return handlers_.copyData ? handlers_.copyData(dwData, text) : 1;
}

void AppBusService::Activate() { ActivateWithToken({}); }

void AppBusService::ActivateWithToken(const QString& activationToken) {
  if (CallerAllowed() && handlers_.activate)
    handlers_.activate(activationToken);
}

void AppBusService::Quit() {
  if (CallerAllowed() && handlers_.quit)
    handlers_.quit();
}

namespace {

// Failure to connect also comes back as an error message, so callers need only look at the reply's
// type.
QDBusMessage call(const QString& serviceName, const QString& method, const QVariantList& arguments,
                  int timeoutMs) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected())
    return QDBusMessage::createError(QDBusError::Disconnected, {});
  QDBusMessage message =
      QDBusMessage::createMethodCall(serviceName, kAppBusObjectPath, kAppBusInterface, method);
  message.setArguments(arguments);
  message.setAutoStartService(false);
  return bus.call(message, QDBus::Block, timeoutMs);
}

}  // namespace

bool AppBusServiceHasOwner(const QString& serviceName) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface())
    return false;
  const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(serviceName);
  return reply.isValid() && reply.value();
}

bool CallAppActivate(const QString& serviceName, int timeoutMs, const QString& activationToken) {
  if (!activationToken.isEmpty()) {
    const QDBusMessage reply =
        call(serviceName, QStringLiteral("ActivateWithToken"), {activationToken}, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
      return true;
    // Only an unknown method leads on to Activate. Other errors, such as a timeout, end here and
    // do not cost a second wait.
    if (reply.errorName() != QDBusError::errorString(QDBusError::UnknownMethod))
      return false;
  }
  return call(serviceName, QStringLiteral("Activate"), {}, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

QString LaunchActivationToken() { return qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); }

bool CallAppQuit(const QString& serviceName) {
  // A copy that quits at once may be gone before its answer leaves: do not wait for one. The
  // question to the bus afterwards travels behind the call, so the call has left when it is
  // answered.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface())
    return false;
  QDBusMessage message =
      QDBusMessage::createMethodCall(serviceName, kAppBusObjectPath, kAppBusInterface, QStringLiteral("Quit"));
  message.setAutoStartService(false);
  if (!bus.send(message))
    return false;
  // Tests only that the bus answered; whether the name still has an owner does not matter.
  return bus.interface()->isServiceRegistered(serviceName).isValid();
}
