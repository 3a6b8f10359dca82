// The fixed messages and the single modeless message window.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "shell/AllMsgUnit.h"
#include "shell/MessageUnit.h"

namespace {

// Checks the single modeless message window and the modal boxes with fixed texts. The modeless
// window is reached through MessageWindow() and may be deleted only when the event loop gets to
// it, so this helper forces pending deletions before the tests count windows. The modal boxes
// block their caller, so RunBox queues a timer that inspects and answers the box from inside its
// own loop. The last test joins the two kinds: an open box takes the stay-on-top flag from the
// modeless window.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Counts the real windows, hidden ones included, instead of relying on MessageWindow(): a second
// window or one never freed would show up here.
int MessageFormsAlive() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<TMessageForm*>(widget) != nullptr) ++count;
  return count;
}

class MessageWindowTest : public ::testing::Test {
protected:
  // Closing alone may leave the deletion pending, and the next test would then count a window too
  // many.
  void TearDown() override {
    CloseMessageWindow();
    FlushDeletes();
  }
};

// The layout around the text: icon margin 12, icon 32, so the text starts at 56 and the
// button's top is at 56; a short text keeps the client 212 wide, a long one widens it.
TEST_F(MessageWindowTest, LaysItselfOutAroundTheText) {
  TMessageForm form;
  form.SetText(QStringLiteral("Коротко"), QStyle::SP_MessageBoxInformation);
  EXPECT_EQ(form.LText->x(), 56);
  // The text is centred on the icon's height: one 16 high would start at (32 - 16) / 2 + 12 = 20.
  EXPECT_EQ(form.LText->y(), (32 - form.LText->height()) / 2 + 12);
  EXPECT_EQ(form.width(), 212);
  EXPECT_EQ(form.BOK->y(), 56);
  EXPECT_EQ(form.height(), 93);
  // Whole-number division: (212 - 75) / 2 gives 68.
  EXPECT_EQ(form.BOK->x(), (212 - 75) / 2);
  EXPECT_FALSE(form.Image1->pixmap().isNull());

  const QString longText(80, QChar(u'Ж'));
  form.SetText(longText, QStyle::SP_MessageBoxWarning);
  EXPECT_GT(form.LText->width(), 200);
  // Text start, text width and a right margin of 12. With a text wider than 200 this is more than
  // 268, well past the minimum of 212.
  EXPECT_EQ(form.width(), 56 + form.LText->width() + 12);
  EXPECT_EQ(form.BOK->x(), (form.width() - 75) / 2);
  EXPECT_EQ(form.height(), 93);
}

TEST_F(MessageWindowTest, ASecondRequestReusesTheOpenWindow) {
  ShowUnfinishedOperations();
  TMessageForm* first = MessageWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(MessageWindowOpen());
  ShowMessageWindow(QStringLiteral("Другой текст"), QStyle::SP_MessageBoxWarning);
  // The first message is asked for again, so the text found below proves that a later request
  // replaces the text of the open window.
  ShowUnfinishedOperations();
  EXPECT_EQ(MessageWindow(), first);
  EXPECT_EQ(MessageFormsAlive(), 1);
  EXPECT_EQ(first->LText->text(), QStringLiteral("Имеются незавершенные операции!"));
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Plitkon"));
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(first->isModal());
}

// OK, Enter and Esc all close the window, and closing frees it.
TEST_F(MessageWindowTest, ClosingFreesTheWindow) {
  // Each entry closes the window in its own way; the name goes into the trace, so a failure tells
  // which way it was.
  const std::vector<std::pair<const char*, std::function<void(TMessageForm*)>>> closers = {
      {"OK", [](TMessageForm* form) { QTest::mouseClick(form->BOK, Qt::LeftButton); }},
      {"Enter", [](TMessageForm* form) { QTest::keyClick(form->BOK, Qt::Key_Return); }},
      {"Esc", [](TMessageForm* form) { QTest::keyClick(form->BOK, Qt::Key_Escape); }},
      {"close", [](TMessageForm* form) { form->close(); }},
  };
  for (const auto& [name, closeIt] : closers) {
    SCOPED_TRACE(name);
    ShowUnfinishedOperations();
    closeIt(MessageWindow());
    // Needed before the checks, as a window closed but not yet deleted would still be counted.
    FlushDeletes();
    EXPECT_EQ(MessageWindow(), nullptr);
    EXPECT_FALSE(MessageWindowOpen());
    EXPECT_EQ(MessageFormsAlive(), 0);
  }
}

// Copies of what the box showed, since the box itself may be gone once the call that opened it has
// returned.
struct BoxSeen {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// Runs a fixed message; while it is open, records it and presses the button with pressText.
BoxSeen RunBox(const std::function<void()>& show, const QString& pressText) {
  BoxSeen seen;
  // Queued before show(), which does not return until the box is closed; the timer then fires
  // inside the box's event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Without a message box the record keeps its empty defaults, and the comparisons in the caller
    // fail.
    if (box == nullptr) return;
    seen = {box->windowTitle(), box->text(), box->icon(), {}};
    QAbstractButton* press = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons << button->text();
      if (button->text() == pressText) press = button;
    }
    // Done after the loop, so each button is recorded before the box closes. Without a matching
    // button the box is rejected, as show() would otherwise never return.
    if (press != nullptr) press->click();
    else box->reject();
  });
  show();
  return seen;
}

TEST(FixedMessages, ShowTheirTextsWithTheProgramNameAndIcon) {
  struct Case {
    std::function<void()> show;
    QString text;
    QMessageBox::Icon icon;
  };
  const std::vector<Case> cases = {
      {ShowRestartNeeded,
       QStringLiteral("Изменения вступят в силу после перезагрузки программы «Plitkon»"),
       QMessageBox::Information},
      {ShowCommandFailed, QStringLiteral("Команду невозможно выполнить!"), QMessageBox::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const BoxSeen seen = RunBox(c.show, QStringLiteral("OK"));
    EXPECT_EQ(seen.title, QStringLiteral("Plitkon"));
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
  }
}

TEST(FixedMessages, AskClearListIsTrueOnlyForYes) {
  for (const auto& [press, expected] : {std::pair{QStringLiteral("Да"), true},
                                        std::pair{QStringLiteral("Нет"), false}}) {
    // Starts as the opposite of the expected value, so an answer that is never set fails the test.
    bool answer = !expected;
    const BoxSeen seen = RunBox([&] { answer = AskClearList(); }, press);
    EXPECT_EQ(seen.text, QStringLiteral("Очистить список, Вы уверены?"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.title, QStringLiteral("Plitkon"));
    EXPECT_EQ(answer, expected);
  }
}

// A message box is modal: the windows kept on top step down while it is open.
TEST(FixedMessages, OpenInsideTheModalBracket) {
  ShowUnfinishedOperations();
  TMessageForm* onTop = MessageWindow();
  // Starts as true, so the test also fails when the timer never runs.
  bool onTopWhileOpen = true;
  // Queued ahead of the timer in RunBox, so the flag is read before that one presses the button
  // and ends the box.
  QTimer::singleShot(0, [&] {
    onTopWhileOpen = onTop->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  });
  RunBox(ShowCommandFailed, QStringLiteral("OK"));
  EXPECT_FALSE(onTopWhileOpen);
  // The flag must come back after the box has closed, or the window would stay below others from
  // then on.
  EXPECT_TRUE(onTop->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // This test does not use the fixture, so it closes the window itself.
  CloseMessageWindow();
}

}  // namespace
