// Plitkon: a falling-block puzzle with a music player around it.

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Plitkon"));
  QApplication::setOrganizationName(QStringLiteral("JOV"));
  QApplication::setApplicationVersion(QStringLiteral(PLITKON_VERSION));

  QLabel window(QStringLiteral("Plitkon ") + QStringLiteral(PLITKON_VERSION));
  window.setWindowTitle(QStringLiteral("Plitkon"));
  window.setMinimumSize(320, 120);
  window.setAlignment(Qt::AlignCenter);
  window.show();
  return QApplication::exec();
}
