/*
 * Passes URLs and program starts straight to Qt, whose answer is returned at once, and sends the
 * two requests about a file as asynchronous calls on the session bus. Those two build a D-Bus
 * message and give it to whenAnswered, which keeps the callback until the reply comes in. Success
 * there means the service accepted the call, not that the user saw or chose anything.
 */
#include "platform/DesktopLauncher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Runs finished once the reply to call arrives. The watcher belongs to the application so a
// reply that never comes does not outlive it.
void whenAnswered(const QDBusMessage& call, DesktopLauncher::Finished finished) {
  // asyncCall does not wait, so the reply reaches the callback only while the application's event
  // loop runs.
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call),
                                              QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [finished = std::move(finished)](QDBusPendingCallWatcher* self) {
                     const bool succeeded = !self->isError();
                     // The watcher is still emitting its signal here, so it may only be deleted
                     // once control is back in the event loop.
                     self->deleteLater();
                     if (finished)
                       finished(succeeded);
                   });
}

}  // namespace

bool DesktopLauncher::openUrl(const QUrl& url) {
  return url.isValid() && QDesktopServices::openUrl(url);
}

bool DesktopLauncher::startProgram(const QString& program, const QStringList& arguments,
                                   const QString& workingFolder) {
  if (program.isEmpty())
    return false;
  // True says only that the process started; its exit code is never seen.
  return QProcess::startDetached(program, arguments, workingFolder);
}

QString DesktopLauncher::findProgram(const QString& name) const {
  return QStandardPaths::findExecutable(name);
}

void DesktopLauncher::showItemProperties(const QString& path, Finished finished) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
  // The path is made absolute because the file manager does not share this process's working
  // folder. The second argument, the startup id, is left empty.
  call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
  whenAnswered(call, std::move(finished));
}

void DesktopLauncher::chooseApplicationFor(const QString& path, Finished finished) {
  // The portal takes the file as an open descriptor rather than a name, so it sees exactly
  // this file whatever its name holds.
  const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    if (finished)
      finished(false);
    return;
  }
  const QDBusUnixFileDescriptor passed(descriptor);  // keeps its own duplicate
  ::close(descriptor);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
  // The empty string stands for no parent window; "ask" makes the portal offer the choice instead
  // of using a default application.
  call << QString() << QVariant::fromValue(passed) << QVariantMap{{QStringLiteral("ask"), true}};
  whenAnswered(call, std::move(finished));
}
