// The wait window: its text, one instance, cancelling with Esc or by closing it, the busy
// cursor, and the focus given back when it goes.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "shell/PauseUnit.h"

namespace {

// No event loop runs between the test's steps, so a window released with deleteLater would linger.
// Sending the DeferredDelete events by hand destroys it here.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Counts the real top-level widgets instead of asking WaitWindow(), so a second form left behind
// by mistake would show up too.
int PauseFormsAlive() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<TPauseForm*>(widget) != nullptr) ++count;
  return count;
}

class WaitWindowTest : public ::testing::Test {
protected:
  // The cancel flag is process-wide and outlasts the window, so it is cleared on both sides of a
  // test.
  void SetUp() override { SetCancelRequested(false); }
  void TearDown() override {
    CloseWaitWindow();
    FlushDeletes();
    SetCancelRequested(false);
  }
};

TEST(WaitWindowText, NamesTheOperationAndTheEscHint) {
  EXPECT_EQ(WaitWindowText(kOperationFileSearch, false),
            QStringLiteral("Подождите, поиск файлов выполняется."));
  EXPECT_EQ(WaitWindowText(kOperationFileSearch, true),
            QStringLiteral("Подождите, поиск файлов выполняется. Esc - отмена."));
}

TEST_F(WaitWindowTest, ASecondRequestReusesTheOpenWindow) {
  ShowWaitWindow(kOperationFileSearch, true);
  TPauseForm* first = WaitWindow();
  ASSERT_NE(first, nullptr);
  // Asks without the hint on purpose: the label must keep the first request's text, hint included.
  ShowWaitWindow(kOperationFileSearch, false);
  EXPECT_EQ(WaitWindow(), first);
  EXPECT_EQ(PauseFormsAlive(), 1);
  EXPECT_TRUE(WaitWindowOpen());
  EXPECT_EQ(first->Label1->text(), WaitWindowText(kOperationFileSearch, true));
  EXPECT_EQ(first->size(), QSize(454, 69));
  EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
}

// Esc cancels whether or not the label mentions it, and the window stays until the operation
// closes it.
TEST_F(WaitWindowTest, EscCancelsWithAndWithoutTheHint) {
  for (bool hint : {true, false}) {
    SCOPED_TRACE(hint);
    SetCancelRequested(false);
    ShowWaitWindow(kOperationFileSearch, hint);
    QTest::keyClick(WaitWindow(), Qt::Key_Escape);
    EXPECT_TRUE(CancelRequested());
    // If the key handler had released the window with deleteLater, this would destroy it, and the
    // next check would notice.
    FlushDeletes();
    EXPECT_TRUE(WaitWindowOpen());
    CloseWaitWindow();
    EXPECT_FALSE(WaitWindowOpen());
  }
}

TEST_F(WaitWindowTest, ClosingByTheUserCancelsAndFreesIt) {
  ShowWaitWindow(kOperationFileSearch, false);
  // Closing the widget itself stands for the user's action and sets the flag; CloseWaitWindow is
  // the operation's own way out and leaves it alone.
  WaitWindow()->close();
  FlushDeletes();
  EXPECT_TRUE(CancelRequested());
  EXPECT_EQ(WaitWindow(), nullptr);
  EXPECT_FALSE(WaitWindowOpen());
  EXPECT_EQ(PauseFormsAlive(), 0);
}

TEST_F(WaitWindowTest, CloseWaitWindowDoesNotCancel) {
  ShowWaitWindow(kOperationFileSearch, true);
  CloseWaitWindow();
  EXPECT_FALSE(CancelRequested());
  // Counted without FlushDeletes, so the form must already be destroyed when CloseWaitWindow
  // returns.
  EXPECT_EQ(PauseFormsAlive(), 0);
}

TEST_F(WaitWindowTest, ShowsTheBusyCursorWhileOpen) {
  // A cursor left over from elsewhere would make the last check meaningless.
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  ShowWaitWindow(kOperationFileSearch, true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  CloseWaitWindow();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(WaitWindowTest, GivesTheFocusBackToTheWindowThatHadIt) {
  QWidget before;
  before.setWindowTitle(QStringLiteral("before"));
  before.show();
  before.activateWindow();
  // Activation is asynchronous. The window must really be active before ShowWaitWindow notes which
  // one had the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&before));
  ShowWaitWindow(kOperationFileSearch, true);
  EXPECT_EQ(WaitWindow()->Wnd, &before);
  ASSERT_TRUE(QTest::qWaitForWindowActive(WaitWindow()));
  CloseWaitWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&before));
}

// A window that has gone by then is left alone.
TEST_F(WaitWindowTest, ForgetsAWindowThatHasGone) {
  auto* before = new QWidget;
  before->show();
  before->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(before));
  ShowWaitWindow(kOperationFileSearch, true);
  delete before;
  // The remembered window reads as null once deleted, so closing has no stale pointer to activate.
  EXPECT_TRUE(WaitWindow()->Wnd.isNull());
  CloseWaitWindow();
  EXPECT_FALSE(WaitWindowOpen());
}

// The bracket of a long operation: the window comes after the delay, Esc stops the operation,
// the window goes with the bracket.
TEST_F(WaitWindowTest, LongOperationShowsTheWindowAfterItsDelayAndStopsOnEsc) {
  // A cancel left from an earlier operation; the constructor must clear it, or the new operation
  // would stop at once.
  SetCancelRequested(true);
  {
    TLongOperation operation(kOperationFileSearch, true, 200);
    EXPECT_FALSE(CancelRequested());
    EXPECT_TRUE(operation.Continue());
    // The delay is 200 ms and the first Continue comes right after construction, so no window is
    // due yet.
    EXPECT_FALSE(WaitWindowOpen());
    // Keeps calling Continue as a working loop would, until the window has appeared. The 10000 ms
    // are a ceiling, not a pause.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return operation.Continue() && operation.ShowedWaitWindow(); }, 10000));
    ASSERT_TRUE(WaitWindowOpen());
    QTest::keyClick(WaitWindow(), Qt::Key_Escape);
    // Esc makes Continue answer false but leaves the window open; the destructor at the closing
    // brace takes it away.
    EXPECT_FALSE(operation.Continue());
    EXPECT_TRUE(WaitWindowOpen());
  }
  EXPECT_FALSE(WaitWindowOpen());
}

}  // namespace
