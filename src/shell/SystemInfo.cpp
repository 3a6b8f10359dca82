/*
 * Collects facts about the host and the start-up settings into two globals, and counts or raises
 * running copies of a program. GatherSystemInformation fills both globals; before it has run,
 * SystemInfo() and Startup() give only the defaults. It also settles, by a trial write, whether
 * this run may save settings. CountProcessesOfFile does not use the globals: it walks the process
 * list and, on request, picks one of three ways to raise windows.
 */
#include "shell/SystemInfo.h"

#include "platform/DesktopWindows.h"
#include "platform/HostFacts.h"
#include "platform/ProcessTable.h"
#include "shell/Settings.h"
#include "shell/WindowPlacement.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>

namespace {

SystemInformation g_system;
StartupSettings g_startup;

// Text made only of blanks counts as missing, but other text is returned untrimmed.
QString orDefault(const QString& value, const QString& fallback) {
  return value.trimmed().isEmpty() ? fallback : value;
}

QString versionText() {
  const OsRelease release = ReadOsRelease();
  return release.name + QStringLiteral(" версия ") + release.versionId + QStringLiteral(" (сборка ") +
         KernelRelease() + u')';
}

void bringOwnWindowsForward() {
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows) {
    // The unowned, visible, titled windows: dialogs and tool windows follow their owner.
    if (window->isVisible() && !window->parentWidget() && !window->windowTitle().isEmpty())
      BringWindowToFront(window, true, true);
  }
}

}  // namespace

const SystemInformation& SystemInfo() {
  return g_system;
}

StartupSettings& Startup() {
  return g_startup;
}

bool DesktopShellRuns() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void GatherSystemInformation() {
  g_system = SystemInformation{};
  g_system.RegisteredOwner = orDefault(UserFullName(), QStringLiteral("Owner"));
  g_system.WindowsVersionText = versionText();
  g_system.UserName = orDefault(LoginName(), QStringLiteral("User"));
  g_system.ComputerName = orDefault(HostName(), QStringLiteral("Computer"));
  g_system.ProgramDir = ProgramFileFolder();
  g_system.ProgramDataDir = ProgramDataFolder();

  OpenSettingsStore();

  g_startup = StartupSettings{};
  // Without a notification area there is no icon to bring hidden windows back, so both keys are
  // ignored and TrayStart stays false.
  if (DesktopShellRuns())
    g_startup.TrayStart = ReadBool(QStringLiteral("ShowMainMin"), false) ||
                          ReadBool(QStringLiteral("RunToTray"), false);
  // Must be read before the write below replaces it. A missing key reads as true, so a run with a
  // fresh store also gets 2.
  const bool restart = ReadBool(QStringLiteral("ReStart"), true);
  g_startup.AllowedCopies = restart ? 2 : 1;

  // The first write decides whether this run may save anything.
  WriteBool(QStringLiteral("ReStart"), false);
  // WriteBool reports nothing; only the sync tells whether the value reached the file.
  const bool writable = SyncSettingsStore();
  SetSettingsWritable(writable);
  // A stored true that cannot be reset would grant the second copy at every start, so the
  // allowance is withdrawn.
  if (!writable)
    g_startup.AllowedCopies = 1;

  g_startup.StartStandard = ReadBool(QStringLiteral("StartStandard"), false);
  // Widened before multiplying so a huge stored value cannot overflow.
  const qint64 speed = static_cast<qint64>(ReadInteger(QStringLiteral("SpeedSound"), 100)) * 10;
  // A stored 100 gives 1000, 0 is raised to 10 and 500 is cut to 2000. Clamping before the cast
  // keeps the value within int.
  g_startup.RequestedSpeed = static_cast<int>(std::clamp<qint64>(speed, 10, 2000));

  g_system.VolumeControlProgram = FindVolumeControlProgram();
}

int CountProcessesOfFile(const QString& programFile, bool activate) {
  const QFileInfo info(programFile);
  if (!info.isFile() || !info.isExecutable())
    return 0;
  // Resolves symbolic links, so a link to the program counts as the program; empty if the file has
  // vanished since the test above.
  const QString wanted = info.canonicalFilePath();
  if (wanted.isEmpty())
    return 0;
  const qint64 ownPid = QCoreApplication::applicationPid();
  const bool wantedIsUs = wanted == OwnProgramFile();
  bool otherCopyAsked = false;
  int count = 0;
  for (const RunningProcess& process : RunningProcesses()) {
    if (process.programFile != wanted)
      continue;
    ++count;
    if (!activate)
      continue;
    // Checked first, because our own process also satisfies wantedIsUs and would otherwise trigger
    // the request meant for another copy.
    if (process.pid == ownPid) {
      bringOwnWindowsForward();
    } else if (wantedIsUs) {
      // Another copy of this program: its D-Bus service brings it forward, which also works
      // where other programs' windows cannot be touched. One request is enough.
      if (!otherCopyAsked)
        AskRunningCopyToComeForward();
      otherCopyAsked = true;
    } else {
      for (const quint32 window : ForeignWindowsOfProcess(process.pid))
        BringForeignWindowToFront(window, true);
    }
  }
  return count;
}

QString FindVolumeControlProgram() {
  for (const char* name : {"pavucontrol", "pavucontrol-qt", "mate-volume-control"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!path.isEmpty())
      return path;
  }
  return {};
}
