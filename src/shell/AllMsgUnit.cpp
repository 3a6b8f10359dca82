#include "shell/AllMsgUnit.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "shell/MessageUnit.h"
#include "shell/ModalBracket.h"

namespace {

// The buttons read as on a Russian desktop whatever Qt translation is loaded.
QString ButtonText(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Yes:
      return QStringLiteral("Да");
    case QMessageBox::No:
      return QStringLiteral("Нет");
    default:
      return QStringLiteral("OK");
  }
}

// Every fixed message box is modal and so opens inside the program's modal bracket: a window
// kept on top (the message window, the main window) must not cover it.
QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, kProgramName, text, buttons, QApplication::activeWindow());
  box.setWindowModality(Qt::ApplicationModal);
  for (QAbstractButton* button : box.buttons())
    button->setText(ButtonText(box.standardButton(button)));
  BeginModalDialog();
  const int answer = box.exec();
  EndModalDialog();
  return static_cast<QMessageBox::StandardButton>(answer);
}

}  // namespace

void ShowRestartNeeded() {
  Ask(QMessageBox::Information,
      QStringLiteral("Изменения вступят в силу после перезагрузки программы «") + kProgramName +
          QStringLiteral("»"),
      QMessageBox::Ok);
}

void ShowCommandFailed() {
  Ask(QMessageBox::Warning, QStringLiteral("Команду невозможно выполнить!"), QMessageBox::Ok);
}

bool AskClearList() {
  return Ask(QMessageBox::Question, QStringLiteral("Очистить список, Вы уверены?"),
             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ShowUnfinishedOperations() {
  ShowMessageWindow(QStringLiteral("Имеются незавершенные операции!"),
                    QStyle::SP_MessageBoxInformation);
}
