// The hyperlink label: its look at rest and under the pointer, and its signals.
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "components/JOVALabel.h"

namespace {

QColor TextColour(const TJOVALabel& label) { return label.palette().color(QPalette::WindowText); }

// sendEvent delivers the event before it returns, so the caller can check the label at once, with
// no event loop and no shown window.
void Enter(TJOVALabel& label) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(&label, &event);
}

void Leave(TJOVALabel& label) {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(&label, &event);
}

TEST(HyperlinkLabel, StartsBoldInNavyWithAPointingHand) {
  TJOVALabel label(QStringLiteral("www.example.org"));
  EXPECT_TRUE(label.DefaultSetting());
  EXPECT_EQ(label.ActiveColor(), QColor(0, 0, 255));
  EXPECT_EQ(label.NoActiveColor(), QColor(0, 0, 128));
  EXPECT_TRUE(label.font().bold());
  EXPECT_FALSE(label.font().underline());
  EXPECT_EQ(TextColour(label), QColor(0, 0, 128));
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
}

// With DefaultSetting the look follows the pointer; without, it stays. The signals fire in
// either case, after the look has changed.
TEST(HyperlinkLabel, HoverLookFollowsDefaultSettingAndSignalsAlwaysFire) {
  for (bool defaultSetting : {true, false}) {
    SCOPED_TRACE(defaultSetting);
    TJOVALabel label(QStringLiteral("link"));
    label.SetDefaultSetting(defaultSetting);
    // Red differs from the default active colour, blue, so a label that ignored the setter would
    // fail the colour check below.
    label.SetActiveColor(Qt::red);
    // The lambda runs while the signal is being emitted and records the underline at that moment.
    // Reading the font only after Enter returns could not show that the look changed before the
    // signal.
    bool underlinedAtEnter = false;
    QObject::connect(&label, &TJOVALabel::OnMouseEnter,
                     [&] { underlinedAtEnter = label.font().underline(); });
    QSignalSpy entered(&label, &TJOVALabel::OnMouseEnter);
    QSignalSpy left(&label, &TJOVALabel::OnMouseLeave);

    Enter(label);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(underlinedAtEnter, defaultSetting);
    EXPECT_EQ(TextColour(label), defaultSetting ? QColor(Qt::red) : QColor(0, 0, 128));

    Leave(label);
    EXPECT_EQ(left.count(), 1);
    // These checks hold for both settings: with true, leaving has to undo the underline and the
    // colour but keep the bold; with false, nothing had changed.
    EXPECT_FALSE(label.font().underline());
    EXPECT_EQ(TextColour(label), QColor(0, 0, 128));
    EXPECT_TRUE(label.font().bold());
  }
}

}  // namespace
