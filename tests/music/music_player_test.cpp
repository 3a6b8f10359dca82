// The player as the owner of the music's state: any number of watchers follow it with their own
// lifetime, and nothing of one player outlives it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "music/ListEdits.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"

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
  player.PlayerMode = kModePlaying;
  struct Case {
    int speed;
    int published;
    int mode;
    bool advancing;
    int low, high;  // what is heard 200 ms later
  };
  const Case cases[] = {
      {1000, 3000, kModePlaying, true, 3200, 3400},
      {2000, 3000, kModePlaying, true, 3400, 3700},
      {500, 3000, kModePlaying, true, 3100, 3200},
      {1000, 3000, kModePaused, true, 3000, 3000},
      {1000, 3000, kModeStopped, true, 3000, 3000},
      {1000, 3000, kModePlaying, false, 3000, 3000},  // the output has not moved yet
      {2000, 9800, kModePlaying, true, 10000, 10000},  // never past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    player.PlaySpeed = c.speed;
    player.PlayerMode = c.mode;
    player.PublishPosition(c.published, c.advancing);
    EXPECT_EQ(player.TrackPosition.load(), c.published);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int heard = player.HeardPosition();
    EXPECT_GE(heard, c.low);
    EXPECT_LE(heard, c.high);
  }
}
