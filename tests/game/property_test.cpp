// Thousands of random inputs with every option on, including input that arrives while an
// animation pauses: the well, the figure and the counters must stay consistent throughout.

#include <gtest/gtest.h>

#include <random>

#include "doubles/GameDoubles.h"

namespace plitkon {
namespace {

using testing::GameRig;

// The values taken before and after each step. The play checks their differences, so any counter
// it compares that way has to be read here.
struct Snapshot {
  int cells = 0, score = 0, lines = 0, level = 0, bombs = 0, newGames = 0;
};

Snapshot Take(GameRig& rig) {
  Snapshot s;
  const Well& w = rig.game.State().well;
  for (int x = 1; x <= w.Width(); ++x)
    for (int y = 1; y <= w.LastRow(); ++y) s.cells += w.Cell(x, y) != 0;
  s.score = rig.S().score;
  s.lines = rig.S().lines;
  s.level = rig.S().level;
  s.bombs = rig.S().bombs;
  // Each new game plays the Begin sound, so a higher count shows that a step reset the counters.
  // This works only while that sound is switched on.
  s.newGames = rig.sounds.Count(GameSound::Begin);
  return s;
}

void Act(GameRig& rig, std::mt19937& pick, bool fromPause) {
  static const GameKey keys[] = {GameKey::Space, GameKey::Left, GameKey::Right, GameKey::Up,
                                 GameKey::Down, GameKey::P, GameKey::Other, GameKey::F2};
  // Inside a pause only cases 0 to 12 are drawn, which leaves out the falling tick. Otherwise 13
  // to 16 all mean a falling tick, 4 draws in 17, so the game keeps moving.
  switch (std::uniform_int_distribution<int>(0, fromPause ? 12 : 16)(pick)) {
    case 0: case 1: case 2: case 3:
      rig.game.KeyDown(keys[pick() % 8], pick() % 4 == 0);
      break;
    case 4: rig.game.KeyUp(keys[pick() % 8]); break;
    case 5: rig.game.ShiftTick(); break;
    case 6: rig.game.SphereTick(); break;
    case 7: rig.game.ShiftButtonDown(pick() % 2 ? 1 : -1); break;
    case 8: rig.game.RotateButton(); break;
    case 9: rig.game.DropButton(); break;
    case 10: rig.game.Deactivated(); break;
    case 11: rig.game.Activated(); break;
    case 12: rig.game.PauseCommand(); break;
    default: rig.game.FallingTick(); break;
  }
  // An ended game is replaced at once, after its waiting table has been shown, so no steps are
  // wasted on it. Within a pause this is left out, because the interrupted step has still to
  // finish.
  if (!rig.S().running && !fromPause) {
    if (rig.timers.TimerActive(GameTimer::End)) rig.game.EndTick();
    rig.game.NewGame();
  }
}

// Random play alone seldom completes a row: now and then fill the lowest open row of the
// well but for one hole, away from the figure and the sphere.
void FillAlmost(GameRig& rig, std::mt19937& pick) {
  const GameState& s = rig.game.State();
  const Well& w = s.well;
  // Stops at FirstRow + 8, so the eight top visible rows are never filled and new figures keep
  // room to fall.
  for (int y = w.LastRow(); y >= FirstRow + 8; --y) {
    // A row that holds the sphere or part of the figure is skipped, since filling it would put
    // settled cells on top of them.
    bool full = true, blocked = s.sphereY == y;
    for (int x = 1; x <= w.Width(); ++x) {
      full = full && !w.Empty(x, y);
      blocked = blocked || s.figure.Covers(x, y);
    }
    if (full || blocked) continue;
    const int hole = 1 + static_cast<int>(pick() % w.Width());
    for (int x = 1; x <= w.Width(); ++x)
      if (x != hole && w.Empty(x, y)) rig.W().SetCell(x, y, 1 + pick() % ColourCount);
    return;
  }
}

TEST(Property, RandomPlayKeepsTheWellTheFigureAndTheCountersConsistent) {
  int levelUps = 0;
  for (unsigned seed : {1u, 2u, 3u}) {
    for (auto [width, height] : {std::pair{10, 20}, std::pair{20, 40}, std::pair{13, 27}}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << width << "x" << height);
      GameRig rig(width, height, true, true);
      SoundOptions& all = rig.game.Sounds();
      // The checks count the Begin, Vanish and Thunder sounds, so these have to be on.
      all = {true, true, true, true, true, true, true};
      // The game's own random numbers and the test's choices both start from the seed, so a
      // failing run can be repeated.
      rig.random.engine.seed(seed);
      std::mt19937 pick(seed);
      rig.timers.onPause = [&] {
        // About one pause in three gets an action, so animations run both with and without
        // interference.
        if (pick() % 3 == 0) Act(rig, pick, true);
      };
      rig.game.NewGame();

      for (int step = 0; step < 4000; ++step) {
        // The filling comes before the first snapshot. After it, the added cells would be counted
        // as settled by the step.
        if (pick() % 25 == 0) FillAlmost(rig, pick);
        const Snapshot before = Take(rig);
        Act(rig, pick, false);
        const Snapshot after = Take(rig);
        ASSERT_FALSE(rig.game.Busy());
        const GameState& s = rig.game.State();
        const Well& w = s.well;

        for (int i = 0; i < CellsPerFigure; ++i) {
          if (!s.figure.InUse(i)) continue;
          ASSERT_GE(s.figure.x[i], 1);
          ASSERT_LE(s.figure.x[i], w.Width());
          // A bomb may go below the floor, because one that meets nothing falls out of the well.
          // Other figures stop at the last row.
          ASSERT_LE(s.figure.y[i], w.LastRow() + (s.IsBomb() ? HiddenRows : 0));
        }
        for (int x = 1; x <= w.Width(); ++x) {
          for (int y = 1; y <= w.LastRow(); ++y) {
            ASSERT_LE(w.Cell(x, y), ColourCount) << "no animation stage left behind";
            if (y < FirstRow) {
            ASSERT_EQ(w.Cell(x, y), 0) << "nothing settles in hidden rows";
          }
          }
        }
        ASSERT_GE(s.life, 0);
        ASSERT_LE(s.life, FullLife);
        ASSERT_GE(s.bombs, 0);
        ASSERT_TRUE(w.Empty(s.sphereX, s.sphereY) || !s.running);
        ASSERT_EQ(rig.view.score, s.score);
        ASSERT_EQ(rig.view.lines, s.lines);
        ASSERT_EQ(rig.view.level, s.level);

        if (after.newGames != before.newGames) continue;  // counters were reset
        const int rows = after.lines - before.lines;
        ASSERT_GE(rows, 0);
        ASSERT_EQ(s.level, std::min(TopLevel, 1 + s.lines / 10));
        // With 37 lines the level is 4 and 7 rows count towards the next. The last level begins at
        // 110 lines, where the count goes on but stays at 9: 114 lines give 4, and 125 give 9.
        ASSERT_EQ(s.levelRows, s.level < TopLevel ? s.lines % 10 : std::min(9, s.lines - 110));
        if (after.level != before.level) {
          ++levelUps;
          continue;  // the tenth-of-the-score bonus; its rounding is tested on its own
        }
        // Settled cells score one each, rows 2 * W * k, blasted cells cost two: both
        // counts follow from the change of the cell count and of the score.
        const int rowPoints = w.Width() * rows * (rows + 1);
        // The cell count changes by settled - blasted - W * rows, and the score by settled +
        // rowPoints - 2 * blasted; subtracting them leaves blasted. Four cells that complete one
        // row of ten change the cells by -6 and the score by 24: -6 + 10 + 20 - 24 = 0 blasted,
        // and -6 + 10 + 0 = 4 settled.
        const int blasted =
            (after.cells - before.cells) + w.Width() * rows + rowPoints - (after.score - before.score);
        const int settled = after.cells - before.cells + w.Width() * rows + blasted;
        ASSERT_GE(blasted, 0);
        if (before.bombs == 0) {
          ASSERT_EQ(blasted, 0);
        }
        ASSERT_GE(settled, 0);
        // One step locks at most one figure, so no more cells than one figure has can settle.
        ASSERT_LE(settled, CellsPerFigure);
      }
      // Without these lower limits the checks above could pass on play that never removed a row or
      // used a bomb.
      EXPECT_GT(rig.sounds.Count(GameSound::Vanish), 20) << "the play removed rows";
      EXPECT_GT(rig.sounds.Count(GameSound::Thunder), 5) << "and blasted with bombs";
    }
  }
  EXPECT_GT(levelUps, 0) << "some games went past ten rows";
}

}  // namespace
}  // namespace plitkon
