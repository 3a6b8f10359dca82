// Plitkon: a falling-block puzzle with a music player around it.

#include <QApplication>
#include <QIcon>

#include "components/JOVTrayIcon.h"
#include "game_window/MainUnit.h"
#include "music/FrameUnit.h"
#include "music/MusicPlayer.h"
#include "shell/ProgramEntry.h"
#include "shell/QtTranslations.h"

int main(int argc, char* argv[]) {
  // Made first and let go last: every window and the engine follow the player while they live.
  TMusicPlayer player;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Plitkon"));
  QApplication::setOrganizationName(QStringLiteral("JOV"));
  QApplication::setApplicationVersion(QStringLiteral(PLITKON_VERSION));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/plitkon.png")));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.jov.Plitkon"));
  InstallQtTranslations(&app);

  const int result = RunProgram(QApplication::arguments().mid(1), [&player] {
    // The music engine's hidden frame comes first: the main window starts the engine in it.
    plitkon::CreateFrameForm();
    return static_cast<TProgramWindow*>(new plitkon::TMainForm(player));
  });
  plitkon::DestroyFrameForm();
  return result;
}
