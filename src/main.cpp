// Plitkon: a falling-block puzzle with a music player around it.

#include <QApplication>
#include <QIcon>

#include "game_window/MainUnit.h"
#include "shell/ProgramRestart.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Plitkon"));
  QApplication::setOrganizationName(QStringLiteral("JOV"));
  QApplication::setApplicationVersion(QStringLiteral(PLITKON_VERSION));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/plitkon.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("plitkon"));

  GatherSystemInformation();
  int result = 0;
  {
    plitkon::TMainForm window;
    window.show();
    result = QApplication::exec();
  }
  CloseSettingsStore();
  StartRestartedCopy();
  return result;
}
