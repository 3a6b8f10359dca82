// The player's commands as the windows' items: every window's item carries its command, and
// the check marks of all of them stay in step with the player.
#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include "music/list_test_support.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "music/PlayerCore.h"
#include "music_ui/PlayerActions.h"

namespace {

using plitkon::BindPlayerAction;
using plitkon::PlayerAction;

class PlayerActions : public FreshMusicState {};

TEST_F(PlayerActions, TheItemsOfTwoWindowsKeepOneCheckedStateWithThePlayer) {
  struct Case {
    PlayerAction command;
    bool (*state)();
  };
  const Case cases[] = {
      {PlayerAction::Play, [] { return Player().State().PlayOn; }},
      {PlayerAction::Pause, [] { return Player().State().PauseOn; }},
      {PlayerAction::Random, [] { return Player().State().RandomOn; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.command));
    QWidget gameWindow, listWindow;
    auto* menuItem = new QAction(&gameWindow);
    auto* button = new QAction(&listWindow);
    BindPlayerAction(menuItem, c.command, &gameWindow);
    BindPlayerAction(button, c.command, &listWindow);
    ASSERT_TRUE(menuItem->isCheckable());
    const bool before = c.state();
    EXPECT_EQ(menuItem->isChecked(), before);
    EXPECT_EQ(button->isChecked(), before);

    // A click on one window's item turns the player over, and the other window's item with it.
    menuItem->trigger();
    EXPECT_EQ(c.state(), !before);
    EXPECT_EQ(menuItem->isChecked(), !before);
    EXPECT_EQ(button->isChecked(), !before);

    // The player changed by another way (a key, the bus): both follow.
    button->trigger();
    EXPECT_EQ(c.state(), before);
    EXPECT_EQ(menuItem->isChecked(), before);
    EXPECT_EQ(button->isChecked(), before);
  }
}

TEST_F(PlayerActions, AClosedWindowsItemsFollowNothingAndTheRestStillDo) {
  QWidget listWindow;
  auto* button = new QAction(&listWindow);
  BindPlayerAction(button, PlayerAction::Random, &listWindow);
  {
    QWidget scopeWindow;
    BindPlayerAction(new QAction(&scopeWindow), PlayerAction::Random, &scopeWindow);
  }
  RandomToggle();
  EXPECT_TRUE(button->isChecked());
}

TEST_F(PlayerActions, TheCommandsWithoutAMarkCarryTheirCommandAndStayUnchecked) {
  QWidget window;
  auto* next = new QAction(&window);
  auto* previous = new QAction(&window);
  BindPlayerAction(next, PlayerAction::Next, &window);
  BindPlayerAction(previous, PlayerAction::Previous, &window);
  EXPECT_FALSE(next->isCheckable());
  EXPECT_FALSE(previous->isCheckable());
  // Without a running player the request waits for the tick: it is the request that is seen.
  next->trigger();
  EXPECT_TRUE(Player().State().NextRequested);
  previous->trigger();
  EXPECT_TRUE(Player().State().PreviousRequested);
}

}  // namespace
