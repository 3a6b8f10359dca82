#include "shell/ProgramRestart.h"

#include "shell/Settings.h"

namespace {

std::function<bool()> gStarter;

}  // namespace

void RestartProgram() {
  WriteBool(QStringLiteral("ReStart"), true);
  // The new copy reads the store from the file: it must be there before that copy starts.
  SyncSettingsStore();
  if (gStarter)
    gStarter();
}

void SetRestartStarter(std::function<bool()> starter) { gStarter = std::move(starter); }
