// The player tick and the menu commands against a stand-in for the playback thread: which entry
// starts, in which order, what is reported, and what the thread is told.
#include "list_test_support.h"
#include "music/FrameUnit.h"
#include "music/MusicEngine.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "music/PlayerCore.h"

#include <QTimer>

#include <functional>
#include <set>

namespace {

using plitkon::ApplyTrackTitle;
using plitkon::Engine;

class PlayerControlTest : public FreshMusicState {
 protected:
  void SetUp() override {
    FreshMusicState::SetUp();
    Core().PlayOn = true;
    QObject::connect(&Player(), &TMusicPlayer::CaptionChanged, &watcher_,
                     [this](const QString& c) { captions_.append(c); });
    QObject::connect(&Player(), &TMusicPlayer::MessageWanted, &watcher_,
                     [this](const QString& m) { messages_.append(m); });
    QObject::connect(&Player(), &TMusicPlayer::DisplayInUse, &watcher_, [this] { ++keepAwake_; });
  }

  // A list of n entries named 1.mp3 .. n.mp3, loaded as a start would load it.
  void LoadEntries(int n) {
    const QString folder = tree_.Folder(QStringLiteral("m"));
    for (int i = 1; i <= n; ++i) tree_.File(QStringLiteral("m/%1.mp3").arg(i));
    Core().MusicSources = folder;
    LoadMusic(QString());
    ClearPlayerCommands();
  }

  // Files 1.mp3 .. n.mp3 in a folder of the test tree; their paths in name order.
  QStringList MakeFolder(const QString& name, int n) {
    QStringList files;
    for (int i = 1; i <= n; ++i) files.append(tree_.File(name + QStringLiteral("/%1.mp3").arg(i)));
    return files;
  }

  // The thread carries out what a load posted (the close), then one tick and the thread again.
  int StepAfterLoad() {
    while (ThreadTakes() != kCommandNone) {
    }
    return Step();
  }

  // The playback thread's side of one tick: the command carried out, the mode it leaves.
  int ThreadTakes(PlaybackMode modeAfterOpen = PlaybackMode::Playing) {
    const int command = TakePlayerCommand();
    if (command == kCommandOpen) Core().PlayerMode = modeAfterOpen;
    if (command == kCommandClose) Core().PlayerMode = PlaybackMode::Stopped;
    if (command == kCommandPause) Core().PlayerMode = PlaybackMode::Paused;
    if (command == kCommandResume) Core().PlayerMode = PlaybackMode::Playing;
    if (command != kCommandNone) PlayerCommandDone();
    return command;
  }

  // One player tick followed by the thread; the index started, or -1 when none was.
  int Step() {
    PlayerTick();
    const QString before = CurrentFile();
    const int command = ThreadTakes();
    if (command != kCommandOpen) return -1;
    EXPECT_EQ(Player().State().PlayingIndex.load(), Player().State().PlayIndex);
    EXPECT_EQ(CurrentFile(), GetEntry(Player().State().PlayIndex)->S2);
    (void)before;
    return Player().State().PlayIndex;
  }

  QObject watcher_;  // the captions are followed while the test lives
  QStringList captions_;
  QStringList messages_;
  int keepAwake_ = 0;
};

TEST_F(PlayerControlTest, SequentialOrderWrapsBothWays) {
  LoadEntries(5);
  EXPECT_EQ(Step(), 0) << "after a load in list order the entry at PlayIndex starts";
  EXPECT_EQ(captions_.last(), u"1. 1");
  for (int expected : {1, 2, 3, 4, 0}) {
    NextTrack();
    EXPECT_EQ(Step(), expected);
  }
  PreviousTrack();
  EXPECT_EQ(Step(), 4) << "previous from the first entry plays the last";
  EXPECT_EQ(captions_.last(), u"5. 5");
}

TEST_F(PlayerControlTest, RandomOrderVisitsEveryEntryOnceBeforeRepeating) {
  Core().RandomOn = true;
  LoadEntries(7);
  std::vector<int> seen;
  for (int i = 0; i < 14; ++i) {
    NextTrack();
    seen.push_back(Step());
  }
  EXPECT_EQ(std::set<int>(seen.begin(), seen.begin() + 7).size(), 7u);
  EXPECT_TRUE(std::equal(seen.begin(), seen.begin() + 7, seen.begin() + 7))
      << "the walk repeats the same permutation";

  // Backwards through the same permutation.
  const int here = Player().State().PlayIndex;
  PreviousTrack();
  Step();
  NextTrack();
  EXPECT_EQ(Step(), here);
}

TEST_F(PlayerControlTest, TheEndOfATrackStartsTheNextAndNothingStartsWhileOneRuns) {
  LoadEntries(3);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(Step(), -1) << "playing: nothing to do";
  Core().PlayerMode = PlaybackMode::Opening;
  EXPECT_EQ(Step(), -1);
  Core().PlayerMode = PlaybackMode::Stopped;  // the file ended
  EXPECT_EQ(Step(), 1);

  // While the thread still carries out a command the tick waits.
  Core().PlayerMode = PlaybackMode::Stopped;
  PostPlayerCommand(kCommandSpeed);
  PlayerTick();
  EXPECT_EQ(LastPostedCommand(), kCommandSpeed);
  TakePlayerCommand();
  PlayerTick();
  EXPECT_EQ(Player().State().PlayIndex, 1) << "the taken command is not done yet";
  PlayerCommandDone();
  EXPECT_EQ(Step(), 2);
}

TEST_F(PlayerControlTest, PauseThenNextStartsTheNextTrackUnpaused) {
  LoadEntries(3);
  Step();
  PauseToggle();
  EXPECT_TRUE(Player().State().PauseOn);
  EXPECT_EQ(ThreadTakes(), kCommandPause);
  NextTrack();
  EXPECT_FALSE(Player().State().PauseOn);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);
}

TEST_F(PlayerControlTest, ToBeginningOnlyWhilePlayingOrPaused) {
  LoadEntries(2);
  for (PlaybackMode mode : {PlaybackMode::Stopped, PlaybackMode::Opening}) {
    Core().PlayerMode = mode;
    ToBeginning();
    EXPECT_FALSE(PlayerCommandPending()) << static_cast<int>(mode);
  }
  for (PlaybackMode mode : {PlaybackMode::Playing, PlaybackMode::Paused}) {
    Core().PlayerMode = mode;
    Core().PauseOn = true;
    Core().SeekPosition = 1234;
    ToBeginning();
    EXPECT_EQ(TakePlayerCommand(), kCommandSeek) << static_cast<int>(mode);
    PlayerCommandDone();
    EXPECT_EQ(Player().State().SeekPosition.load(), 0);
    EXPECT_FALSE(Player().State().PauseOn);
  }
}

TEST_F(PlayerControlTest, MusicOffClosesAndOnRestartsTheSameEntry) {
  LoadEntries(3);
  Step();
  NextTrack();
  EXPECT_EQ(Step(), 1);
  PlayToggle();
  EXPECT_FALSE(Player().State().PlayOn);
  // Off: the open file is closed once something is open. A stand-in engine says so.
  const bool hadEngine = Engine() != nullptr;
  ASSERT_FALSE(hadEngine);
  Core().MidiDeviceId = 3;
  PlayerTick();
  EXPECT_EQ(ThreadTakes(), kCommandClose);
  EXPECT_EQ(captions_.last(), QString()) << "the caption is the bare name again";
  Core().MidiDeviceId = 0;
  PlayToggle();
  EXPECT_EQ(Step(), 1) << "the current entry starts again, not the next";
}

TEST_F(PlayerControlTest, AnUnplayableFileIsReportedOnceAndMusicStaysOff) {
  LoadEntries(3);
  Step();
  // The thread could not open it.
  Core().PlayerMode = PlaybackMode::Stopped;
  Core().OpenFailed = true;
  for (int i = 0; i < 5; ++i) Step();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_.first(), u"Не удалось открыть файл 1.mp3!\nМузыка отключена.");
  EXPECT_FALSE(Player().State().PlayOn);
  EXPECT_FALSE(Player().State().OpenFailed.load());
  EXPECT_EQ(Player().State().PlayIndex, 0) << "the player does not run through the rest of the list";
}

TEST_F(PlayerControlTest, AnEmptyListSwitchesMusicOffWithACaption) {
  PlayerTick();
  EXPECT_FALSE(Player().State().PlayOn);
  EXPECT_EQ(captions_.last(), u"Звуковые файлы не найдены");
  EXPECT_FALSE(PlayerCommandPending());
}

TEST_F(PlayerControlTest, ARequestedEntryStartsUnlessItIsTheOnePlaying) {
  LoadEntries(4);
  Step();
  Core().RequestedIndex = 2;
  Core().IndexRequested = true;
  EXPECT_EQ(Step(), 2);
  EXPECT_EQ(Player().State().OrderPos, 2);
  Core().RequestedIndex = 2;
  Core().IndexRequested = true;
  Core().SuppressAdvance = true;
  EXPECT_EQ(Step(), -1);
  EXPECT_FALSE(Player().State().SuppressAdvance);
}

TEST_F(PlayerControlTest, TheFileTheUserOpensIsTheOneThatPlays) {
  for (const bool random : {false, true}) {
    ResetMusicSources();
    Core().RandomOn = random;
    Core().PlayerMode = PlaybackMode::Stopped;
    const QStringList files = MakeFolder(random ? QStringLiteral("r") : QStringLiteral("s"), 5);
    // Nothing has played yet, so PlayIndex is 0 already: the request must still start it.
    OpenSoundPath(files[0]);
    EXPECT_EQ(StepAfterLoad(), 0) << random;
    EXPECT_EQ(captions_.last(), u"1. 1") << random;
    EXPECT_EQ(Step(), -1) << "it plays on; the tick does not step past it";
    EXPECT_EQ(Player().State().PlayIndex, 0);
    OpenSoundPath(files[3]);
    EXPECT_EQ(StepAfterLoad(), 3) << random;
  }
}

TEST_F(PlayerControlTest, ANewlyOpenedListStartsAtItsFirstEntryAndStepsOnFromThere) {
  const QStringList folder = MakeFolder(QStringLiteral("a"), 5);
  tree_.File(QStringLiteral("b/x.mp3"));
  tree_.File(QStringLiteral("b/y.mp3"));
  tree_.File(QStringLiteral("b/z.mp3"));
  const QString list = tree_.File(QStringLiteral("b/three.m3u"), "x.mp3\ny.mp3\nz.mp3\n");
  OpenSoundPath(folder[2]);
  EXPECT_EQ(StepAfterLoad(), 2);
  OpenSoundPaths({list});
  EXPECT_EQ(StepAfterLoad(), 0) << "not the old track's number";
  EXPECT_EQ(captions_.last(), u"1. x");
  for (int expected : {1, 2, 0}) {
    NextTrack();
    EXPECT_EQ(Step(), expected);
  }

  // In random order the new list starts at an entry of its permutation and walks all of it.
  Core().RandomOn = true;
  OpenSoundPaths({tree_.Path(QStringLiteral("b"))});
  std::set<int> started{StepAfterLoad()};
  EXPECT_EQ(*started.begin(), Player().State().RandomOrder.front());
  for (int i = 0; i < 2; ++i) {
    NextTrack();
    started.insert(Step());
  }
  EXPECT_EQ(started, (std::set<int>{0, 1, 2}));
}

TEST_F(PlayerControlTest, AddingAFolderOrAListKeepsTheTrackThatPlays) {
  const QStringList a = MakeFolder(QStringLiteral("a"), 3);
  MakeFolder(QStringLiteral("b"), 2);
  const QString list = tree_.File(QStringLiteral("c/two.m3u"), "../b/1.mp3\n../b/2.mp3\n");
  const struct {
    int mode;
    QString target;
  } adds[] = {{kAddDirectory, tree_.Path(QStringLiteral("b"))}, {kAddList, list}};
  for (const auto& add : adds) {
    OpenSoundPath(a[1]);
    EXPECT_EQ(StepAfterLoad(), 1);
    Core().OpenMode = add.mode;
    Core().OpenTarget = add.target;
    Core().OpenRequested = true;
    PlayerTick();
    EXPECT_EQ(MusicCount(), 5) << add.mode;
    EXPECT_EQ(ThreadTakes(), kCommandNone) << "nothing closed, nothing restarted";
    EXPECT_EQ(Player().State().PlayIndex, 1);
    EXPECT_EQ(Step(), -1) << "it plays on";
    Core().PlayerMode = PlaybackMode::Stopped;  // it ended: the walk goes on from it
    EXPECT_EQ(Step(), 2) << add.mode;
  }
}

TEST_F(PlayerControlTest, AfterAnUnplayableFileMusicOnStartsTheEntryAfterIt) {
  LoadEntries(5);
  Step();
  NextTrack();
  EXPECT_EQ(Step(), 1);
  // Entry 2 (index 1) could not be opened.
  Core().PlayerMode = PlaybackMode::Stopped;
  Core().OpenFailed = true;
  PlayerTick();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_FALSE(Player().State().PlayOn);
  EXPECT_EQ(captions_.last(), QString()) << "the caption names no track while none plays";
  PlayToggle();
  EXPECT_EQ(Step(), 2) << "switched on again, the failed entry is passed over";

  // The same with "next" given while music is off: one step, not two, and not the same file.
  Core().PlayerMode = PlaybackMode::Stopped;
  Core().OpenFailed = true;
  PlayerTick();
  NextTrack();
  PlayToggle();
  EXPECT_EQ(Step(), 3);

  // "Next" steps even when a load asked for the entry at PlayIndex to start.
  Core().SuppressAdvance = true;
  NextTrack();
  EXPECT_EQ(Step(), 4);
}

TEST_F(PlayerControlTest, ATitleFoundAtOpenReachesTheCaptionAtOnce) {
  LoadEntries(2);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(captions_.last(), u"1. 1");
  ApplyTrackTitle({0, GetEntry(0)->S2, QStringLiteral("Artist - Song"), 61});
  EXPECT_EQ(captions_.last(), u"1. Artist - Song");
  EXPECT_EQ(Player().State().TrackCaption, u"1. Artist - Song");
  const qsizetype shown = captions_.size();
  ApplyTrackTitle({1, GetEntry(1)->S2, QStringLiteral("Not playing"), 5});
  EXPECT_EQ(captions_.size(), shown) << "another entry's title leaves the caption alone";
}

TEST_F(PlayerControlTest, SpeedGoesToTheThreadUnlessAnOpenCarriesIt) {
  LoadEntries(2);
  Step();
  Core().RequestedSpeed = 1500;
  PlayerTick();
  EXPECT_EQ(Player().State().PlaySpeed.load(), 1500);
  EXPECT_EQ(ThreadTakes(), kCommandSpeed);
  Core().RequestedSpeed = 700;
  NextTrack();
  PlayerTick();
  EXPECT_EQ(Player().State().PlaySpeed.load(), 700);
  EXPECT_EQ(ThreadTakes(), kCommandOpen) << "the open applies the new speed itself";
  EXPECT_EQ(ThreadTakes(), kCommandNone);
}

TEST_F(PlayerControlTest, CommandsGivenWhileOneWaitsAreKeptInOrder) {
  PostPlayerCommand(kCommandOpen);
  PostPlayerCommand(kCommandPause);
  PostPlayerCommand(kCommandResume);
  PostPlayerCommand(kCommandResume);
  EXPECT_EQ(TakePlayerCommand(), kCommandOpen);
  EXPECT_EQ(TakePlayerCommand(), kCommandPause);
  EXPECT_EQ(TakePlayerCommand(), kCommandResume);
  EXPECT_EQ(TakePlayerCommand(), kCommandNone);
  PostPlayerCommand(kCommandPause);
  PostPlayerCommand(kCommandClose);
  EXPECT_EQ(TakePlayerCommand(), kCommandClose) << "a close makes what waited before it moot";
  PlayerCommandDone();
}

TEST_F(PlayerControlTest, RandomToggleKeepsTheCurrentEntryInTheWalk) {
  LoadEntries(6);
  Step();
  NextTrack();
  EXPECT_EQ(Step(), 1);
  RandomToggle();
  ASSERT_TRUE(Player().State().RandomOn);
  EXPECT_EQ(Player().State().RandomOrder[static_cast<size_t>(Player().State().OrderPos)], 1);
  NextTrack();
  const int next = Step();
  EXPECT_EQ(next, Player().State().RandomOrder[static_cast<size_t>(
                      (std::find(Player().State().RandomOrder.begin(), Player().State().RandomOrder.end(), 1) -
                       Player().State().RandomOrder.begin() + 1) %
                      6)]);
  RandomToggle();
  EXPECT_EQ(Player().State().OrderPos, next);
}

TEST_F(PlayerControlTest, TheDisplayIsKeptAwakeEvery32TicksWhileTheScopeDraws) {
  for (int i = 0; i < 64; ++i) PlayerTick();
  EXPECT_EQ(keepAwake_, 0) << "no pictures drawn";
  Core().KeepAwakeCounter = 0;
  Core().ScopeFrames = 5;
  for (int i = 0; i < 31; ++i) PlayerTick();
  EXPECT_EQ(keepAwake_, 0);
  PlayerTick();
  EXPECT_EQ(keepAwake_, 1);
  EXPECT_EQ(Player().State().ScopeFrames.load(), 0);
}

TEST_F(PlayerControlTest, AFoundTitleReachesOnlyTheEntryItWasFoundFor) {
  LoadEntries(2);
  const QString first = GetEntry(0)->S2;
  ApplyTrackTitle({0, first, QStringLiteral("Artist - Song"), 61});
  EXPECT_EQ(GetEntry(0)->S1, u"Artist - Song");
  EXPECT_EQ(GetEntry(0)->S3, u"61");
  ApplyTrackTitle({0, first, QStringLiteral("Other"), 5});
  EXPECT_EQ(GetEntry(0)->S1, u"Artist - Song") << "a known length is kept";
  ApplyTrackTitle({1, first, QStringLiteral("Moved"), 5});
  EXPECT_EQ(GetEntry(1)->S1, u"2") << "the list changed under the thread";
  ApplyTrackTitle({7, first, QStringLiteral("Gone"), 5});
}

// A player that runs, as from the game window's start on: its tick is started but never comes
// round in these tests, so whatever happens, happens when the command is given.
class RunningPlayerTest : public PlayerControlTest {
 protected:
  void SetUp() override {
    PlayerControlTest::SetUp();
    plitkon::CreateFrameForm();
    Player().StartTicking(24 * 3600 * 1000);
    QObject::connect(&Player(), &TMusicPlayer::TrackStarted, &watcher_, [this](int index) { started_.append(index); });
  }
  void TearDown() override {
    plitkon::DestroyFrameForm();
    PlayerControlTest::TearDown();
  }
  // The playback thread's side: every waiting command carried out, then, as the engine does, the
  // user-interface thread told that the thread is free.
  void ThreadDoesAll() {
    while (ThreadTakes() != kCommandNone) {
    }
    ServeRequests();
  }
  QList<int> started_;
};

TEST_F(RunningPlayerTest, EachCommandActsWhenItIsGivenWithoutATick) {
  const struct {
    const char* what;
    std::function<void()> command;
    int starts;  // the entry handed to the thread at once
  } cases[] = {{"next", [] { NextTrack(); }, 1},
               {"previous", [] { PreviousTrack(); }, 3},
               {"an entry chosen in the list", [] { PlayEntry(2); }, 2}};
  for (const auto& c : cases) {
    ResetMusicSources();
    Core().PlayOn = true;
    Core().RandomOn = false;
    LoadEntries(4);
    ThreadDoesAll();  // the load's close, and the first entry it started
    ThreadDoesAll();
    ASSERT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing) << c.what;
    started_.clear();
    c.command();
    EXPECT_EQ(started_, QList<int>{c.starts}) << c.what;
    EXPECT_EQ(LastPostedCommand(), kCommandOpen) << c.what;
    EXPECT_EQ(CurrentFile(), GetEntry(c.starts)->S2) << c.what;
    EXPECT_EQ(captions_.last(), QStringLiteral("%1. %1").arg(c.starts + 1)) << c.what;
  }

  // A new speed goes to the thread at once too, once it has taken the open.
  ThreadDoesAll();
  SetPlaySpeed(1500);
  EXPECT_EQ(Player().State().PlaySpeed.load(), 1500);
  EXPECT_EQ(LastPostedCommand(), kCommandSpeed);
}

TEST_F(RunningPlayerTest, AHistoryEntryOpensWhenItIsChosen) {
  LoadEntries(2);
  ThreadDoesAll();
  ThreadDoesAll();
  MakeFolder(QStringLiteral("other"), 3);
  RecordSources(tree_.Path(QStringLiteral("other")));
  int loads = 0;
  QObject::connect(&Player(), &TMusicPlayer::ListLoaded, &watcher_, [&loads] { ++loads; });
  OpenHistoryEntry(0);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(MusicCount(), 3);
  ThreadDoesAll();  // the close of the old list's file, then the new list starts
  EXPECT_EQ(CurrentFile(), GetEntry(0)->S2);
}

// "Next" given while a folder is scanned waits for the scan, and is carried out as soon as the
// scan and the thread are done, not at the next tick.
TEST_F(RunningPlayerTest, ANextGivenDuringAScanIsCarriedOutWhenTheScanEnds) {
  SetScanTiming({0, 100000});
  LoadEntries(4);
  ThreadDoesAll();
  ThreadDoesAll();
  started_.clear();
  bool scanning = false;
  QTimer::singleShot(0, &watcher_, [&scanning] {
    scanning = !Player().State().ListIdle;
    NextTrack();
  });
  LoadMusic(QString());  // the same folder again; the scan lets the next arrive
  EXPECT_TRUE(scanning) << "the command came while the scan ran";
  EXPECT_TRUE(started_.isEmpty()) << "nothing starts from a list that is being rebuilt";
  ThreadDoesAll();
  EXPECT_EQ(started_, QList<int>{1}) << "the new list's walk, one step on";
}

}  // namespace

TEST_F(PlayerControlTest, TheListAskedForAtStartIsWantedOnceAndTheMenuOpensOrRaisesIt) {
  std::vector<ListWindowCall> calls;
  QObject::connect(&Player(), &TMusicPlayer::ListWindowWanted, &watcher_,
                   [&](ListWindowCall call) { calls.push_back(call); });
  Core().PlayOn = false;
  Core().ShowListRequested = true;
  PlayerTick();
  EXPECT_EQ(calls, std::vector{ListWindowCall::Open});
  EXPECT_FALSE(Player().State().ShowListRequested);
  // The request is carried out once.
  PlayerTick();
  EXPECT_EQ(calls.size(), 1u);
  // F5 and the menu open the window or bring it forward.
  ShowList();
  EXPECT_EQ(calls.back(), ListWindowCall::OpenOrRaise);
}
