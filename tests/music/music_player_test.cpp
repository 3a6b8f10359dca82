// The player as the owner of the music's state: any number of watchers follow it with their own
// lifetime, and nothing of one player outlives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "music/ListEdits.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "hand_clock.h"

namespace {

TEST(MusicPlayer, EveryWatcherHearsItAndOneThatGoesLeavesTheOthers) {
  TMusicPlayer player;
  int first = 0, second = 0;
  auto going = std::make_unique<QObject>();
  QObject staying;
  QObject::connect(&player, &TMusicPlayer::StateChanged, going.get(), [&] { ++first; });
  QObject::connect(&player, &TMusicPlayer::StateChanged, &staying, [&] { ++second; });
  PlayToggle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  going.reset();
  PauseToggle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(MusicPlayer, ANewPlayerStartsFreshWhateverTheLastOneWasLeftWith) {
  {
    TMusicPlayer used;
    ASSERT_TRUE(AddEntry(QStringLiteral("/music/a.mp3"), 0, true, FileFacts{}));
    ASSERT_TRUE(AddEntry(QStringLiteral("/music/b.mp3"), 0, true, FileFacts{}));
    ASSERT_TRUE(MoveEntry(0, 1));
    used.PlayIndex = 1;
    used.MusicSources = QStringLiteral("/music");
    used.ListIdle = false;
    used.PlayOn = false;
    used.PlayerMode = kModePlaying;
    SetCurrentFile(QStringLiteral("/music/b.mp3"), 1);
    PostPlayerCommand(kCommandOpen);
    SetPlayerControlHooks({.showMessage = [](const QString&) {}});
  }
  EXPECT_FALSE(TMusicPlayer::Exists());
  TMusicPlayer fresh;
  EXPECT_EQ(MusicCount(), 0);
  EXPECT_EQ(fresh.MusicTotalSize, 0);
  EXPECT_EQ(fresh.PlayIndex, 0);
  EXPECT_TRUE(fresh.MusicSources.isEmpty());
  EXPECT_TRUE(fresh.ListIdle);
  EXPECT_TRUE(fresh.PlayOn);
  EXPECT_EQ(fresh.PlayerMode.load(), kModeStopped);
  EXPECT_TRUE(CurrentFile().isEmpty());
  EXPECT_FALSE(PlayerCommandPending());
  EXPECT_FALSE(fresh.ControlHooks.showMessage);
  EXPECT_FALSE(UndoListEdit());
}

}  // namespace

TEST(MusicPlayer, TheHeardPositionGoesOnFromTheLastPublishedAtThePlayingSpeed) {
  TMusicPlayer player;
  player.TrackLength = 10000;
  struct Case {
    int speed;
    int published;
    int mode;
    bool advancing;
    int heard;  // 200 ms later
  };
  const Case cases[] = {
      {1000, 3000, kModePlaying, true, 3200},
      {2000, 3000, kModePlaying, true, 3400},
      {500, 3000, kModePlaying, true, 3100},
      {1000, 3000, kModePaused, true, 3000},
      {1000, 3000, kModeStopped, true, 3000},
      {1000, 3000, kModePlaying, false, 3000},  // the output has not moved yet
      {2000, 9800, kModePlaying, true, 10000},  // never past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // Just before the clock's count wraps, so that each case goes across the wrap.
    HandClock clock(0xffffff9cu);
    player.PlaySpeed = c.speed;
    player.PlayerMode = c.mode;
    player.PublishPosition(c.published, c.advancing);
    EXPECT_EQ(player.TrackPosition.load(), c.published);
    EXPECT_EQ(player.HeardPosition(), c.published) << "no time has passed";
    clock.Advance(200);
    EXPECT_EQ(player.HeardPosition(), c.heard);
  }
}
