// The well's figures: where each kind appears, how it is centred, and how it turns.

#include <gtest/gtest.h>

#include "doubles/GameDoubles.h"

namespace plitkon {
namespace {

using testing::GameRig;
using Cells = std::vector<std::pair<int, int>>;

// Each row is compared with the figure's cells as a whole vector, so the pairs must be sorted by x
// and then by y. Rows are counted downwards: a greater y is lower in the well.
struct TurnCase {
  int kind;
  // The test only tells 1 and 2 from 4. With 1 or 2 the second turn must give the start back; with
  // 4 it must not. What sets 1 apart from 2 is that its turned cells equal its start cells.
  int orientations;  // distinct shapes under repeated turns
  Cells start;       // sorted start cells in a 10-wide well
  // With the box's left, top and bottom taken before the turn, a cell (x, y) goes to (left + y -
  // top, bottom - (x - left)). For kind 4 these are 5, 3 and 5, so (5,3) goes to (5,5), (5,5) to
  // (7,5) and (6,3) to (5,4).
  Cells turned;      // sorted cells after one turn from the start, before any fall step
};

// Worked out by hand from the rule: a quarter turn anticlockwise that keeps the bottom-left
// corner of the bounding box.
const TurnCase kTurns[] = {
    {1, 1, {{5,4}, {5,5}, {6,4}, {6,5}}, {{5,4}, {5,5}, {6,4}, {6,5}}},
    {2, 4, {{4,5}, {5,4}, {5,5}, {6,5}}, {{4,4}, {5,3}, {5,4}, {5,5}}},
    {3, 2, {{5,2}, {5,3}, {5,4}, {5,5}}, {{5,5}, {6,5}, {7,5}, {8,5}}},
    {4, 4, {{5,3}, {5,4}, {5,5}, {6,3}}, {{5,4}, {5,5}, {6,5}, {7,5}}},
    {5, 4, {{5,3}, {6,3}, {6,4}, {6,5}}, {{5,4}, {5,5}, {6,4}, {7,4}}},
    {6, 2, {{4,4}, {5,4}, {5,5}, {6,5}}, {{4,4}, {4,5}, {5,3}, {5,4}}},
    {7, 2, {{4,5}, {5,4}, {5,5}, {6,4}}, {{4,3}, {4,4}, {5,4}, {5,5}}},
    {8, 1, {{5,5}}, {{5,5}}},
    {9, 2, {{5,4}, {5,5}}, {{5,5}, {6,5}}},
    {10, 2, {{5,3}, {5,4}, {5,5}}, {{5,5}, {6,5}, {7,5}}},
    {11, 4, {{5,4}, {5,5}, {6,5}}, {{5,5}, {6,4}, {6,5}}},
    {12, 1, {{4,4}, {5,3}, {5,4}, {5,5}, {6,4}}, {{4,4}, {5,3}, {5,4}, {5,5}, {6,4}}},
    {13, 2, {{5,1}, {5,2}, {5,3}, {5,4}, {5,5}}, {{5,5}, {6,5}, {7,5}, {8,5}, {9,5}}},
    {14, 4, {{5,2}, {5,3}, {5,4}, {5,5}, {6,2}}, {{5,4}, {5,5}, {6,5}, {7,5}, {8,5}}},
    {15, 4, {{5,2}, {6,2}, {6,3}, {6,4}, {6,5}}, {{5,4}, {5,5}, {6,4}, {7,4}, {8,4}}},
    {16, 2, {{4,5}, {5,3}, {5,4}, {5,5}, {6,3}}, {{4,3}, {4,4}, {5,4}, {6,4}, {6,5}}},
    {17, 2, {{4,3}, {5,3}, {5,4}, {5,5}, {6,5}}, {{4,4}, {4,5}, {5,4}, {6,3}, {6,4}}},
    {18, 4, {{4,4}, {5,4}, {5,5}, {6,4}, {6,5}}, {{4,3}, {4,4}, {4,5}, {5,3}, {5,4}}},
    {19, 4, {{4,4}, {4,5}, {5,4}, {5,5}, {6,4}}, {{4,3}, {4,4}, {4,5}, {5,4}, {5,5}}},
    {20, 4, {{4,4}, {4,5}, {5,5}, {6,4}, {6,5}}, {{4,3}, {4,5}, {5,3}, {5,4}, {5,5}}},
    {21, 4, {{5,2}, {5,3}, {5,4}, {5,5}, {6,3}}, {{5,5}, {6,4}, {6,5}, {7,5}, {8,5}}},
    {22, 4, {{5,3}, {6,2}, {6,3}, {6,4}, {6,5}}, {{5,4}, {6,4}, {6,5}, {7,4}, {8,4}}},
    {23, 4, {{4,3}, {4,4}, {4,5}, {5,5}, {6,5}}, {{4,5}, {5,5}, {6,3}, {6,4}, {6,5}}},
    {24, 4, {{4,4}, {5,3}, {5,4}, {5,5}, {6,3}}, {{4,3}, {4,4}, {5,4}, {5,5}, {6,4}}},
    {25, 4, {{4,3}, {5,3}, {5,4}, {5,5}, {6,4}}, {{4,4}, {4,5}, {5,3}, {5,4}, {6,4}}},
};

TEST(Figures, EveryKindSpawnsItsCellsAndTurnsAroundItsBottomLeftCorner) {
  for (const TurnCase& c : kTurns) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    GameRig rig;
    rig.Place(c.kind);
    EXPECT_EQ(rig.Cells(), c.start);
    // The lowest cell has the greatest y, so the search starts at 0 and takes the maximum. The
    // cells come from the table, which the line before has matched with the figure.
    int lowest = 0;
    for (auto [x, y] : c.start) lowest = std::max(lowest, y);
    EXPECT_EQ(lowest, 5) << "every kind's lowest cell is in the last hidden row";

    rig.game.RotateFigure();
    EXPECT_EQ(rig.Cells(), c.turned);
    rig.game.RotateFigure();
    // A half turn maps a straight line or an S shape onto itself, and the kept corner puts it back
    // in the same place. Kind 3 goes from column 5 to row 5 and back.
    if (c.orientations <= 2) EXPECT_EQ(rig.Cells(), c.start);
    else EXPECT_NE(rig.Cells(), c.start);
    rig.game.RotateFigure();
    rig.game.RotateFigure();
    EXPECT_EQ(rig.Cells(), c.start) << "four turns restore the start";
  }
}

// The allowed columns run from width / 2 - 1 to width / 2 + 1 in whole numbers: 19 gives 8 to 10
// and 20 gives 9 to 11. They are limits, not exact places; at width 10 the vertical line of kind 3
// fills column 5 alone.
TEST(Figures, StandardFiguresSpawnInTheMiddleColumnsOfEveryWidth) {
  const struct { int width, first, last; } cases[] = {
      {10, 4, 6}, {11, 4, 6}, {14, 6, 8}, {15, 6, 8}, {19, 8, 10}, {20, 9, 11}};
  for (const auto& c : cases) {
    for (int kind = 1; kind <= StandardKinds; ++kind) {
      GameRig rig(c.width);
      rig.Place(kind);
      int lo = 99, hi = 0;
      for (auto [x, y] : rig.Cells()) lo = std::min(lo, x), hi = std::max(hi, x);
      EXPECT_GE(lo, c.first) << "width " << c.width << " kind " << kind;
      EXPECT_LE(hi, c.last) << "width " << c.width << " kind " << kind;
    }
  }
}

TEST(Figures, KindsOutsideTheTableLeaveEverySlotSpareButKeepStaleColumns) {
  Figure f;
  // Kind 13 uses five cells, so there are columns to go stale. Every kind tried below gets a fresh
  // copy of this figure.
  SpawnCells(13, f);
  // The table's kinds run from 1 to 25, so 0 and 26 are its nearest neighbours on either side.
  for (int kind : {0, 26, -1}) {
    Figure g = f;
    SpawnCells(kind, g);
    EXPECT_FALSE(g.AnyInUse());
    EXPECT_EQ(g.x, f.x);
  }
}

TEST(Figures, TheWellReadsEmptyOutsideAndDropsWritesOutside) {
  Well w(10, 20);
  EXPECT_EQ(w.LastRow(), 25);
  // Each write is one step outside: past the right wall, past the left wall and below the floor at
  // row 25.
  w.SetCell(11, 6, 3);
  w.SetCell(0, 6, 3);
  w.SetCell(1, 26, 3);
  // The scan goes one past the largest width and row count on each side, so it covers both the
  // well's own cells, where a stray write would show, and reads beyond them.
  for (int x = 0; x <= MaxWidth + 1; ++x)
    for (int y = 0; y <= MaxRows + 1; ++y) EXPECT_EQ(w.Cell(x, y), 0);
  EXPECT_EQ(Well(5, 99).Width(), 10);
  EXPECT_EQ(Well(25, 5).Height(), 20);
}

TEST(Figures, AVerticalLineInTheLastColumnIsKickedBackInsideOrRefused) {
  GameRig rig;
  rig.Place(3);
  // Moves the line from column 5, rows 2 to 5, to column 10, rows 12 to 15. Turned on its corner
  // it would need columns 10 to 13, so it has to go three columns left to fit.
  for (int i = 0; i < CellsPerFigure; ++i)
    if (rig.S().figure.InUse(i)) rig.S().figure.x[i] = 10, rig.S().figure.y[i] += 10;
  rig.game.RotateFigure();
  EXPECT_EQ(rig.Cells(), (Cells{{7, 15}, {8, 15}, {9, 15}, {10, 15}}));

  GameRig blocked;
  blocked.Place(3);
  for (int i = 0; i < CellsPerFigure; ++i)
    if (blocked.S().figure.InUse(i)) blocked.S().figure.x[i] = 10, blocked.S().figure.y[i] += 10;
  const Cells before = blocked.Cells();
  // This cell lies in the place the kicked line would take, columns 7 to 10 of row 15. The turn
  // must then be given up whole, with no cell moved.
  blocked.W().SetCell(7, 15, 4);
  blocked.game.RotateFigure();
  EXPECT_EQ(blocked.Cells(), before);
}

TEST(Figures, AFigureOnTheBottomRowNeverTurnsButABombDoes) {
  for (bool bomb : {false, true}) {
    GameRig rig;
    rig.Place(4);  // turns into a flat shape that would fit on the floor
    for (int i = 0; i < CellsPerFigure; ++i)
      if (rig.S().figure.InUse(i)) rig.S().figure.y[i] += 20;  // bottom cell on row 25
    // The bomb count is the only difference between the two runs, so it alone decides whether the
    // figure on the floor turns.
    rig.S().bombs = bomb ? 1 : 0;
    const Cells before = rig.Cells();
    rig.game.RotateFigure();
    if (bomb) EXPECT_NE(rig.Cells(), before);
    else EXPECT_EQ(rig.Cells(), before);
    EXPECT_EQ(rig.view.drawWell, 1) << "drawn whether it turned or not";
  }
}

}  // namespace
}  // namespace plitkon
