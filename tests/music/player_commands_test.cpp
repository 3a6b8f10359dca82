// Every command of the player, given through its interface, tells its watchers by its own
// signal at once: nobody has to look at the player's state on a timer to notice it.
#include <QObject>

#include <gtest/gtest.h>

#include <functional>

#include "list_test_support.h"
#include "music/ListEdits.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerCore.h"
#include "music/PlayerState.h"

namespace {

class PlayerCommands : public FreshMusicState {
 protected:
  void SetUp() override {
    FreshMusicState::SetUp();
    for (const char* name : {"c.mp3", "a.mp3", "b.mp3"})
      ASSERT_TRUE(AddEntry(QStringLiteral("/music/") + QString::fromLatin1(name), 0, true, FileFacts{}));
    // An open file, as the playback thread would have published it: seeks are taken.
    Core().PlayerMode = PlaybackMode::Playing;
    RecordSources(QStringLiteral("/music"));
  }
};

// Counts a signal of the player, whatever it carries, for as long as context lives.
using Listen = std::function<void(QObject* context, int* count)>;
template <typename Signal>
Listen Counting(Signal signal) {
  return [signal](QObject* context, int* count) {
    QObject::connect(&Player(), signal, context, [count] { ++*count; });
  };
}

TEST_F(PlayerCommands, EachCommandTellsItsOwnSignal) {
  struct Case {
    const char* name;
    std::function<void()> command;
    Listen signal;
  };
  const Case cases[] = {
      {"music on or off", [] { PlayToggle(); }, Counting(&TMusicPlayer::StateChanged)},
      {"pause", [] { PauseToggle(); }, Counting(&TMusicPlayer::StateChanged)},
      {"random order", [] { RandomToggle(); }, Counting(&TMusicPlayer::StateChanged)},
      {"next", [] { NextTrack(); }, Counting(&TMusicPlayer::StateChanged)},
      {"previous", [] { PreviousTrack(); }, Counting(&TMusicPlayer::StateChanged)},
      {"from the beginning", [] { ToBeginning(); }, Counting(&TMusicPlayer::Seeked)},
      {"seek", [] { SeekTo(1500); }, Counting(&TMusicPlayer::Seeked)},
      {"speed", [] { SetPlaySpeed(1500); }, Counting(&TMusicPlayer::SpeedChanged)},
      {"move", [] { MoveEntry(0, 2); }, Counting(&TMusicPlayer::ListEdited)},
      {"sort", [] { SortMusicList(kSortName, kSortUp); }, Counting(&TMusicPlayer::ListEdited)},
      {"rename", [] { EditEntryTitle(1, QStringLiteral("Другое")); }, Counting(&TMusicPlayer::ListEdited)},
      {"delete", [] { DeleteEntry(0); }, Counting(&TMusicPlayer::ListEdited)},
      {"undo", [] { UndoListEdit(); }, Counting(&TMusicPlayer::ListEdited)},
      {"clear the history", [] { ClearMusicHistory(); }, Counting(&TMusicPlayer::HistoryUpdated)},
      {"show the list", [] { ShowList(); }, Counting(&TMusicPlayer::ListWindowWanted)},
      {"saved as a list", [] { Player().ListSavedAs(QStringLiteral("/lists/mix.m3u")); },
       Counting(&TMusicPlayer::SourcesRenamed)},
      {"the start's state", [] { Player().RestoreStartState(true, false, false, 1000); },
       Counting(&TMusicPlayer::StateChanged)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QObject context;
    int told = 0;
    c.signal(&context, &told);
    c.command();
    EXPECT_EQ(told, 1);
  }
}

}  // namespace
