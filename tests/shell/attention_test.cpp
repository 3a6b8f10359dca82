// The attention behaviour of a dialog: a click on a window the dialog blocks, with the pointer
// outside the dialog, flashes it and glides the pointer onto its close button.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "components/JOVCursorTo.h"
#include "shell/AttentionHelpers.h"
#include "shell/InputUnit.h"
#include "shell/PointerReleaseWatch.h"

namespace {

class AttentionTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetGlideEnabled(true);
    mainWindow.setGeometry(0, 0, 400, 300);
    mainWindow.show();
    dialog = new TInputForm(&mainWindow, QStringLiteral("1. Песня"), QString(),
                            QStringLiteral("Песня"), 1, kInputActiveText);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->move(500, 400);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_EQ(QApplication::activeWindow(), dialog);
  }
  void TearDown() override {
    delete dialog;
    SetGlideEnabled(true);
  }

  QPoint CloseButtonCentre() const {
    return dialog->CancelBtn->mapToGlobal(
        QPoint(dialog->CancelBtn->width() / 2, dialog->CancelBtn->height() / 2));
  }

  bool GlideArrived() {
    return QTest::qWaitFor([this] { return !dialog->JOVCursorTo1->Enabled(); }, 10000);
  }

  QWidget mainWindow;
  TInputForm* dialog = nullptr;
};

TEST_F(AttentionTest, AClickBesideTheDialogFlashesItAndGlidesOntoItsCloseButton) {
  ASSERT_TRUE(dialog->SetHook());
  const QColor normal = dialog->palette().color(QPalette::Window);
  QCursor::setPos(100, 100);
  DeliverPointerRelease(Qt::LeftButton, mainWindow.windowHandle());

  EXPECT_TRUE(dialog->FlashStart());
  EXPECT_EQ(dialog->palette().color(QPalette::Window), dialog->palette().color(QPalette::Highlight));
  EXPECT_EQ(dialog->JOVCursorTo1->ToControl(), dialog->CancelBtn);
  EXPECT_TRUE(dialog->JOVCursorTo1->Enabled());
  ASSERT_TRUE(GlideArrived());
  EXPECT_EQ(QCursor::pos(), CloseButtonCentre());
  // Back to its normal look when the pointer has arrived.
  EXPECT_EQ(dialog->palette().color(QPalette::Window), normal);
}

// Nothing happens for a click inside the dialog, on the dialog itself, with another button,
// or while glides are switched off.
TEST_F(AttentionTest, IgnoresClicksThatAreNotBesideTheDialog) {
  struct Case {
    const char* name;
    bool pointerInside;
    bool onDialog;
    Qt::MouseButton button;
    bool glideEnabled;
  };
  const Case cases[] = {
      {"pointer inside", true, false, Qt::LeftButton, true},
      {"on the dialog", false, true, Qt::LeftButton, true},
      {"middle button", false, false, Qt::MiddleButton, true},
      {"glides off", false, false, Qt::LeftButton, false},
      {"no window of ours", false, false, Qt::RightButton, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetGlideEnabled(c.glideEnabled);
    QCursor::setPos(c.pointerInside ? dialog->geometry().center() : QPoint(100, 100));
    QWindow* window = c.onDialog ? dialog->windowHandle() : mainWindow.windowHandle();
    if (QByteArray(c.name) == "no window of ours") window = nullptr;
    DeliverPointerRelease(c.button, window);
    EXPECT_FALSE(dialog->FlashStart());
    EXPECT_FALSE(dialog->JOVCursorTo1->Enabled());
  }
  // The right button counts as much as the left.
  SetGlideEnabled(true);
  QCursor::setPos(100, 100);
  DeliverPointerRelease(Qt::RightButton, mainWindow.windowHandle());
  EXPECT_TRUE(dialog->FlashStart());
  ASSERT_TRUE(GlideArrived());
}

TEST_F(AttentionTest, OnlyTheFirstDialogOfAClassHoldsTheHook) {
  auto* second = new TInputForm(nullptr, QString(), QString(), QString(), 1, 0);
  EXPECT_TRUE(dialog->SetHook());
  EXPECT_FALSE(second->SetHook());
  delete second;
  // The first one keeps it after the second has gone.
  QCursor::setPos(100, 100);
  DeliverPointerRelease(Qt::LeftButton, mainWindow.windowHandle());
  EXPECT_TRUE(dialog->FlashStart());
  ASSERT_TRUE(GlideArrived());

  // Once the holder has gone, a new dialog of the class installs the hook again.
  delete dialog;
  dialog = new TInputForm(nullptr, QString(), QString(), QString(), 1, 0);
  EXPECT_TRUE(dialog->SetHook());
}

TEST_F(AttentionTest, ActiveDialogTestChecksTheClassAndThePointer) {
  QCursor::setPos(100, 100);
  EXPECT_TRUE(IsActiveDialogAndPointerOutside(TInputForm::staticMetaObject));
  EXPECT_TRUE(IsActiveDialogAndPointerOutside(QDialog::staticMetaObject));
  EXPECT_FALSE(IsActiveDialogAndPointerOutside(QPushButton::staticMetaObject));
  QCursor::setPos(dialog->geometry().center());
  EXPECT_FALSE(IsActiveDialogAndPointerOutside(TInputForm::staticMetaObject));
}

}  // namespace
