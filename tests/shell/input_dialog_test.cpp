// The one-line input dialog: when "Применить" may be pressed, what Enter and the buttons do
// with the text, and which control has the focus at opening.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "components/JOVCursorTo.h"
#include "shell/InputUnit.h"

namespace {

// Checks the input dialog from its text trimming up to its focus. The trimmed length of the text,
// compared with the minimum given to the constructor, decides whether OKBtn is enabled; this is
// worked out at creation and after each change. Accepting stores the trimmed text in R, while
// closing leaves R as it was at the start. The last constructor argument chooses the control that
// is active at opening.
TEST(TrimBlanks, RemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimBlanks(QStringLiteral("  Песня \t")), QStringLiteral("Песня"));
  // Blanks inside the text stay; only the two ends are cut.
  EXPECT_EQ(TrimBlanks(QStringLiteral("\n a b \r")), QStringLiteral("a b"));
  // A null and an empty QString compare equal, so this accepts either as the result.
  EXPECT_EQ(TrimBlanks(QStringLiteral("   ")), QString());
  EXPECT_EQ(TrimBlanks(QString()), QString());
}

TEST(InputDialog, ApplyIsEnabledWhenTheTrimmedTextIsLongEnough) {
  struct Case {
    quint8 min;
    const char* text;
    bool enabled;
  };
  // The length after trimming counts: " ab " has four characters but trims to two, below the
  // minimum of 3. With a minimum of 0 even an empty text may be applied.
  const Case cases[] = {
      {1, "", false},   {1, "   ", false}, {1, " a ", true},  {3, " ab ", false},
      {3, "abc", true}, {0, "", true},     {1, "\t\n", false},
  };
  // This form lives through the whole loop and shows that the state follows changes; the fresh one
  // in each round shows the state right after construction.
  TInputForm form(nullptr, QStringLiteral("1. Песня"), QStringLiteral("Новый заголовок"),
                  QString(), 1, kInputActiveText);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TInputForm fresh(nullptr, QString(), QString(), QString::fromUtf8(c.text), c.min,
                     kInputActiveText);
    EXPECT_EQ(fresh.OKBtn->isEnabled(), c.enabled) << "at creation";
    // Every change of the text recomputes it.
    form.CB1->setEditText(QString::fromUtf8(c.text));
    // The minimum of the long-lived form is fixed at 1, so the expectation of a case with another
    // minimum does not hold for it: an empty text is fine with 0, but not here.
    if (c.min == 1) {
      EXPECT_EQ(form.OKBtn->isEnabled(), c.enabled) << "after a change";
    }
  }
}

TEST(InputDialog, TypingRecomputesTheApplyState) {
  TInputForm form(nullptr, QString(), QString(), QString(), 1, kInputActiveText);
  ASSERT_FALSE(form.OKBtn->isEnabled());
  // Typed key by key, as a user would. Two blanks trim to nothing, the x brings the length to 1,
  // and Backspace leaves the two blanks again.
  QTest::keyClicks(form.CB1->lineEdit(), QStringLiteral("  "));
  EXPECT_FALSE(form.OKBtn->isEnabled());
  QTest::keyClicks(form.CB1->lineEdit(), QStringLiteral("x"));
  EXPECT_TRUE(form.OKBtn->isEnabled());
  QTest::keyClick(form.CB1->lineEdit(), Qt::Key_Backspace);
  EXPECT_FALSE(form.OKBtn->isEnabled());
}

TEST(InputDialog, ShowsCaptionLabelAndText) {
  TInputForm form(nullptr, QStringLiteral("1. Песня"), QStringLiteral("Новый заголовок"),
                  QStringLiteral("Песня"), 1, kInputActiveText);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("1. Песня"));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Новый заголовок"));
  EXPECT_EQ(form.CB1->currentText(), QStringLiteral("Песня"));
  // R holds the given text from the start, so a caller reads something sensible even when the
  // dialog is not accepted.
  EXPECT_EQ(form.R, QStringLiteral("Песня"));
  EXPECT_EQ(form.OKBtn->text(), QStringLiteral("Применить"));
  EXPECT_EQ(form.CancelBtn->text(), QStringLiteral("Закрыть"));
  EXPECT_EQ(form.CB1->maxVisibleItems(), 24);
}

// A screen reader names the text box by the prompt, not by the text that is in it.
TEST(InputDialog, TheBoxIsNamedByItsPrompt) {
  TInputForm form(nullptr, QStringLiteral("1. Песня"), QStringLiteral("Новый заголовок"),
                  QStringLiteral("Песня"), 1, kInputActiveText);
  // The line edit inside the combo box is asked, as it is the part that takes the typing; naming
  // just the box around it would not satisfy this check.
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(form.CB1->lineEdit());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Новый заголовок"));
}

// Enter in the text presses "Применить" only when it is enabled; the result is the trimmed text.
TEST(InputDialog, EnterAcceptsOnlyAnAcceptableText) {
  TInputForm form(nullptr, QString(), QString(), QStringLiteral("старое"), 1, kInputActiveText);
  form.show();
  form.CB1->setEditText(QStringLiteral("   "));
  QTest::keyClick(form.CB1->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  // Rejected is also the result of a dialog that has not ended yet, so it is the visibility above
  // that proves Enter did nothing.
  EXPECT_EQ(form.result(), QDialog::Rejected);
  // By default an editable combo box adds its text to the list on Enter. That must not happen
  // here, or refused texts would turn up as entries.
  EXPECT_EQ(form.CB1->count(), 0);

  form.CB1->setEditText(QStringLiteral("  новое название "));
  QTest::keyClick(form.CB1->lineEdit(), Qt::Key_Return);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // R takes the trimmed text, while the edit field was given blanks at both ends.
  EXPECT_EQ(form.R, QStringLiteral("новое название"));
}

TEST(InputDialog, CloseAndEscLeaveTheTextAsItWas) {
  for (bool useEsc : {false, true}) {
    SCOPED_TRACE(useEsc);
    TInputForm form(nullptr, QString(), QString(), QStringLiteral("старое"), 1, kInputActiveText);
    form.show();
    // The text is changed first; otherwise an R taken over by mistake would look the same as an
    // untouched one.
    form.CB1->setEditText(QStringLiteral("новое"));
    if (useEsc)
      QTest::keyClick(form.CB1->lineEdit(), Qt::Key_Escape);
    else
      QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.R, QStringLiteral("старое"));
  }
}

// The control chosen by A gets the focus and becomes the glide target, without a glide.
TEST(InputDialog, TheChosenControlIsActiveAndTheGlideTarget) {
  struct Case {
    quint8 a;
    const char* text;
    const char* expected;  // "ok", "cancel", "text" or "none"
  };
  const Case cases[] = {
      {kInputActiveOK, "abc", "ok"},   {kInputActiveCancel, "abc", "cancel"},
      {kInputActiveText, "", "text"},  {0, "abc", "none"},
      {kInputActiveOK, "", "none"},  // a disabled button cannot take the focus
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    TInputForm form(nullptr, QString(), QString(), QString::fromUtf8(c.text), 1, c.a);
    // Stays null for "none", so the same comparison also proves that no target was set: with the
    // choice 0, and with an OK button disabled by the empty text.
    QWidget* expected = nullptr;
    if (QByteArray(c.expected) == "ok") expected = form.OKBtn;
    if (QByteArray(c.expected) == "cancel") expected = form.CancelBtn;
    if (QByteArray(c.expected) == "text") expected = form.CB1;
    EXPECT_EQ(form.JOVCursorTo1->ToControl(), expected);
    // The target is only recorded; an enabled JOVCursorTo1 at this point would mean that a glide
    // is under way.
    EXPECT_FALSE(form.JOVCursorTo1->Enabled());
    EXPECT_EQ(form.JOVCursorTo1->Count(), 10);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    if (expected != nullptr) {
      // focusWidget() names the focus child of this window, so the check does not depend on the
      // window being the active one on the desktop.
      QWidget* focused = form.focusWidget();
      // The combo box contains a line edit, so focus on a child of the chosen control counts too.
      EXPECT_TRUE(focused == expected || expected->isAncestorOf(focused));
    }
  }
}

}  // namespace
