// The playlist window's arithmetic: columns, levels, times and the scheme tables.
#include "music_ui/ListAppearance.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Rows are height / line, at least one, and the columns are the entries divided by the rows,
// rounded up. With ten rows, 31 entries need a fourth column for the last one. An empty list still
// has one column, and a line height of 0 counts as one row instead of dividing by zero.
TEST(AutoColumns, TheFewestColumnsThatShowEveryEntry) {
  const struct {
    int count, height, line, columns;
  } cases[] = {
      {25, 130, 13, 3},  // ten rows
      {31, 130, 13, 4},
      {30, 130, 13, 3},
      {0, 130, 13, 1},
      {5, 5, 13, 5},  // shorter than a line: one row
      {7, 130, 0, 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AutoColumns(c.count, c.height, c.line), c.columns) << c.count << " in " << c.height;
}

// The arguments are the highest and lowest 8-bit sample, with silence at 128. The larger distance
// d from silence gives 128 * sqrt(d / 128): 32 gives 64, and 1 gives 11.3, shown as 11.
TEST(ChannelLevel, TheSquareRootLiftsQuietPassages) {
  EXPECT_EQ(ChannelLevel(128, 128), 0);
  EXPECT_EQ(ChannelLevel(160, 128), 64) << "a quarter of full scale shows half height";
  EXPECT_EQ(ChannelLevel(128, 96), 64) << "the minimum counts as much as the maximum";
  // 255 is 127 above silence but 0 is 128 below it, so the minimum brings the full 128.
  EXPECT_EQ(ChannelLevel(255, 0), 128);
  EXPECT_EQ(ChannelLevel(129, 128), 11);
}

// The argument is in milliseconds: 205000 is 205 seconds, or 3:25. A negative span shows as zero.
TEST(ClockText, ShowsASpanAsATimeOfDay) {
  // The default locale belongs to the whole process, so it is kept here and put back at the end
  // for the tests that follow.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(ClockText(205000), QStringLiteral("0:03:25"));
  EXPECT_EQ(ClockText(0), QStringLiteral("0:00:00"));
  EXPECT_EQ(ClockText(-5), QStringLiteral("0:00:00"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(ClockText(205000), QStringLiteral("0:03:25")) << "no twelve-hour clock for a span";
  QLocale::setDefault(before);
}

TEST(Schemes, TheSecondIsTheFirstStartsLookAndOthersKeepWhatTheyLeave) {
  const ListScheme& second = ListSchemeAt(2);
  EXPECT_EQ(second.background, 0x7B3C18u);
  EXPECT_EQ(second.text, 0xFFFFFFu);
  EXPECT_EQ(second.numbers, 0xFFC09Cu);
  EXPECT_EQ(second.indicatorScheme, 2);
  EXPECT_EQ(ListSchemeAt(0).background, second.background) << "out of range falls back";
  EXPECT_EQ(ListSchemeAt(17).indicatorScheme, 12);
  // An empty optional means that the scheme has no value of its own for this setting.
  EXPECT_FALSE(ListSchemeAt(1).indicatorWidth.has_value());
  EXPECT_EQ(ListSchemeAt(6).indicatorWidth, 139);
  EXPECT_FALSE(IndicatorSchemeAt(0).beginColor.has_value());
  EXPECT_EQ(IndicatorSchemeAt(10).modification, 2);
  EXPECT_EQ(IndicatorSchemeAt(2).beginColor, 0xC08000u);
  // These numbers hold red in the lowest byte and blue in the highest, the reverse of the usual
  // RGB notation. The next check goes the other way: red 9C, green C0, blue FF give 0xFFC09C.
  EXPECT_EQ(ColorFromBgr(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(BgrFromColor(QColor(0x9C, 0xC0, 0xFF)), 0xFFC09Cu);
}

}  // namespace
