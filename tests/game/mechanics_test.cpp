// Falling, locking, full rows, score and level, bombs, and the ordinary end of a game.

#include <gtest/gtest.h>

#include "doubles/GameDoubles.h"

namespace plitkon {
namespace {

using testing::GameRig;

// Moves the placed figure straight down by the given number of rows.
void Lower(GameRig& rig, int rows) {
  for (int i = 0; i < CellsPerFigure; ++i)
    if (rig.S().figure.InUse(i)) rig.S().figure.y[i] = static_cast<std::int8_t>(rig.S().figure.y[i] + rows);
}

TEST(Mechanics, RowsRemovedByOneLockScoreTwoWidthTimesTheirOrder) {
  // {width, full rows completed, expected score}: each row k scores 2 * W * k, plus one
  // point per settled cell of the figure (a vertical line of four or five).
  const struct { int width, rows, expected; } cases[] = {
      {10, 1, 4 + 20}, {10, 4, 4 + 200}, {15, 2, 4 + 30 + 60}, {20, 3, 4 + 40 + 80 + 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " wide, " << c.rows << " rows");
    GameRig rig(c.width);
    rig.S().running = true;
    const int last = rig.W().LastRow();
    for (int r = 0; r < 4; ++r) rig.FillRow(last - r, {1});
    rig.Place(3);  // a vertical line of four
    for (int i = 0; i < CellsPerFigure; ++i) rig.S().figure.x[i] = 1;
    Lower(rig, last - 5);
    // Leave rows above the wanted count incomplete by opening another hole.
    for (int r = c.rows; r < 4; ++r) rig.W().SetCell(2, last - r, 0);
    rig.game.LockFigure();
    EXPECT_EQ(rig.S().score, c.expected);
    EXPECT_EQ(rig.S().lines, c.rows);
    EXPECT_EQ(rig.view.lines, c.rows);
    EXPECT_EQ(rig.view.score, c.expected);
    EXPECT_TRUE(rig.timers.TimerActive(GameTimer::Falling)) << "restarted after the rows";
  }
}

TEST(Mechanics, AVanishingRowGoesThroughTwoShrinkingStagesAndTheRowsAboveMoveDown) {
  GameRig rig;
  rig.S().running = true;
  const int last = rig.W().LastRow();
  rig.FillRow(last, {5});
  rig.W().SetCell(3, last - 1, 7);
  std::vector<int> seen;
  rig.timers.onPause = [&] { seen.push_back(rig.W().Cell(1, last)); };
  rig.Place(8);  // one cell
  for (int i = 0; i < CellsPerFigure; ++i) rig.S().figure.x[i] = 5;
  Lower(rig, last - 5);
  rig.game.LockFigure();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], 1 + 15);
  EXPECT_EQ(seen[1], 1 + 30);
  EXPECT_EQ(seen[2], 0);
  EXPECT_EQ(rig.W().Cell(3, last), 7) << "the row above moved down";
  EXPECT_EQ(rig.W().Cell(3, last - 1), 0);
  EXPECT_EQ(rig.sounds.Count(GameSound::Vanish), 1);
  EXPECT_EQ(rig.timers.pausedMs, 3 * LongPause + 2 * ShortPause);
}

TEST(Mechanics, TheTenthRowRaisesTheLevelWithATenthOfTheScoreRoundedHalfToEven) {
  // {score before the row, level, expected score after the level bonus}
  const struct { int before, level, levelRows, expectedScore, expectedLevel; } cases[] = {
      {1245 - 20, 3, 9, 1245 + 124, 4},   // 124.5 goes to 124
      {1255 - 20, 3, 9, 1255 + 126, 4},   // 125.5 goes to 126
      {-45 - 20, 3, 9, -45 - 4, 4},       // -4.5 goes to -4
      {1245 - 20, 3, 8, 1245, 3},         // only the ninth row: no bonus
      {1245 - 20, 12, 9, 1245, 12},       // level 12 is the last one rows reach
      {1245 - 20, 13, 9, 1245, 13},       // and the pro level stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " at level " << c.level);
    GameRig rig;
    rig.S().running = true;
    rig.S().level = c.level;
    rig.S().levelRows = c.levelRows;
    rig.S().score = c.before;
    rig.FillRow(rig.W().LastRow());
    rig.S().figure.y.fill(0);  // nothing to lock, only the row to find
    rig.game.RemoveFullRows();
    EXPECT_EQ(rig.S().score, c.expectedScore);
    EXPECT_EQ(rig.S().level, c.expectedLevel);
    EXPECT_EQ(rig.view.levelRaised, c.expectedLevel != c.level ? 1 : 0);
    EXPECT_EQ(rig.S().levelRows, c.expectedLevel != c.level ? 0 : 9);
  }
}

TEST(Mechanics, AFigureThatCannotFallWhileStillPartlyHiddenEndsTheGame) {
  GameRig rig;
  rig.game.NewGame();
  rig.Place(3);  // rows 2..5
  Lower(rig, 2);  // rows 4..7: half visible, two cells still hidden
  rig.W().SetCell(5, 8, 1);
  EXPECT_FALSE(rig.game.FallStep());
  EXPECT_TRUE(rig.S().gameOver);
  EXPECT_FALSE(rig.S().running);
  EXPECT_TRUE(rig.timers.TimerActive(GameTimer::End));
  EXPECT_FALSE(rig.timers.TimerActive(GameTimer::Falling));
  // The falling timer's handler locks once more: nothing is written, nothing spawned.
  rig.game.LockFigure();
  EXPECT_EQ(rig.W().Cell(5, 7), 0);
  EXPECT_EQ(rig.S().score, 0);

  GameRig visible;
  visible.game.NewGame();
  visible.Place(3);
  Lower(visible, 10);  // rows 12..15, all visible
  visible.W().SetCell(5, 16, 1);
  EXPECT_FALSE(visible.game.FallStep());
  EXPECT_FALSE(visible.S().gameOver);
  EXPECT_TRUE(visible.S().landed);
  visible.game.ShiftFigure(-1);
  EXPECT_EQ(visible.S().figure.x[0], 5) << "a landed figure no longer moves";
}

TEST(Mechanics, ABombThatMeetsNothingFallsOutAndIsUsedUp) {
  GameRig rig(10, 20, false, true);
  rig.game.NewGame();
  rig.S().bombs = 2;
  rig.Place(9);
  rig.game.DropFigure();
  for (int x = 1; x <= 10; ++x)
    for (int y = 1; y <= rig.W().LastRow(); ++y) ASSERT_EQ(rig.W().Cell(x, y), 0);
  EXPECT_EQ(rig.S().bombs, 1);
  EXPECT_EQ(rig.S().score, 0);
  EXPECT_FALSE(rig.S().gameOver);
}

TEST(Mechanics, ABombLineBlastsOneCellPerBombCellFromTheBottomUp) {
  GameRig rig(10, 20, false, true);
  rig.game.NewGame();
  const int last = rig.W().LastRow();
  for (int y = last - 9; y <= last; ++y) rig.W().SetCell(5, y, 2);  // a column of ten
  rig.S().bombs = 1;
  rig.Place(13);  // a vertical line of five
  std::vector<int> topOfColumn;
  rig.timers.onPause = [&] {
    int top = last + 1;
    for (int y = last; y >= 1; --y)
      if (rig.W().Cell(5, y) != 0) top = y;
    topOfColumn.push_back(top);
  };
  rig.game.DropFigure();
  EXPECT_EQ(rig.S().score, -10);
  int remaining = 0;
  for (int y = 1; y <= last; ++y) remaining += rig.W().Cell(5, y) != 0;
  EXPECT_EQ(remaining, 5);
  EXPECT_EQ(rig.sounds.Count(GameSound::Thunder), 5) << "one explosion at a time";
  EXPECT_EQ(rig.S().bombs, 0);
  EXPECT_TRUE(std::is_sorted(topOfColumn.begin(), topOfColumn.end()));
}

TEST(Mechanics, ABombShiftedIntoASettledCellExplodesAtOnce) {
  GameRig rig(10, 20, false, true);
  rig.game.NewGame();
  rig.S().bombs = 1;
  rig.Place(8);
  Lower(rig, 10);  // (5, 15)
  rig.W().SetCell(6, 15, 4);
  rig.game.ShiftFigure(1);
  EXPECT_EQ(rig.W().Cell(6, 15), 0);
  EXPECT_EQ(rig.S().score, -2);
  EXPECT_FALSE(rig.S().figure.AnyInUse()) << "the bomb cell is spent with the cell it met";
  EXPECT_TRUE(rig.S().keysEnabled);
  EXPECT_TRUE(rig.timers.TimerActive(GameTimer::Falling));
}

TEST(Mechanics, TwoRowsWithBombsOnMakeTheNewFigureABombAndShowTheNextAsOne) {
  GameRig rig(10, 20, false, true);
  rig.game.NewGame();
  const int last = rig.W().LastRow();
  rig.FillRow(last, {1});
  rig.FillRow(last - 1, {1});
  rig.Place(9);  // a vertical line of two
  for (int i = 0; i < CellsPerFigure; ++i) rig.S().figure.x[i] = 1;
  const int drawNextBefore = rig.view.drawNext;
  rig.game.DropFigure();
  EXPECT_EQ(rig.S().lines, 2);
  EXPECT_EQ(rig.S().bombs, 2);
  EXPECT_TRUE(rig.S().IsBomb());
  EXPECT_GE(rig.view.drawNext - drawNextBefore, 2) << "next figure and the bomb preview";
}

}  // namespace
}  // namespace plitkon
