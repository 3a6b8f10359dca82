#include "shell/ProgramRestart.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include "shell/Settings.h"

namespace {
bool gRestartRequested = false;
}

void RestartProgram() {
  WriteBool(QStringLiteral("ReStart"), true);
  SyncSettingsStore();
  gRestartRequested = true;
}

bool RestartRequested() { return gRestartRequested; }

bool StartRestartedCopy(const QStringList& arguments) {
  if (!gRestartRequested) return false;
  gRestartRequested = false;
  const QString program = QCoreApplication::applicationFilePath();
  return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}
