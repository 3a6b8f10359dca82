// The sphere of the difficulty mode: crushing, escaping, losing lives, rolling and climbing.

#include <gtest/gtest.h>

#include "doubles/GameDoubles.h"

namespace plitkon {
namespace {

using testing::GameRig;

struct SphereRig : GameRig {
  SphereRig() : GameRig(10, 20, true, false) { game.NewGame(); }
  void PutSphere(int x, int y) {
    S().sphereX = x;
    S().sphereY = y;
  }
  // A roof over the sphere at (x, last): settled cells above it and on both sides, so the
  // only way out leads down first (which the test never tries).
  void Roof(int x) {
    const int last = W().LastRow();
    for (int c = 1; c <= W().Width(); ++c) W().SetCell(c, last - 1, 3);
    W().SetCell(x - 1, last, 3);
    W().SetCell(x + 1, last, 3);
  }
};

TEST(Sphere, AFigureDroppedOnTheSphereEndsTheGameAndStillSettles) {
  SphereRig rig;
  const int last = rig.W().LastRow();
  rig.PutSphere(5, last);
  rig.Place(8, 4);  // a single cell straight above the sphere
  rig.game.DropFigure();
  EXPECT_TRUE(rig.S().gameOver);
  EXPECT_FALSE(rig.S().running);
  EXPECT_EQ(rig.W().Cell(5, last), 4) << "the crushing step counts as failed: the figure locks";
  EXPECT_EQ(rig.S().score, 1);
  EXPECT_EQ(rig.sounds.Count(GameSound::Death), 1);
  EXPECT_EQ(rig.sounds.Count(GameSound::Move), 0) << "no settling sound after the end";
}

TEST(Sphere, ABombDroppedOnTheSphereEndsTheGameToo) {
  SphereRig rig;
  rig.PutSphere(5, rig.W().LastRow());
  rig.S().bombs = 1;
  rig.Place(8);
  rig.game.DropFigure();
  EXPECT_TRUE(rig.S().gameOver);
}

TEST(Sphere, AnOpenShaftIsAWayOutAndARoofTrapsTheSphere) {
  SphereRig rig;
  const int last = rig.W().LastRow();
  rig.PutSphere(5, last);
  for (int y = FirstRow + 1; y <= last; ++y) {  // walls on both sides all the way up
    rig.W().SetCell(4, y, 1);
    rig.W().SetCell(6, y, 1);
  }
  EXPECT_TRUE(rig.game.EscapeTest());
  EXPECT_FALSE(rig.S().sphereTrapped);

  SphereRig roofed;
  roofed.PutSphere(5, roofed.W().LastRow());
  roofed.Roof(5);
  EXPECT_FALSE(roofed.game.EscapeTest());
  EXPECT_TRUE(roofed.S().sphereTrapped);
  EXPECT_EQ(roofed.S().sphereX, 5) << "the test does not move the sphere";
}

TEST(Sphere, TheEscapeTestTreatsTheFallingFigureAsFree) {
  SphereRig rig;
  rig.PutSphere(5, rig.W().LastRow());
  rig.Place(3);
  for (int i = 0; i < CellsPerFigure; ++i)
    if (rig.S().figure.InUse(i)) rig.S().figure.y[i] += 10;  // right above the sphere
  EXPECT_TRUE(rig.game.EscapeTest());
}

TEST(Sphere, WhileTrappedEveryNewFigureCostsALifeAndTheTenthEndsTheGame) {
  SphereRig rig;
  rig.PutSphere(5, rig.W().LastRow());
  rig.Roof(5);
  rig.game.EscapeTest();
  for (int figure = 1; figure <= FullLife; ++figure) {
    ASSERT_FALSE(rig.S().gameOver) << "before figure " << figure;
    rig.game.NextFigure();
    EXPECT_EQ(rig.S().life, FullLife - figure);
    EXPECT_EQ(rig.view.life, figure == FullLife ? 0 : FullLife - figure);
  }
  EXPECT_TRUE(rig.S().gameOver);
  EXPECT_EQ(rig.sounds.Count(GameSound::Alarm), FullLife);

  SphereRig freed;
  freed.PutSphere(5, freed.W().LastRow());
  freed.Roof(5);
  freed.game.EscapeTest();
  freed.game.NextFigure();
  freed.game.NextFigure();
  EXPECT_EQ(freed.S().life, FullLife - 2);
  freed.W().SetCell(5, freed.W().LastRow() - 1, 0);  // a hole in the roof
  freed.game.EscapeTest();
  EXPECT_EQ(freed.S().life, FullLife);
  EXPECT_EQ(freed.view.life, FullLife);
}

TEST(Sphere, TheSphereSinksWithTheRowsAboveARemovedRow) {
  SphereRig rig;
  const int last = rig.W().LastRow();
  rig.FillRow(last);           // full: removed
  rig.FillRow(last - 1, {5});  // the sphere sits in this row's hole
  rig.PutSphere(5, last - 1);
  rig.S().figure.y.fill(0);
  rig.game.RemoveFullRows();
  EXPECT_EQ(rig.S().sphereY, last);
  EXPECT_EQ(rig.W().Cell(5, last), 0);
  EXPECT_EQ(rig.W().Cell(4, last), 1);
}

TEST(Sphere, ItRollsFallsIntoHolesAndClimbsStepsOfTwoButNotThree) {
  // {height of a step over columns 7..10, whether the sphere gets onto it}
  const struct { int step; bool climbs; } cases[] = {{1, true}, {2, true}, {3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "step of " << c.step);
    SphereRig rig;
    const int last = rig.W().LastRow();
    rig.S().figure.y.fill(0);
    for (int y = last - c.step + 1; y <= last; ++y)
      for (int x = 7; x <= 10; ++x) rig.W().SetCell(x, y, 2);
    rig.PutSphere(3, last);
    bool onStep = false;
    for (int tick = 0; tick < 30; ++tick) {
      rig.game.SphereMove();
      onStep = onStep || rig.S().sphereX >= 7;
      ASSERT_TRUE(rig.W().Empty(rig.S().sphereX, rig.S().sphereY)) << "never inside a cell";
    }
    EXPECT_EQ(onStep, c.climbs);
  }
}

}  // namespace
}  // namespace plitkon
