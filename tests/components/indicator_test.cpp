// The two-bar level indicator: its picture in each look at the playlist window's size, the
// limits of its levels, its mouse signals and when it repaints.
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "components/JOVIndicator.h"

namespace {

constexpr int kWidth = 17;   // the playlist window's indicator panel less its bevel
constexpr int kHeight = 172;
constexpr int kSegments = 54;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0), kYellow = qRgb(255, 255, 0), kLime = qRgb(0, 255, 0);
const QRgb kMaroon = qRgb(128, 0, 0), kOlive = qRgb(128, 128, 0), kGreen = qRgb(0, 128, 0);

QImage Picture(TJOVIndicator& indicator) {
  return indicator.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRgb At(const QImage& picture, int x, int y) { return picture.pixel(x, y) | 0xFF000000u; }

QString Hex(QRgb colour) { return QString::number(colour & 0xFFFFFF, 16); }

// Row of the top pixel line of segment j (1 = the top segment).
int SegmentRow(int j) { return 3 * j + 2; }

struct Bars {
  int leftFrom, leftTo, rightFrom, rightTo;  // inclusive columns
  bool Covers(int x) const {
    return (x >= leftFrom && x <= leftTo) || (x >= rightFrom && x <= rightTo);
  }
};

// Every segment row is lit across exactly the bar columns and every other pixel is black, so the
// picture holds exactly `segments` segments.
struct SegmentGeometryCase {
  int width, height, segments;
  Bars bars;
};

class IndicatorSegmentGeometry : public ::testing::TestWithParam<SegmentGeometryCase> {};

TEST_P(IndicatorSegmentGeometry, LightsExactlyTheSegmentRowsAcrossTheBarColumns) {
  const auto& c = GetParam();
  for (int look : {TJOVIndicator::Classic, TJOVIndicator::Gradient}) {
    SCOPED_TRACE(look);
    TJOVIndicator indicator;
    indicator.resize(c.width, c.height);
    indicator.SetModification(look);
    indicator.SetPosition0(128);
    indicator.SetPosition1(128);
    const QImage picture = Picture(indicator);
    ASSERT_EQ(picture.size(), QSize(c.width, c.height));
    int segmentsSeen = 0;
    for (int y = 0; y < c.height; ++y) {
      const int j = (y - 2) / 3;
      const bool segmentRow = y >= 5 && (y - 2) % 3 != 2 && j <= c.segments;
      if (segmentRow && (y - 2) % 3 == 0) ++segmentsSeen;
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(At(picture, x, y) != kBlack, segmentRow && c.bars.Covers(x))
            << "x " << x << " y " << y;
    }
    EXPECT_EQ(segmentsSeen, c.segments);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, IndicatorSegmentGeometry,
    ::testing::Values(SegmentGeometryCase{kWidth, kHeight, kSegments, {4, 6, 10, 12}},
                      SegmentGeometryCase{32, 128, 39, {4, 14, 18, 28}},  // the default size
                      SegmentGeometryCase{19, 200, 63, {4, 7, 11, 14}}));

TEST(Indicator, StartsAtItsDefaults) {
  TJOVIndicator indicator;
  EXPECT_EQ(indicator.size(), QSize(32, 128));
  EXPECT_EQ(indicator.Position0(), 0);
  EXPECT_EQ(indicator.Position1(), 0);
  EXPECT_EQ(indicator.Modification(), TJOVIndicator::Classic);
  EXPECT_EQ(indicator.BeginColor(), QColor(255, 0, 0));
  EXPECT_EQ(indicator.EndColor(), QColor(255, 255, 0));
}

// A screen reader finds the control by its name.
TEST(Indicator, HasAnAccessibleName) {
  TJOVIndicator indicator;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&indicator);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Индикатор уровня"));
  EXPECT_FALSE(accessible->text(QAccessible::Description).isEmpty());
}

// Owner-drawn, the meter tells a reader its two levels itself: as its value and as its text,
// read at the moment of asking; its name stays as it was.
TEST(Indicator, TellsAScreenReaderItsTwoLevels) {
  TJOVIndicator indicator;
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&indicator);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::StaticText);
  ASSERT_NE(accessible->textInterface(), nullptr);
  const struct { int left, right; const char* said; } cases[] = {
      {0, 0, "левый 0 %, правый 0 %"}, {64, 32, "левый 50 %, правый 25 %"}, {128, 127, "левый 100 %, правый 99 %"}};
  for (const auto& c : cases) {
    indicator.SetPosition0(c.left);
    indicator.SetPosition1(c.right);
    const QString said = QString::fromUtf8(c.said);
    EXPECT_EQ(accessible->text(QAccessible::Value), said);
    QAccessibleTextInterface* text = accessible->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), said);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Индикатор уровня"));
  }
}

// At 17 x 172 the top segment is the red zone, segments 2 to 5 the yellow one, the rest green;
// lit in full colour, unlit in the dark ones.
TEST(Indicator, ClassicLookShowsTheThreeZones) {
  for (int position : {0, 128}) {
    SCOPED_TRACE(position);
    const bool lit = position == 128;
    TJOVIndicator indicator;
    indicator.resize(kWidth, kHeight);
    indicator.SetPosition0(position);
    indicator.SetPosition1(position);
    const QImage picture = Picture(indicator);
    for (int j = 1; j <= kSegments; ++j) {
      const QRgb expected = j < 2   ? (lit ? kRed : kMaroon)
                            : j < 6 ? (lit ? kYellow : kOlive)
                                    : (lit ? kLime : kGreen);
      for (int x : {4, 6, 10, 12})
        for (int y : {SegmentRow(j), SegmentRow(j) + 1})
          ASSERT_EQ(Hex(At(picture, x, y)), Hex(expected)) << "segment " << j << " x " << x;
    }
  }
}

bool IsLitClassic(QRgb colour) { return colour == kRed || colour == kYellow || colour == kLime; }

// The topmost lit segment of a level: the lit part is Round((128 - level) * 54 / 128) + 1
// segments from the top, a half going to the even neighbour. Each bar follows its own level.
TEST(Indicator, ClassicBarsLightFromTheirOwnLevelDown) {
  struct Case {
    int position, firstLit;
  };
  const Case cases[] = {
      {128, 1}, {0, kSegments + 1}, {64, 28}, {100, 13},
      {32, 41},  // 96 * 54 / 128 = 40.5 goes to 40, not 41
      {1, kSegments + 1}, {2, kSegments},
  };
  for (const auto& c : cases) {
    for (bool left : {true, false}) {
      SCOPED_TRACE(testing::Message() << "position " << c.position << (left ? " left" : " right"));
      TJOVIndicator indicator;
      indicator.resize(kWidth, kHeight);
      indicator.SetPosition0(left ? c.position : 0);
      indicator.SetPosition1(left ? 0 : c.position);
      const QImage picture = Picture(indicator);
      const int shown = left ? 5 : 11, other = left ? 11 : 5;
      for (int j = 1; j <= kSegments; ++j) {
        ASSERT_EQ(IsLitClassic(At(picture, shown, SegmentRow(j))), j >= c.firstLit) << j;
        ASSERT_FALSE(IsLitClassic(At(picture, other, SegmentRow(j)))) << j;
      }
    }
  }
}

// The bottom segment has BeginColor, each segment above it one step of (End - Begin) / 54
// closer to EndColor, rounded exactly with halves to even; unlit segments are at half
// brightness.
TEST(Indicator, GradientLookRunsFromBeginColorUpTowardEndColor) {
  struct Case {
    quint32 begin, end;
    int segment;
    QRgb lit, unlit;
  };
  const Case cases[] = {
      {0xC08000, 0xFFFF00, kSegments, qRgb(0, 128, 192), qRgb(0, 64, 96)},
      {0xC08000, 0xFFFF00, 1, qRgb(0, 253, 254), qRgb(0, 126, 127)},
      // 63.5 and 31.5 steps: up to the even 64 and 32.
      {0xC08000, 0xFFFF00, 27, qRgb(0, 192, 224), qRgb(0, 96, 112)},
      // 0.5, 1.5 and 2.5 steps: to 0, 2 and 2.
      {0x000000, 0x050301, 27, qRgb(0, 2, 2), qRgb(0, 1, 1)},
      // Falling colours: 255 - 53 * 255 / 54 = 4.72..., so the top is 5 from black.
      {0xFFFFFF, 0x000000, 1, qRgb(5, 5, 5), qRgb(2, 2, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.begin << " to " << c.end << std::dec
                                    << " segment " << c.segment);
    for (int position : {0, 128}) {
      TJOVIndicator indicator;
      indicator.resize(kWidth, kHeight);
      indicator.SetModification(TJOVIndicator::Gradient);
      indicator.SetBeginColor(TJOVIndicator::FromWindowsColor(c.begin));
      indicator.SetEndColor(TJOVIndicator::FromWindowsColor(c.end));
      indicator.SetPosition0(position);
      indicator.SetPosition1(position);
      const QImage picture = Picture(indicator);
      const QRgb expected = position == 128 ? c.lit : c.unlit;
      for (int x : {4, 6, 10, 12})
        EXPECT_EQ(Hex(At(picture, x, SegmentRow(c.segment) + 1)), Hex(expected)) << "x " << x;
    }
  }
}

// Analogue look at 17 x 172: each bar is three columns, the middle one brightest. Rows 5..166
// hold the column; the level's top row is Round((128 - level) * 162 / 128) + 5; the red zone
// ends at row 10 and the yellow one at row 23.
TEST(Indicator, AnalogueLookShadesColumnsAboveAndBelowTheLevel) {
  enum Part { Grey, RedPart, YellowPart, GreenPart };
  struct Run {
    int from, to;  // inclusive rows
    Part part;
  };
  struct Case {
    int position;
    std::vector<Run> runs;
  };
  const Case cases[] = {
      {128, {{5, 9, RedPart}, {10, 22, YellowPart}, {23, 166, GreenPart}}},
      {0, {{5, 166, Grey}}},
      {64, {{5, 85, Grey}, {86, 166, GreenPart}}},
      {120, {{5, 14, Grey}, {15, 22, YellowPart}, {23, 166, GreenPart}}},  // no red piece
      {96, {{5, 44, Grey}, {45, 166, GreenPart}}},  // 40.5 rows above goes to 40
  };
  auto colourOf = [](Part part, bool middle) {
    const int grey = middle ? 64 : 128, light = middle ? 255 : 127;
    switch (part) {
      case Grey: return qRgb(grey, grey, grey);
      case RedPart: return qRgb(light, 0, 0);
      case YellowPart: return qRgb(light, light, 0);
      case GreenPart: return qRgb(0, light, 0);
    }
    return kBlack;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position);
    TJOVIndicator indicator;
    indicator.resize(kWidth, kHeight);
    indicator.SetModification(TJOVIndicator::Analogue);
    indicator.SetPosition0(c.position);
    indicator.SetPosition1(c.position);
    const QImage picture = Picture(indicator);
    for (int x = 0; x < kWidth; ++x) {
      const bool inBar = (x >= 4 && x <= 6) || (x >= 10 && x <= 12);
      const bool middle = x == 5 || x == 11;
      for (int y = 0; y < kHeight; ++y) {
        QRgb expected = kBlack;
        if (inBar)
          for (const auto& run : c.runs)
            if (y >= run.from && y <= run.to) expected = colourOf(run.part, middle);
        ASSERT_EQ(Hex(At(picture, x, y)), Hex(expected)) << "x " << x << " y " << y;
      }
    }
  }
}

// A wider bar shades its columns in steps from the middle outward: grey 64 + 64k/5 truncated,
// light 255 - 128k/5 truncated, so the edges reach exactly 128 and 127.
TEST(Indicator, AnalogueColumnsDarkenTowardTheEdgesOfAWideBar) {
  TJOVIndicator indicator;  // 32 x 128: bars at columns 4..14 and 18..28, middles 9 and 23
  indicator.SetModification(TJOVIndicator::Analogue);
  indicator.SetPosition0(128);
  indicator.SetPosition1(0);
  const QImage picture = Picture(indicator);
  const int light[] = {255, 229, 203, 178, 152, 127};
  const int grey[] = {64, 76, 89, 102, 115, 128};
  for (int k = 0; k <= 5; ++k) {
    SCOPED_TRACE(k);
    for (int x : {9 - k, 9 + k}) EXPECT_EQ(Hex(At(picture, x, 100)), Hex(qRgb(0, light[k], 0)));
    for (int x : {23 - k, 23 + k})
      EXPECT_EQ(Hex(At(picture, x, 100)), Hex(qRgb(grey[k], grey[k], grey[k])));
  }
  EXPECT_EQ(At(picture, 15, 100), kBlack);
  EXPECT_EQ(At(picture, 29, 100), kBlack);
}

// Controls too small for the picture draw what fits and nothing else, without dividing by zero:
// a bar one column wide is all middle, a bar of no width and a control too short for a segment
// show black only.
TEST(Indicator, TooSmallControlsDrawOnlyWhatFits) {
  {
    TJOVIndicator indicator;
    indicator.resize(12, kHeight);  // bars of one column, at 4 and 8
    indicator.SetModification(TJOVIndicator::Analogue);
    indicator.SetPosition0(128);
    indicator.SetPosition1(128);
    const QImage picture = Picture(indicator);
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(Hex(At(picture, x, 100)), Hex(x == 4 || x == 8 ? kLime : kBlack)) << x;
  }
  const QSize blackSizes[] = {{10, kHeight}, {5, kHeight}, {kWidth, 9}, {kWidth, 8},
                              {kWidth, 2}, {1, 1}};
  const int looks[] = {TJOVIndicator::Classic, TJOVIndicator::Gradient, TJOVIndicator::Analogue};
  for (const QSize& size : blackSizes) {
    for (int look : looks) {
      for (int position : {0, 128}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " look "
                                        << look << " position " << position);
        TJOVIndicator indicator;
        indicator.resize(size);
        indicator.SetModification(look);
        indicator.SetPosition0(position);
        indicator.SetPosition1(position);
        const QImage picture = Picture(indicator);
        for (int y = 0; y < picture.height(); ++y)
          for (int x = 0; x < picture.width(); ++x) ASSERT_EQ(At(picture, x, y), kBlack);
      }
    }
  }
}

TEST(Indicator, LimitsLevelsAndLooksToTheirRanges) {
  struct Case {
    int given, stored;
  };
  for (const Case& c : {Case{200, 128}, Case{129, 128}, Case{128, 128}, Case{57, 57}, Case{0, 0},
                        Case{-5, 0}}) {
    SCOPED_TRACE(c.given);
    TJOVIndicator indicator;
    indicator.SetPosition0(c.given);
    indicator.SetPosition1(c.given);
    EXPECT_EQ(indicator.Position0(), c.stored);
    EXPECT_EQ(indicator.Position1(), c.stored);
  }
  TJOVIndicator indicator;
  indicator.SetModification(7);
  EXPECT_EQ(indicator.Modification(), TJOVIndicator::Analogue);
  indicator.SetModification(-1);
  EXPECT_EQ(indicator.Modification(), TJOVIndicator::Classic);
}

// A level beyond the scale draws as the end of the scale.
TEST(Indicator, AnOutOfRangeLevelDrawsAsTheEndOfTheScale) {
  TJOVIndicator indicator;
  indicator.resize(kWidth, kHeight);
  indicator.SetPosition0(200);
  indicator.SetPosition1(-5);
  const QImage picture = Picture(indicator);
  EXPECT_EQ(At(picture, 5, SegmentRow(1)), kRed);
  EXPECT_EQ(At(picture, 11, SegmentRow(kSegments)), kGreen);
}

class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The setters paint before they return (no event loop runs here), except Position0, which waits
// for Position1; a colour or look that does not change is not painted again.
TEST(Indicator, PaintsAtOnceOnlyWhenTheSettingCallsForIt) {
  struct Case {
    const char* what;
    std::function<void(TJOVIndicator&)> set;
    int paints;
  };
  const Case cases[] = {
      {"left level", [](TJOVIndicator& i) { i.SetPosition0(50); }, 0},
      {"right level", [](TJOVIndicator& i) { i.SetPosition1(50); }, 1},
      {"same right level", [](TJOVIndicator& i) { i.SetPosition1(i.Position1()); }, 1},
      {"same begin colour", [](TJOVIndicator& i) { i.SetBeginColor(QColor(255, 0, 0)); }, 0},
      {"same begin colour, other alpha",
       [](TJOVIndicator& i) { i.SetBeginColor(QColor(255, 0, 0, 10)); }, 0},
      {"new begin colour", [](TJOVIndicator& i) { i.SetBeginColor(QColor(0, 0, 255)); }, 1},
      {"same end colour", [](TJOVIndicator& i) { i.SetEndColor(QColor(255, 255, 0)); }, 0},
      {"new end colour", [](TJOVIndicator& i) { i.SetEndColor(QColor(255, 255, 255)); }, 1},
      {"same look", [](TJOVIndicator& i) { i.SetModification(TJOVIndicator::Classic); }, 0},
      {"new look", [](TJOVIndicator& i) { i.SetModification(TJOVIndicator::Analogue); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TJOVIndicator indicator;
    indicator.resize(kWidth, kHeight);
    indicator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&indicator));
    QCoreApplication::processEvents();
    PaintCounter counter;
    indicator.installEventFilter(&counter);
    c.set(indicator);
    EXPECT_EQ(counter.paints, c.paints);
    indicator.removeEventFilter(&counter);
  }
}

// The changed colour is stored and drawn; the one set before a no-op call is kept.
TEST(Indicator, KeepsTheColoursItIsGiven) {
  TJOVIndicator indicator;
  indicator.resize(kWidth, kHeight);
  indicator.SetModification(TJOVIndicator::Gradient);
  indicator.SetBeginColor(QColor(0, 0, 255));
  indicator.SetBeginColor(QColor(0, 0, 255));
  indicator.SetEndColor(QColor(0, 0, 255));
  EXPECT_EQ(indicator.BeginColor(), QColor(0, 0, 255));
  EXPECT_EQ(indicator.EndColor(), QColor(0, 0, 255));
  const QImage picture = Picture(indicator);
  EXPECT_EQ(Hex(At(picture, 4, SegmentRow(1))), Hex(qRgb(0, 0, 127)));
  EXPECT_EQ(Hex(At(picture, 4, SegmentRow(kSegments))), Hex(qRgb(0, 0, 127)));
}

TEST(Indicator, ConvertsWindowsColourValues) {
  EXPECT_EQ(TJOVIndicator::FromWindowsColor(0xC08000), QColor(0, 128, 192));
  EXPECT_EQ(TJOVIndicator::FromWindowsColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(TJOVIndicator::FromWindowsColor(0xFF37416E), QColor(0x6E, 0x41, 0x37));
  EXPECT_EQ(TJOVIndicator::ToWindowsColor(QColor(0x6E, 0x41, 0x37)), 0x37416Eu);
  EXPECT_EQ(TJOVIndicator::ToWindowsColor(QColor(255, 255, 0, 12)), 0x00FFFFu);
}

// The host cycles colour schemes on a left release and opens its menu on a right one.
TEST(Indicator, ReportsPressesReleasesAndMovesWithTheirButtonAndPlace) {
  TJOVIndicator indicator;
  indicator.resize(kWidth, kHeight);
  QSignalSpy down(&indicator, &TJOVIndicator::OnMouseDown);
  QSignalSpy up(&indicator, &TJOVIndicator::OnMouseUp);
  QSignalSpy moved(&indicator, &TJOVIndicator::OnMouseMove);
  QTest::mouseClick(&indicator, Qt::RightButton, {}, QPoint(5, 20));
  QMouseEvent move(QEvent::MouseMove, QPointF(7, 30), QPointF(7, 30), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&indicator, &move);
  ASSERT_EQ(down.count(), 1);
  EXPECT_EQ(down[0][0].value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(down[0][1].toPoint(), QPoint(5, 20));
  ASSERT_EQ(up.count(), 1);
  EXPECT_EQ(up[0][0].value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(up[0][1].toPoint(), QPoint(5, 20));
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved[0][0].toPoint(), QPoint(7, 30));
}

}  // namespace
