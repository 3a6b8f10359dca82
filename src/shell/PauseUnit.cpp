#include "shell/PauseUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

#include "shell/KeyPreview.h"
#include "shell/WindowPlacement.h"

namespace {

QPointer<TPauseForm> waitWindow;
bool waitWindowOpen = false;
bool cancelRequested = false;

void FreeWaitWindowAtExit() { delete waitWindow.data(); }

QString OperationText(quint8 operation) {
  switch (operation) {
    case kOperationFileSearch:
      return QStringLiteral("поиск файлов");
    default:
      return {};
  }
}

}  // namespace

QString WaitWindowText(quint8 operation, bool escHint) {
  QString text = QStringLiteral("Подождите, ") + OperationText(operation) +
                 QStringLiteral(" выполняется.");
  if (escHint) text += QStringLiteral(" Esc - отмена.");
  return text;
}

TPauseForm::TPauseForm(QWidget* AOwner, quint8 AOperation, bool AEsc)
    : QFrame(AOwner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Esc(AEsc),
      Operation(AOperation),
      Wnd(QApplication::activeWindow()),
      Label1(new QLabel(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // No caption: an edge of its own keeps it apart from the window below.
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(454, 69);
  Label1->setFont(QFont(QStringLiteral("Tahoma"), 10));
  Label1->setAlignment(Qt::AlignCenter);
  // The design height is 16; a substituted font may need a little more, kept centred.
  const int labelHeight = std::max(16, Label1->fontMetrics().height());
  Label1->setGeometry(0, 24 - (labelHeight - 16) / 2, 453, labelHeight);
  Label1->setText(WaitWindowText(Operation, Esc));
  new TKeyPreview(this, [this](QKeyEvent& key, QObject*) { return HandleKey(key.key()); });
  waitWindowOpen = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

TPauseForm::~TPauseForm() {
  waitWindowOpen = false;
  QApplication::restoreOverrideCursor();
  // Only a window of ours that still exists and is on screen takes the focus back.
  if (!Wnd.isNull() && Wnd != this && Wnd->isVisible()) {
    Wnd->raise();
    Wnd->activateWindow();
  }
}

bool TPauseForm::HandleKey(int key) {
  // Esc cancels whether or not the label mentions it.
  if (key != Qt::Key_Escape) return false;
  cancelRequested = true;
  return true;
}

void TPauseForm::closeEvent(QCloseEvent* event) {
  cancelRequested = true;
  QFrame::closeEvent(event);
}

void ShowWaitWindow(quint8 operation, bool escHint) {
  if (!waitWindow.isNull()) {
    BringWindowToFront(waitWindow, true, true);
    return;
  }
  static bool exitCleanupRegistered = false;
  if (!exitCleanupRegistered) {
    // Still open when the application ends: freed while the application object exists.
    qAddPostRoutine(FreeWaitWindowAtExit);
    exitCleanupRegistered = true;
  }
  waitWindow = new TPauseForm(nullptr, operation, escHint);
  ShowCentredInFront(waitWindow);
  waitWindow->repaint();
}

void CloseWaitWindow() { delete waitWindow.data(); }

bool WaitWindowOpen() { return waitWindowOpen; }

TPauseForm* WaitWindow() { return waitWindow.data(); }

bool CancelRequested() { return cancelRequested; }

void SetCancelRequested(bool value) { cancelRequested = value; }

TLongOperation::TLongOperation(quint8 operation, bool escHint, int showAfterMs)
    : FOperation(operation), FEscHint(escHint), FShowAfterMs(showAfterMs) {
  cancelRequested = false;
  FRunning.start();
}

TLongOperation::~TLongOperation() {
  if (FShown) CloseWaitWindow();
}

bool TLongOperation::Continue() {
  QCoreApplication::processEvents();
  if (!FShown && !cancelRequested && FRunning.elapsed() >= FShowAfterMs) {
    ShowWaitWindow(FOperation, FEscHint);
    FShown = true;
  }
  return !cancelRequested;
}
