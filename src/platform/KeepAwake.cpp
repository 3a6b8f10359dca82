#include "platform/KeepAwake.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QVariantMap>
#include <QLoggingCategory>
#include <QVariantList>

#include <utility>

// Xlib's headers define macros (None, Bool, Status, True, False) that break Qt headers read
// after them: they come last.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace plitkon {

namespace {

// Debug lines only when asked for (QT_LOGGING_RULES="plitkon.keepawake.debug=true"): a desktop
// without the service is normal and no reason to write anything.
Q_LOGGING_CATEGORY(lcKeepAwake, "plitkon.keepawake", QtInfoMsg)

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// The path the name implies first; older KDE desktops serve the interface at the short one.
const QString kPaths[] = {QStringLiteral("/org/freedesktop/ScreenSaver"),
                          QStringLiteral("/ScreenSaver")};
const QString kApplication = QStringLiteral("Plitkon");
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr uint kInhibitIdle = 8;
constexpr int kCallTimeoutMs = 500;

// The errors with which a bus service says that nothing of the kind lives at a path: worth
// asking at the next path. Every other error (no service, no answer) would repeat there.
bool NotServedAtPath(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ErrorMessage) return false;
  const QDBusError::ErrorType error = QDBusError(reply).type();
  return error == QDBusError::UnknownObject || error == QDBusError::UnknownMethod ||
         error == QDBusError::UnknownInterface;
}

QDBusMessage CallAt(const QDBusConnection& bus, const QString& path, const QString& method,
                    const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kInterface, method);
  call.setArguments(arguments);
  // A screen saver that is not running needs no telling; starting one for that would be absurd.
  call.setAutoStartService(false);
  return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

// Calls `method` at the first path that serves the interface. On a reply `servedAt` receives
// that path.
QDBusMessage CallScreenSaver(const QDBusConnection& bus, const QString& method,
                             const QVariantList& arguments, QString* servedAt = nullptr) {
  if (!bus.isConnected())
    return QDBusMessage::createError(QDBusError::Disconnected, QStringLiteral("no session bus"));
  QDBusMessage reply;
  for (const QString& path : kPaths) {
    reply = CallAt(bus, path, method, arguments);
    if (!NotServedAtPath(reply)) {
      if (reply.type() == QDBusMessage::ReplyMessage && servedAt) *servedAt = path;
      break;
    }
  }
  return reply;
}

}  // namespace

bool SimulateUserActivity(const QDBusConnection& bus) {
  const QDBusMessage reply = CallScreenSaver(bus, QStringLiteral("SimulateUserActivity"), {});
  if (reply.type() == QDBusMessage::ReplyMessage) return true;
  qCDebug(lcKeepAwake) << "SimulateUserActivity not delivered:" << reply.errorName()
                       << reply.errorMessage();
  return false;
}

ScreenSaverInhibit::ScreenSaverInhibit(QDBusConnection bus, QByteArray x11Display)
    : bus_(std::move(bus)), x11Display_(std::move(x11Display)) {}

ScreenSaverInhibit::~ScreenSaverInhibit() { Release(); }

bool ScreenSaverInhibit::InhibitThroughPortal(const QString& reason) {
  if (!bus_.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInhibit,
                                     QStringLiteral("Inhibit"));
  // No parent window: the request stands for the whole program.
  call.setArguments({QString(), kInhibitIdle,
                     QVariantMap{{QStringLiteral("reason"), reason}}});
  call.setAutoStartService(false);
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("o")) {
    qCDebug(lcKeepAwake) << "the portal did not take the inhibit:" << reply.errorName()
                         << reply.errorMessage();
    return false;
  }
  path_ = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
  return !path_.isEmpty();
}

bool ScreenSaverInhibit::Inhibit(const QString& reason) {
  if (Held()) return true;
  if (InhibitThroughPortal(reason)) {
    means_ = Means::kPortal;
    return true;
  }
  QString path;
  const QDBusMessage reply =
      CallScreenSaver(bus_, QStringLiteral("Inhibit"), {kApplication, reason}, &path);
  // Without the cookie the request could never be taken back: a reply of another shape is
  // treated as no service.
  if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("u")) {
    cookie_ = reply.arguments().constFirst().toUInt();
    path_ = path;
    means_ = Means::kBus;
    return true;
  }
  qCDebug(lcKeepAwake) << "Inhibit through the bus refused:" << reply.errorName()
                       << reply.errorMessage() << reply.signature();
  if (SuspendX11()) {
    means_ = Means::kX11;
    return true;
  }
  return false;
}

void ScreenSaverInhibit::Release() {
  if (means_ == Means::kPortal && QCoreApplication::instance()) {
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, path_, kPortalRequest,
                                                       QStringLiteral("Close"));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
      qCDebug(lcKeepAwake) << "closing the portal's inhibit failed:" << reply.errorName()
                           << reply.errorMessage();
  } else if (means_ == Means::kBus) {
    // Without an application object the bus can no longer be used; the service forgets our
    // cookie anyway when our connection closes.
    if (QCoreApplication::instance()) {
      const QDBusMessage reply = CallAt(bus_, path_, QStringLiteral("UnInhibit"), {cookie_});
      if (reply.type() != QDBusMessage::ReplyMessage)
        qCDebug(lcKeepAwake) << "UnInhibit failed:" << reply.errorName() << reply.errorMessage();
    }
  } else if (means_ == Means::kX11 && display_) {
    // Closing the connection would end the suspension as well; the explicit call does not
    // lean on that.
    XScreenSaverSuspend(display_, False);
    XCloseDisplay(display_);
  }
  display_ = nullptr;
  means_ = Means::kNone;
  path_.clear();
  cookie_ = 0;
}

bool X11ScreenSaverFallbackApplies(QStringView platformName, bool x11DisplayNamed) {
  return x11DisplayNamed || !platformName.startsWith(u"wayland");
}

bool ScreenSaverInhibit::SuspendX11() {
  const QString platform =
      qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName() : QString();
  if (!X11ScreenSaverFallbackApplies(platform, !x11Display_.isEmpty())) {
    qCDebug(lcKeepAwake) << "a Wayland session: no X server's screen saver to suspend";
    return false;
  }
  Display* display = XOpenDisplay(x11Display_.isEmpty() ? nullptr : x11Display_.constData());
  if (!display) {
    qCDebug(lcKeepAwake) << "no X server for the screen-saver fallback";
    return false;
  }
  // Suspending came with version 1.1 of the extension. A request the server does not know
  // would end the program through Xlib's default error handler, so it is asked first.
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  const bool canSuspend = XScreenSaverQueryExtension(display, &eventBase, &errorBase) &&
                          XScreenSaverQueryVersion(display, &major, &minor) &&
                          (major > 1 || (major == 1 && minor >= 1));
  if (!canSuspend) {
    qCDebug(lcKeepAwake) << "the X server cannot suspend its screen saver";
    XCloseDisplay(display);
    return false;
  }
  XScreenSaverSuspend(display, True);
  // The suspension holds from here on, not from some later flush.
  XSync(display, False);
  display_ = display;
  return true;
}

}  // namespace plitkon
