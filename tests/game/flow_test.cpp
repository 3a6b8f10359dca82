// Starting, pausing and ending games; keys, buttons, ticks and the window's activation.

#include <gtest/gtest.h>

#include "doubles/GameDoubles.h"

namespace plitkon {
namespace {

using testing::GameRig;

// The tests read a pause from the falling timer: it is stopped while the game is paused, held or
// over.
bool Falling(GameRig& rig) { return rig.timers.TimerActive(GameTimer::Falling); }
int Interval(GameRig& rig) { return rig.timers.TimerInterval(GameTimer::Falling); }

// The first game is moved away from its starting values, to a score of 77 and the pro level, so
// that the second new game has something to reset.
TEST(Flow, ANewGameStartsAtLevelOneAt840msWithEverythingReset) {
  GameRig rig(10, 20, true, true);
  rig.game.NewGame();
  rig.S().score = 77;
  rig.game.SetLevel(ProLevel);
  EXPECT_EQ(Interval(rig), 60);
  EXPECT_EQ(rig.view.level, ProLevel);
  rig.game.NewGame();
  EXPECT_EQ(rig.S().level, 1);
  EXPECT_EQ(Interval(rig), BaseInterval);
  // Half of the 840 ms falling interval: the sphere's timer ticks twice for each falling step at
  // level 1.
  EXPECT_EQ(rig.timers.TimerInterval(GameTimer::Sphere), 420);
  EXPECT_EQ(rig.view.score, 0);
  EXPECT_EQ(rig.S().life, FullLife);
  EXPECT_EQ(rig.S().sphereX, 6);
  EXPECT_EQ(rig.S().sphereY, rig.W().LastRow());
  EXPECT_TRUE(rig.view.lifeVisible);
  EXPECT_TRUE(Falling(rig));
  EXPECT_TRUE(rig.timers.TimerActive(GameTimer::Sphere));

  rig.game.NewGamePro();
  EXPECT_EQ(rig.S().level, ProLevel);
  EXPECT_EQ(Interval(rig), 60);
}

TEST(Flow, PauseKeysAlwaysLeaveTheGamePausedAndAnyOtherKeyResumes) {
  GameRig rig;
  rig.game.NewGame();
  rig.game.KeyDown(GameKey::P, false);
  EXPECT_FALSE(Falling(rig));
  EXPECT_TRUE(rig.view.pausedCaption);
  rig.game.KeyDown(GameKey::P, false);
  EXPECT_FALSE(Falling(rig)) << "P while paused stays paused";
  // Read before the key press, because that one press both resumes the game and moves the figure a
  // column to the left.
  const int column = rig.S().figure.x[0];
  rig.game.KeyDown(GameKey::Left, false);
  EXPECT_TRUE(Falling(rig));
  EXPECT_FALSE(rig.view.pausedCaption);
  EXPECT_EQ(rig.S().figure.x[0], column - 1);
  EXPECT_TRUE(rig.timers.TimerActive(GameTimer::Shift));
  rig.game.KeyUp(GameKey::Left);
  EXPECT_FALSE(rig.timers.TimerActive(GameTimer::Shift));

  // Unlike the P key, this command continues a paused game when it is given a second time.
  rig.game.PauseCommand();
  EXPECT_FALSE(Falling(rig));
  rig.game.PauseCommand();
  EXPECT_TRUE(Falling(rig)) << "the menu command and the button toggle";
}

TEST(Flow, ReleasingDownRestoresTheLevelsIntervalNot840) {
  GameRig rig;
  rig.game.NewGame();
  // At level 1 the level's own interval is 840 as well, so the test needs another level, here 5
  // with 540 ms, to tell the two apart.
  rig.game.SetLevel(5);
  rig.game.KeyDown(GameKey::Down, false);
  EXPECT_EQ(Interval(rig), LevelStep);
  rig.game.KeyUp(GameKey::Down);
  EXPECT_EQ(Interval(rig), 540);
  rig.game.FastButtonDown();
  EXPECT_EQ(Interval(rig), LevelStep);
  rig.game.FastButtonUp();
  EXPECT_EQ(Interval(rig), 540);
}

TEST(Flow, LosingActivationHoldsTheGameAndShowsThePauseSign) {
  GameRig rig(10, 20, true, false);
  rig.game.NewGame();
  rig.game.Deactivated();
  EXPECT_FALSE(Falling(rig));
  EXPECT_FALSE(rig.timers.TimerActive(GameTimer::Sphere));
  EXPECT_EQ(rig.view.pausePicture, 1);
  // The count is taken while the sign is shown, so the check below proves that activation draws
  // the well exactly once.
  const int draws = rig.view.drawWell;
  rig.game.Activated();
  EXPECT_TRUE(Falling(rig));
  EXPECT_TRUE(rig.timers.TimerActive(GameTimer::Sphere));
  EXPECT_EQ(rig.view.drawWell, draws + 1) << "the redraw removes the sign";

  // The user's pause comes first, so the deactivation finds a game with its timers already
  // stopped. It must neither add a second sign nor let the activation start the timers again.
  rig.game.PauseCommand();  // paused by the user
  rig.game.Deactivated();
  EXPECT_EQ(rig.view.pausePicture, 1) << "no sign over a game that was paused already";
  rig.game.Activated();
  EXPECT_FALSE(Falling(rig)) << "a game paused by the user stays paused";
}

// A release that went to a dialog or another window is never heard; the held shift and the
// fast fall must not outlive the keyboard, or every later figure slides to the wall.
TEST(Flow, AHeldShiftOrFastFallEndsWhenTheWindowLosesTheKeyboard) {
  // Both ways of losing the keyboard go through the same steps. The lambdas capture nothing, which
  // is what lets them convert to plain function pointers.
  const struct {
    const char* name;
    void (*lose)(Game&);
  } losses[] = {
      {"deactivated", [](Game& g) { g.Deactivated(); }},
      {"keyboard lost, window still active", [](Game& g) { g.HeldKeysLost(); }},
  };
  for (const auto& loss : losses) {
    SCOPED_TRACE(loss.name);
    GameRig rig;
    rig.game.NewGame();
    rig.game.SetLevel(5);
    // Down and Left are both held, and no release is ever sent for either, so only the loss itself
    // can end the fast fall and the shift.
    rig.game.KeyDown(GameKey::Down, false);
    rig.game.KeyDown(GameKey::Left, false);
    ASSERT_TRUE(rig.timers.TimerActive(GameTimer::Shift));
    loss.lose(rig.game);
    EXPECT_FALSE(rig.timers.TimerActive(GameTimer::Shift));
    EXPECT_EQ(Interval(rig), 540) << "the fast fall ends too";
    // The game has to be running again here; otherwise a pause could be the reason why the ticks
    // below move nothing. When only the keyboard was lost, the game never stopped and this call
    // must change nothing.
    rig.game.Activated();
    // A tick already queued when the keyboard went moves nothing and stops the timer.
    const auto cells = rig.Cells();
    // Starting the timer by hand stands for the queued tick: the timer is on although no direction
    // is held any more.
    rig.timers.StartTimer(GameTimer::Shift);
    rig.game.ShiftTick();
    EXPECT_EQ(rig.Cells(), cells);
    EXPECT_FALSE(rig.timers.TimerActive(GameTimer::Shift));
    // The drop brings a new figure, and its cells are read afterwards, so the last tick is tested
    // on a figure that no key has touched.
    rig.game.DropFigure();
    const auto next = rig.Cells();
    rig.game.ShiftTick();
    EXPECT_EQ(rig.Cells(), next) << "the next figure stays put";
  }
}

TEST(Flow, TheShiftButtonAndKeyStopOnTheirRelease) {
  GameRig rig;
  rig.game.NewGame();
  rig.game.ShiftButtonDown(1);
  // Taken after the press, so a step made by the press itself is already included and only the
  // tick after the release is tested.
  const auto cells = rig.Cells();
  rig.game.ShiftButtonUp();
  rig.game.ShiftTick();
  EXPECT_EQ(rig.Cells(), cells);
  rig.game.KeyDown(GameKey::Right, false);
  rig.game.KeyUp(GameKey::Right);
  const auto after = rig.Cells();
  rig.game.ShiftTick();
  EXPECT_EQ(rig.Cells(), after);
}

TEST(Flow, MinimisedInOwnWindowModeNothingFalls) {
  GameRig rig;
  rig.game.NewGame();
  const auto before = rig.Cells();
  // Only the view's flag changes and no timer is stopped. The tick is ignored while the flag is
  // set, and the next one works as soon as it is cleared. The single Tick sound shows that the
  // ignored tick was silent too.
  rig.view.held = true;
  rig.game.FallingTick();
  EXPECT_EQ(rig.Cells(), before);
  rig.view.held = false;
  rig.game.FallingTick();
  EXPECT_NE(rig.Cells(), before);
  EXPECT_EQ(rig.sounds.Count(GameSound::Tick), 1);
}

TEST(Flow, TheTableOpensOnceOneSecondAfterTheEnd) {
  GameRig rig;
  // The end sound is counted below, so its switch is turned on before the game starts.
  rig.game.Sounds().end = true;
  rig.game.NewGame();
  rig.game.EndGame();
  EXPECT_TRUE(rig.timers.TimerActive(GameTimer::End));
  EXPECT_FALSE(rig.game.TimersWereOn());
  rig.game.EndTick();
  EXPECT_FALSE(rig.timers.TimerActive(GameTimer::End));
  // The view notes one entry for each opening of the table: true when the end of a game opens it,
  // false when it is opened with F3.
  EXPECT_EQ(rig.view.highScores, std::vector<bool>{true});
  EXPECT_EQ(rig.sounds.Count(GameSound::End), 1);

  // Ended: moves and the pause do nothing until a new game.
  const auto cells = rig.Cells();
  rig.game.KeyDown(GameKey::Left, false);
  rig.game.DropButton();
  rig.game.PauseCommand();
  EXPECT_EQ(rig.Cells(), cells);
  EXPECT_FALSE(Falling(rig));
}

TEST(Flow, WithoutAMenuTheFunctionKeysComeToTheGame) {
  GameRig rig;
  rig.game.NewGame();
  // The second argument says whether the window is without a menu. With false the game leaves
  // these keys alone, so the same two keys are sent twice and only the second pair may act.
  rig.game.KeyDown(GameKey::F3, false);
  rig.game.KeyDown(GameKey::F5, false);
  EXPECT_TRUE(rig.view.highScores.empty());
  EXPECT_EQ(rig.view.playlistToggles, 0);
  rig.game.KeyDown(GameKey::F3, true);
  rig.game.KeyDown(GameKey::F5, true);
  EXPECT_EQ(rig.view.highScores, std::vector<bool>{false});
  EXPECT_EQ(rig.view.playlistToggles, 1);
  rig.game.KeyDown(GameKey::F6, true);
  EXPECT_EQ(rig.S().level, ProLevel);
  // Ending the pro game first shows two things about F1: it starts from an ended game, and it goes
  // back to level 1.
  rig.game.EndGame();
  rig.game.KeyDown(GameKey::F1, true);
  EXPECT_TRUE(rig.S().running) << "F1 starts a game whether one runs or not";
  EXPECT_EQ(rig.S().level, 1);
}

TEST(Flow, F2PausesAndContinuesWithoutAMenu) {
  GameRig rig;
  rig.game.NewGame();
  rig.game.KeyDown(GameKey::F2, true);
  EXPECT_FALSE(Falling(rig));
  EXPECT_TRUE(rig.view.pausedCaption);
  rig.game.KeyDown(GameKey::F2, true);
  EXPECT_TRUE(Falling(rig)) << "the second F2 continues, as the menu's F2 does";
  EXPECT_FALSE(rig.view.pausedCaption);
  rig.game.KeyDown(GameKey::P, true);
  // Most keys continue a paused game, as Left does in an earlier test. F3 must only open the
  // table.
  rig.game.KeyDown(GameKey::F3, true);
  EXPECT_FALSE(Falling(rig)) << "the table's key does not continue a paused game";
}

// A new game within the second between the end and the table: the table still offers the
// result of the game that ended, and only that once.
TEST(Flow, ANewGameDuringTheEndSecondKeepsTheEndedResultForTheTable) {
  GameRig rig;
  rig.game.NewGame();
  rig.S().score = 321;
  rig.game.EndGame();
  EXPECT_EQ(rig.game.EndedScore(), 321);
  // From here the running game's score and the ended result are two separate values, 0 and 321.
  // The table that opens later has to offer the second.
  rig.game.NewGame();
  EXPECT_TRUE(rig.S().running);
  EXPECT_EQ(rig.S().score, 0);
  EXPECT_EQ(rig.game.EndedScore(), 321);
  rig.game.EndTick();
  EXPECT_EQ(rig.view.highScores, std::vector<bool>{true});
  EXPECT_EQ(rig.game.EndedScore(), std::nullopt) << "gone with the table it was offered in";

  // Ended, table shown, then a new game: nothing left to add.
  rig.S().score = 50;
  // This time no new game has begun when the table opens, so the result stays. It is dropped once
  // the table has been shown and a game is running, whichever of the two comes last.
  rig.game.EndGame();
  rig.game.EndTick();
  EXPECT_EQ(rig.game.EndedScore(), 50) << "still addable from the menu while ended";
  rig.game.NewGame();
  EXPECT_EQ(rig.game.EndedScore(), std::nullopt);
}

TEST(Flow, WithoutTheAdditionalSetOnlyTheSevenStandardKindsAppear) {
  GameRig rig;
  rig.game.Options().additionalFigures = false;
  rig.game.NewGame();
  // Figures are drawn without being dropped, so the well stays empty and the game cannot end
  // during the 500 draws. The shown and the next kind are both checked.
  for (int i = 0; i < 500; ++i) {
    rig.game.NextFigure();
    ASSERT_LE(rig.S().figureKind, StandardKinds);
    ASSERT_LE(rig.S().nextKind, StandardKinds);
  }
}

// Window messages handled during a row animation must not act on the half-removed rows.
TEST(Flow, InputDuringARowAnimationIsRefusedOrPutOffUntilItEnds) {
  GameRig rig;
  rig.game.NewGame();
  const int last = rig.W().LastRow();
  // The bottom row lacks only column 5, and the single cell of kind 8 is dropped there, so the
  // drop completes the row and starts the animation.
  rig.FillRow(last, {5});
  rig.Place(8);
  for (int i = 0; i < CellsPerFigure; ++i) rig.S().figure.x[i] = 5;
  // No level is -1, so this value would remain if the pause hook were never called.
  int levelDuringAnimation = -1;
  rig.timers.onPause = [&] {
    rig.timers.onPause = nullptr;
    rig.game.KeyDown(GameKey::Space, false);
    rig.game.DropButton();
    rig.game.FallingTick();
    // The level and the new game are put off and later run in this order. Level 7 is set first,
    // then the new game brings back level 1, no lines and the base interval.
    rig.game.SetLevel(7);
    rig.game.NewGame();
    levelDuringAnimation = rig.S().level;
    EXPECT_TRUE(rig.game.Busy());
  };
  rig.game.DropFigure();
  EXPECT_EQ(levelDuringAnimation, 1) << "put off, not applied during the animation";
  EXPECT_FALSE(rig.game.Busy());
  // The row was removed whole, then the put-off commands ran in order.
  EXPECT_EQ(rig.S().lines, 0) << "the new game came last";
  EXPECT_EQ(rig.S().level, 1);
  for (int x = 1; x <= 10; ++x) EXPECT_EQ(rig.W().Cell(x, last), 0);
  EXPECT_EQ(Interval(rig), BaseInterval);
}

TEST(Flow, DeactivationDuringAnAnimationStillHoldsTheGameAfterIt) {
  GameRig rig;
  rig.game.NewGame();
  rig.FillRow(rig.W().LastRow(), {5});
  rig.Place(8);
  for (int i = 0; i < CellsPerFigure; ++i) rig.S().figure.x[i] = 5;
  rig.timers.onPause = [&] {
    rig.timers.onPause = nullptr;
    rig.game.Deactivated();
  };
  // The deactivation arrives inside this call. The row is still removed and counted, but the
  // falling timer must stay off at the end, and the game must remember that it was running so that
  // Activated can start it.
  rig.game.DropFigure();
  EXPECT_EQ(rig.S().lines, 1);
  EXPECT_FALSE(Falling(rig)) << "the animation's restart must not outlive the deactivation";
  EXPECT_TRUE(rig.game.TimersWereOn());
  rig.game.Activated();
  EXPECT_TRUE(Falling(rig));
}

}  // namespace
}  // namespace plitkon
