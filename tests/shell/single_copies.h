#pragma once
// Copies of the real program started by the single-instance tests, and the desktop tools they
// look through (xdotool, gdbus). Every copy still running when its object goes is killed.
#include "platform/AppBusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>

// The platform of the copies whose windows a test does not look at: the compositor of a
// Wayland run (scripts/test runs these tests once more under one), else offscreen.
inline QString CopyPlatform() {
  const QString own = qEnvironmentVariable("QT_QPA_PLATFORM");
  return own.startsWith(u"wayland") ? own : QStringLiteral("offscreen");
}

class ProgramCopy {
 public:
  // Starts the program with arguments; on "xcb" it runs on the virtual display. extra holds
  // environment variables of this copy alone, as NAME=value.
  explicit ProgramCopy(const QStringList& arguments = {}, const QString& platform = CopyPlatform(),
                       const QString& workingFolder = {}, const QStringList& extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    for (const QString& variable : extra)
      environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!workingFolder.isEmpty())
      process_.setWorkingDirectory(workingFolder);
    process_.start(QStringLiteral(PLITKON_PROGRAM), arguments);
    process_.waitForStarted(10000);
  }
  ~ProgramCopy() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  qint64 Pid() const { return process_.processId(); }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  // Waits (serving the event loop) until the copy has ended; true when it ended normally with 0.
  bool EndsCleanly(int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (Running() && !deadline.hasExpired())
      QTest::qWait(20);
    return !Running() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
  }
  void KillOutright() {
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
};

// The process that owns the service name, or 0.
inline qint64 ServingPid() {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  if (!bus || !AppBusServiceHasOwner())
    return 0;
  const QDBusReply<uint> pid = bus->servicePid(kAppBusServiceName);
  return pid.isValid() ? pid.value() : 0;
}

// Kills a copy of the tested program that still serves when a test ends, so that it cannot
// serve the next test; a copy of any other program file is left alone.
inline void KillLeftoverServingCopy() {
  const qint64 pid = ServingPid();
  const QString program = QFileInfo(QStringLiteral(PLITKON_PROGRAM)).canonicalFilePath();
  if (pid > 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == program)
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// Waits until the process pid owns the service (a copy serves and its main window exists).
inline bool ServesWithin(qint64 pid, int timeoutMs = 30000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (ServingPid() != pid && !deadline.hasExpired())
    QTest::qWait(50);
  return ServingPid() == pid;
}

// Runs a desktop tool and gives its standard output, trimmed.
inline QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForFinished(20000))
    tool.kill();
  return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

inline bool ToolAvailable(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }
