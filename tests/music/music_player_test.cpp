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
#include "music/PlayerCore.h"

namespace {

// Checks the player's signals, its fresh start and its position estimate. Each test makes its own
// TMusicPlayer, and free functions such as PlayToggle and AddEntry act on it without being handed
// it. No event loop runs here, so the counters show that StateChanged reaches its watchers before
// the toggle returns.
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
  // The watcher is the connection's context object, so destroying it ends that connection alone.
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
    // Leaves an edit that could be undone, which UndoListEdit at the end must not find in the new
    // player.
    ASSERT_TRUE(MoveEntry(0, 1));
    Core(used).PlayIndex = 1;
    Core(used).MusicSources = QStringLiteral("/music");
    Core(used).ListIdle = false;
    Core(used).PlayOn = false;
    Core(used).PlayerMode = PlaybackMode::Playing;
    SetCurrentFile(QStringLiteral("/music/b.mp3"), 1);
    // Never taken, so it is still pending when this player goes.
    PostPlayerCommand(kCommandOpen);
  }
  EXPECT_FALSE(TMusicPlayer::Exists());
  TMusicPlayer fresh;
  EXPECT_EQ(MusicCount(), 0);
  EXPECT_EQ(fresh.State().MusicTotalSize, 0);
  EXPECT_EQ(fresh.State().PlayIndex, 0);
  EXPECT_TRUE(fresh.State().MusicSources.isEmpty());
  EXPECT_TRUE(fresh.State().ListIdle);
  EXPECT_TRUE(fresh.State().PlayOn);
  EXPECT_EQ(fresh.State().PlayerMode.load(), PlaybackMode::Stopped);
  EXPECT_TRUE(CurrentFile().isEmpty());
  EXPECT_FALSE(PlayerCommandPending());
  EXPECT_FALSE(UndoListEdit());
}

}  // namespace

TEST(MusicPlayer, TheHeardPositionGoesOnFromTheLastPublishedAtThePlayingSpeed) {
  TMusicPlayer player;
  // The upper limit for the heard position in the cases below.
  Core(player).TrackLength = 10000;
  struct Case {
    int speed;
    int published;
    PlaybackMode mode;
    bool advancing;
    int heard;  // 200 ms later
  };
  // Speed is in thousandths: heard = published + 200 * speed / 1000 while playing and advancing.
  // At 2000 that adds 400, so 9800 would reach 10200 and is held at 10000.
  const Case cases[] = {
      {1000, 3000, PlaybackMode::Playing, true, 3200},
      {2000, 3000, PlaybackMode::Playing, true, 3400},
      {500, 3000, PlaybackMode::Playing, true, 3100},
      {1000, 3000, PlaybackMode::Paused, true, 3000},
      {1000, 3000, PlaybackMode::Stopped, true, 3000},
      {1000, 3000, PlaybackMode::Playing, false, 3000},  // the output has not moved yet
      {2000, 9800, PlaybackMode::Playing, true, 10000},  // never past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // Just before the clock's count wraps, so that each case goes across the wrap.
    HandClock clock(0xffffff9cu);
    Core(player).PlaySpeed = c.speed;
    Core(player).PlayerMode = c.mode;
    // Published under the hand clock, so the time counted from here is exactly what Advance adds.
    Core(player).PublishPosition(c.published, c.advancing);
    EXPECT_EQ(player.State().TrackPosition.load(), c.published);
    EXPECT_EQ(player.HeardPosition(), c.published) << "no time has passed";
    // The clock starts 100 below the 32-bit wrap and ends at 100; the difference must still come
    // out as 200.
    clock.Advance(200);
    EXPECT_EQ(player.HeardPosition(), c.heard);
  }
}
