/*
 * One message window is built on demand and refilled for as long as it exists. ShowMessageWindow
 * checks the QPointer: a live window gets the new content and is brought forward, otherwise one is
 * created. SetText runs before the window is shown or raised, so it appears at its final size. The
 * constructor and destructor switch messageWindowOpen, and the QPointer empties itself on
 * destruction, so the state stays right whichever way the window goes.
 */
#include "shell/MessageUnit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "shell/KeyPreview.h"
#include "shell/AllMsgUnit.h"
#include "shell/WindowPlacement.h"

namespace {

QPointer<TMessageForm> messageWindow;
bool messageWindowOpen = false;

constexpr int kMinimumTextRight = 200;

void FreeMessageWindowAtExit() { delete messageWindow.data(); }

}  // namespace

TMessageForm::TMessageForm(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      Image1(new QLabel(this)),
      LText(new QLabel(this)),
      BOK(new QPushButton(QStringLiteral("OK"), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kProgramName);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  Image1->setGeometry(12, 12, 32, 32);
  Image1->setScaledContents(true);
  BOK->resize(75, 25);
  // Enter presses the focused button in a plain window too, not only in a dialog.
  BOK->setAutoDefault(true);
  BOK->setDefault(true);
  connect(BOK, &QPushButton::clicked, this, &QWidget::close);
  new TKeyPreview(this, [this](QKeyEvent& key, QObject*) { return HandleKey(key.key()); });
  resize(194, 94);
  messageWindowOpen = true;
}

TMessageForm::~TMessageForm() {
  messageWindowOpen = false;
}

bool TMessageForm::HandleKey(int key) {
  // Esc closes it like the system's own message boxes with a single OK button.
  if (key != Qt::Key_Escape) return false;
  close();
  return true;
}

void TMessageForm::SetText(const QString& AText, QStyle::StandardPixmap AID_Icon) {
  Image1->setPixmap(style()->standardIcon(AID_Icon, nullptr, this).pixmap(Image1->size()));
  LText->setText(AText);
  LText->adjustSize();
  // With the icon at 12 and 32 wide, the text starts at 32 + 2 * 12 = 56. A text 16 high gets y =
  // (32 - 16) / 2 + 12 = 20, level with the icon's middle.
  LText->move(Image1->width() + 2 * Image1->x(),
              (Image1->height() - LText->height()) / 2 + Image1->y());
  const int clientWidth =
      std::max(LText->x() + LText->width(), kMinimumTextRight) + Image1->x();
  BOK->move((clientWidth - BOK->width()) / 2, Image1->height() + 2 * Image1->y());
  const int clientHeight = BOK->y() + BOK->height() + Image1->y();
  // A short text gives 200 + 12 = 212 by 56 + 25 + 12 = 93. The fixed size is set anew for each
  // text, so a reused window shrinks as well as grows.
  setFixedSize(clientWidth, clientHeight);
}

void ShowMessageWindow(const QString& text, QStyle::StandardPixmap icon) {
  if (!messageWindow.isNull()) {
    messageWindow->SetText(text, icon);
    BringWindowToFront(messageWindow, true, true);
    return;
  }
  static bool exitCleanupRegistered = false;
  if (!exitCleanupRegistered) {
    // Still open when the application ends: freed while the application object exists.
    qAddPostRoutine(FreeMessageWindowAtExit);
    exitCleanupRegistered = true;
  }
  messageWindow = new TMessageForm();
  messageWindow->SetText(text, icon);
  ShowCentredInFront(messageWindow);
}

bool MessageWindowOpen() { return messageWindowOpen; }

TMessageForm* MessageWindow() { return messageWindow.data(); }

// Deletes at once instead of going through close(); without a window the pointer is null and
// delete does nothing.
void CloseMessageWindow() { delete messageWindow.data(); }
