// Size, number, up-time and shortened texts as a Russian user sees them.
#include "shell/TextHelpers.h"

#include <QDropEvent>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class RussianLocale : public ::testing::Test {
 protected:
  // The default locale is shared by the whole process, so TearDown has to put the earlier one back
  // for the tests that follow.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
  void TearDown() override { QLocale::setDefault(previous_); }
  // "1_536" with the locale's own group separator in place of "_".
  static QString grouped(const char* text) {
    // The separator is taken from the default locale, so this gives the Russian one once SetUp has
    // run. Asking for it avoids writing out which kind of space it is.
    return QString::fromUtf8(text).replace(u'_', QLocale().groupSeparator());
  }

 private:
  // Made with the fixture, before SetUp changes the default, so it holds the locale that was in
  // force until then.
  QLocale previous_;
};

using SizeTexts = RussianLocale;

TEST_F(SizeTexts, UseTheLargestUnitWithAtMostTwoDecimals) {
  struct Case {
    qint64 count;
    const char* size;  // "_" stands for the group separator
    const char* sizeWithBytes;
  };
  // The unit is chosen from the byte count before rounding: 1048575 / 1024 is 1023.999, which
  // reads as 1 024 КБ and not 1 МБ. 1034 / 1024 = 1.0098 gives 1,01, while 1025 gives 1.00098 and
  // loses its zeros. ГБ is the largest unit, and below 1024 the bytes are not repeated in
  // brackets.
  const Case cases[] = {
      {0, "0 Б", "0 Б"},
      {500, "500 Б", "500 Б"},
      {1023, "1_023 Б", "1_023 Б"},
      {1024, "1 КБ", "1 КБ (1_024)"},
      {1025, "1 КБ", "1 КБ (1_025)"},
      {1034, "1,01 КБ", "1,01 КБ (1_034)"},
      {1536, "1,5 КБ", "1,5 КБ (1_536)"},
      {1048575, "1_024 КБ", "1_024 КБ (1_048_575)"},
      {1048576, "1 МБ", "1 МБ (1_048_576)"},
      {1073741824, "1 ГБ", "1 ГБ (1_073_741_824)"},
      {1610612736, "1,5 ГБ", "1,5 ГБ (1_610_612_736)"},
      {Q_INT64_C(5497558138880), "5_120 ГБ", "5_120 ГБ (5_497_558_138_880)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSize(c.count), grouped(c.size)) << c.count;
    EXPECT_EQ(FormatSizeWithBytes(c.count), grouped(c.sizeWithBytes)) << c.count;
  }
}

TEST_F(SizeTexts, CountsAndOccupiedSpaceReadAsInTheStatusBar) {
  EXPECT_EQ(OccupiedText(0), QStringLiteral("Занято: 0 Б"));
  EXPECT_EQ(OccupiedText(1536), QStringLiteral("Занято: ") + grouped("1,5 КБ (1_536)"));
  EXPECT_EQ(FormatThousands(1234567), grouped("1_234_567"));
  EXPECT_EQ(FormatBytes(1234), grouped("1_234 Б"));
  // One byte short of 3 МБ reads as 2, so whole megabytes are cut and not rounded.
  EXPECT_EQ(FormatMegabytes(3 * 1048576 - 1), QStringLiteral("2 МБ"));
}

TEST(ShortenText, CutsLongTextsToTheMaximumWithAnEllipsis) {
  const QString seventy(70, u'ж');
  const QString sixtyFour(64, u'ж');
  // The three dots count towards the maximum: 61 letters and 3 dots make 64.
  EXPECT_EQ(ShortenText(seventy, 64), QString(61, u'ж') + QStringLiteral("..."));
  EXPECT_EQ(ShortenText(seventy, 64).size(), 64);
  EXPECT_EQ(ShortenText(sixtyFour, 64), sixtyFour);
  EXPECT_EQ(ShortenText(QString(), 64), QString());
  // A maximum shorter than the dots still gives all three, so the result can then be longer than
  // asked for.
  EXPECT_EQ(ShortenText(QStringLiteral("abcdef"), 2), QStringLiteral("..."));
}

using UptimeTexts = RussianLocale;

TEST_F(UptimeTexts, AreWholeDaysAndATimeOfDay) {
  // 90000000 ms is one day of 86400000 ms and one hour of 3600000 ms.
  EXPECT_EQ(UptimeTextFor(90000000), QStringLiteral("1 01:00:00"));
  EXPECT_EQ(UptimeTextFor(0), QStringLiteral("0 00:00:00"));
  EXPECT_EQ(UptimeTextFor(86399999), QStringLiteral("0 23:59:59"));
  // Forty days are 3456000000 ms, more than a signed 32-bit number holds, so the sum must be done
  // in 64 bits.
  EXPECT_EQ(UptimeTextFor(Q_INT64_C(40) * 86400000 + 61000), QStringLiteral("40 00:01:01"));
  // The real up-time cannot be foretold, so the form alone is checked.
  EXPECT_TRUE(UptimeText().contains(u':'));
}

TEST(ListItemHeight, GrowsWithTheSpacingTagRoundedHalfToEven) {
  struct Case {
    int textHeight;
    int tag;
    int itemHeight;
    int offset;
  };
  // The rows fit a height of 1.25 times the text for tag 1 and 1.5 times for tag 2, with halves
  // going to the even number: 10 gives 12.5 and so 12, 14 gives 17.5 and so 18. The offset is half
  // the added height, cut to a whole number: (20 - 13) / 2 = 3. Tag 7 adds nothing, like tag 0.
  const Case cases[] = {
      {13, 1, 16, 1}, {13, 0, 13, 0}, {13, 2, 20, 3}, {10, 1, 12, 1}, {14, 1, 18, 2}, {13, 7, 13, 0},
  };
  for (const Case& c : cases) {
    const ListItemMetrics metrics = ListItemMetricsFor(c.textHeight, c.tag);
    EXPECT_EQ(metrics.itemHeight, c.itemHeight) << c.textHeight << " tag " << c.tag;
    EXPECT_EQ(metrics.textOffset, c.offset) << c.textHeight << " tag " << c.tag;
  }
}

TEST(ListItemHeight, IsKeptOnTheListForItsRowDelegate) {
  QListWidget list;
  const ListItemMetrics expected = ListItemMetricsFor(QFontMetrics(list.font()).height(), 2);
  // 0 means that no height has been set on the list yet.
  EXPECT_EQ(ListItemHeight(&list), 0);
  // The call returns the text offset; the height itself is read back from the list.
  EXPECT_EQ(SetListItemHeight(&list, 2), expected.textOffset);
  EXPECT_EQ(ListItemHeight(&list), expected.itemHeight);
}

TEST(ToolButtonHints, GainALineEach) {
  QToolButton button;
  button.setToolTip(QStringLiteral("Громкость"));
  AppendSoundHint(&button);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Громкость\nЗвук"));
  AppendHintLine(&button, QStringLiteral("F11"));
  EXPECT_EQ(button.toolTip(), QStringLiteral("Громкость\nЗвук\nF11"));
}

TEST(DroppedFileName, IsTheFirstLocalFileOfTheDrop) {
  // Quotes, a semicolon and a shell expression must come back unchanged, as the result is a plain
  // path and not a quoted command.
  const QString path = QStringLiteral("/tmp/Моя \"песня\"; $(x).mp3");
  QMimeData data;
  EXPECT_TRUE(DroppedFileName(&data).isEmpty());
  // The web address comes first and is passed over; the second local file is ignored.
  data.setUrls({QUrl(QStringLiteral("https://example.org/a.mp3")), QUrl::fromLocalFile(path),
                QUrl::fromLocalFile(QStringLiteral("/tmp/second.mp3"))});
  EXPECT_EQ(DroppedFileName(&data), path);

  // The event keeps a pointer to the data, so the data has to outlive it.
  QDropEvent drop(QPointF(12, 34), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QPoint point;
  EXPECT_EQ(DroppedFileName(&drop, &point), path);
  EXPECT_EQ(point, QPoint(12, 34));

  QMimeData text;
  text.setText(QStringLiteral("not a file"));
  EXPECT_TRUE(DroppedFileName(&text).isEmpty());
}

}  // namespace

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include "shell/QtTranslations.h"

namespace {

TEST(QtTranslations, QtsOwnDialogsSpeakRussian) {
  QTranslator* russian = InstallQtTranslations(QCoreApplication::instance());
  ASSERT_NE(russian, nullptr);
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  {
    // The standard buttons take their texts when the box is made, so the translator has to be
    // installed by then.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
  }
  // The other tests see Qt as it comes.
  QCoreApplication::removeTranslator(russian);
  delete russian;
}

}  // namespace
