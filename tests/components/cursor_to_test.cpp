// The pointer glide: how many moves, where each one lands, when it ends.
#include <QCoreApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "components/JOVCursorTo.h"

namespace {

struct Move {
  QPoint to;
  int tick;  // the step timer's ticks before the one that made it
};

// A window with a button whose centre is the glide's target, and a pointer that exists only
// in the test.
class GlideFixture : public ::testing::Test {
protected:
  void SetUp() override {
    window.setGeometry(100, 100, 300, 200);
    button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(40, 60, 75, 25);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    cursor.SetPointerAccess([this] { return pointer; },
                            [this](const QPoint& to) {
                              pointer = to;
                              moves.push_back({to, ticks});
                            });
    // Counted after the glide has taken each tick: a move made on a tick sees the ticks before.
    if (QTimer* steps = cursor.findChild<QTimer*>())
      QObject::connect(steps, &QTimer::timeout, &window, [this] { ++ticks; });
  }

  // Runs a glide to its end (generous bound) and returns whether it ended.
  bool Glide(int count, const QPoint& from) {
    pointer = from;
    cursor.SetCount(count);
    cursor.SetToControl(button);
    cursor.SetEnabled(true);
    return QTest::qWaitFor([this] { return !cursor.Enabled(); }, 10000);
  }

  // Whether the glide's step timer runs: while it does not, no move comes, however long one
  // waited to see.
  bool StepsComing() const {
    const QTimer* steps = cursor.findChild<QTimer*>();
    EXPECT_NE(steps, nullptr) << "the glide keeps a step timer";
    return steps && steps->isActive();
  }

  QWidget window;
  QPushButton* button = nullptr;
  TJOVCursorTo cursor;
  QPoint pointer;
  std::vector<Move> moves;
  int ticks = 0;
};

TEST_F(GlideFixture, TargetIsTheCentreOfTheControlOnTheScreen) {
  cursor.SetToControl(button);
  EXPECT_EQ(cursor.TargetPoint(), button->mapToGlobal(QPoint(37, 12)));
}

// Count 1 jumps onto the target on the first tick; Count 10 makes ten moves, the last exact,
// one step interval apart.
TEST_F(GlideFixture, MakesCountMovesTheLastOneExactAndFiresOnMouseEnterOnce) {
  for (int count : {1, 10}) {
    SCOPED_TRACE(count);
    moves.clear();
    QSignalSpy arrived(&cursor, &TJOVCursorTo::OnMouseEnter);
    // The glide switches itself off on the tick after the last move, not at it.
    bool enabledAtArrival = false;
    auto arrival = QObject::connect(&cursor, &TJOVCursorTo::OnMouseEnter,
                                    [&] { enabledAtArrival = cursor.Enabled(); });
    const int startTick = ticks;
    ASSERT_TRUE(Glide(count, QPoint(0, 0)));
    ASSERT_EQ(moves.size(), static_cast<size_t>(count));
    EXPECT_EQ(moves.back().to, cursor.TargetPoint());
    EXPECT_EQ(arrived.count(), 1);
    EXPECT_TRUE(enabledAtArrival);
    QObject::disconnect(arrival);
    EXPECT_EQ(cursor.StepsLeft(), 0);
    // Each move waits for a tick of its own, and the ticks are a step interval apart (the
    // clock's, which a busy machine may deliver late and then close together).
    for (size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(moves[i].tick, startTick + int(i)) << i;
    ASSERT_NE(cursor.findChild<QTimer*>(), nullptr);
    EXPECT_EQ(cursor.findChild<QTimer*>()->interval(), TJOVCursorTo::kStepIntervalMs);
    // The approach is steady: every move gets closer to the target.
    const QPoint target = cursor.TargetPoint();
    for (size_t i = 1; i < moves.size(); ++i)
      EXPECT_LT((target - moves[i].to).manhattanLength(),
                (target - moves[i - 1].to).manhattanLength());
  }
}

// Each move covers 1/n of the way left, truncated toward zero on each axis.
TEST_F(GlideFixture, StepsAreTruncatedTowardZero) {
  cursor.SetToControl(button);
  const QPoint target = cursor.TargetPoint();
  ASSERT_TRUE(Glide(3, target + QPoint(-10, 10)));
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].to, target + QPoint(-7, 7));  // 10/3 = 3, not 4
  EXPECT_EQ(moves[1].to, target + QPoint(-4, 4));  // 7/2 = 3
  EXPECT_EQ(moves[2].to, target);
}

TEST_F(GlideFixture, DoesNotStartWithoutATarget) {
  cursor.SetEnabled(true);
  EXPECT_FALSE(cursor.Enabled());
  EXPECT_FALSE(StepsComing()) << "no move can follow";
  EXPECT_TRUE(moves.empty());
}

TEST_F(GlideFixture, ACountOfZeroEndsWithoutMoving) {
  QSignalSpy arrived(&cursor, &TJOVCursorTo::OnMouseEnter);
  ASSERT_TRUE(Glide(0, QPoint(5, 5)));
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(arrived.count(), 0);
}

TEST_F(GlideFixture, SwitchingOffStopsTheGlide) {
  pointer = QPoint(0, 0);
  cursor.SetToControl(button);
  cursor.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([this] { return moves.size() >= 2; }, 10000));
  EXPECT_TRUE(StepsComing());
  cursor.SetEnabled(false);
  EXPECT_FALSE(StepsComing()) << "no move can follow";
  const size_t made = moves.size();
  QCoreApplication::processEvents();
  EXPECT_EQ(moves.size(), made);
}

TEST_F(GlideFixture, ATargetThatGoesAwayEndsTheGlide) {
  pointer = QPoint(0, 0);
  cursor.SetToControl(button);
  cursor.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !moves.empty(); }, 10000));
  delete button;
  button = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([this] { return !cursor.Enabled(); }, 10000));
}

// The real pointer, where the platform lets a program move it.
TEST(CursorTo, MovesTheRealPointer) {
  QWidget window;
  window.setGeometry(50, 50, 200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCursor::setPos(1, 1);
  if (QCursor::pos() != QPoint(1, 1)) GTEST_SKIP() << "this platform does not move the pointer";
  TJOVCursorTo cursor;
  cursor.SetCount(1);
  cursor.SetToControl(&window);
  cursor.SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cursor.Enabled(); }, 10000));
  EXPECT_EQ(QCursor::pos(), window.mapToGlobal(QPoint(100, 50)));
}

}  // namespace
