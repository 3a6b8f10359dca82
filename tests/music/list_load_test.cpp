// Loading the list from its sources, and the source requests the player tick applies.
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "music/MusicPlayer.h"
#include "music/PlayerCore.h"

namespace {

// Loads folders and playlists from a small file tree and checks which entries the list then holds,
// in what order, and what state the player is left in. Tests write sources or an open request into
// Core(), call LoadMusic or an ApplyOpenRequest function, and read the result through
// Player().State(). SetUp builds on the base fixture, whose player and tree are fresh for each
// test. A/readme.txt must stay out of the list, and A/sub/x.mp3 appears only when subfolders are
// included.
class ListLoading : public FreshMusicState {
 protected:
  void SetUp() override {
    FreshMusicState::SetUp();
    a_ = tree_.Folder(QStringLiteral("A"));
    b_ = tree_.Folder(QStringLiteral("B"));
    for (const char* name : {"A/z.mp3", "A/Y.wav", "A/sub/x.mp3", "A/readme.txt", "B/b.mp3",
                             "B/a.mp3", "Sound/default.mp3"})
      tree_.File(QString::fromUtf8(name));
  }
  QStringList Relative() const {
    QStringList relative;
    // The extra 1 drops the slash after the root: with root "/tmp/t", "/tmp/t/A/z.mp3" becomes
    // "A/z.mp3".
    for (const QString& path : EntryPaths())
      relative.append(path.mid(tree_.Root().size() + 1));
    return relative;
  }
  QString a_, b_;
};

TEST_F(ListLoading, TwoFoldersLoadOneAfterTheOtherEachSorted) {
  Core().MusicSources = a_ + u';' + b_;
  LoadMusic(QString());
  EXPECT_EQ(Relative(), (QStringList{"A/Y.wav", "A/z.mp3", "B/a.mp3", "B/b.mp3"}));
  Core().IncludeSubdirs = true;
  LoadMusic(QString());
  // Five entries, not nine: a load replaces the old list. Plain character code order would put
  // "Y.wav" before "sub", so this order rules that out.
  EXPECT_EQ(Relative(), (QStringList{"A/sub/x.mp3", "A/Y.wav", "A/z.mp3", "B/a.mp3", "B/b.mp3"}));
  EXPECT_TRUE(Player().State().ListIdle);
}

TEST_F(ListLoading, ALoadClosesWhatPlaysRecordsTheSourcesAndSetsThePlayOrder) {
  int loaded = 0;
  QObject watcher;
  QObject::connect(&Player(), &TMusicPlayer::ListLoaded, &watcher, [&] { ++loaded; });
  Core().MusicSources = a_;
  // Both values lie outside the two-entry list, so the zeros expected below must come from the
  // load.
  Core().OrderPos = 5;
  Core().PlayIndex = 9;
  LoadMusic(QString());
  EXPECT_EQ(TakePlayerCommand(), kCommandClose);
  // A taken command counts as being carried out until this call.
  PlayerCommandDone();
  EXPECT_EQ(Player().State().MusicHistory, QStringList{a_});
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(Player().State().OrderPos, 0);
  EXPECT_EQ(Player().State().PlayIndex, 0) << "a new list starts at its first entry";
  // The permutation covers both files of A even though random order is off.
  EXPECT_EQ(Player().State().RandomOrder.size(), 2u);
  EXPECT_TRUE(Player().State().SuppressAdvance);
  EXPECT_FALSE(Player().State().IndexRequested);

  Core().SuppressAdvance = false;
  Core().RandomOn = true;
  // Sorted, folder A is Y.wav, z.mp3, so the selected path gives the requested index 1.
  LoadMusic(tree_.Path(QStringLiteral("A/z.mp3")));
  EXPECT_EQ(Player().State().PlayIndex, Player().State().RandomOrder.front())
      << "in random order, at the first of its permutation";
  EXPECT_TRUE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().RequestedIndex, 1);

  // Cleared so that a request seen afterwards could only come from the next load.
  Core().IndexRequested = false;
  LoadMusic(tree_.Path(QStringLiteral("A/Z.MP3")));
  EXPECT_FALSE(Player().State().IndexRequested) << "the selected path is matched exactly";
}

TEST_F(ListLoading, ASecondLoadWhileOneRunsIsIgnored) {
  int nested = 0;
  QObject watcher;
  QObject::connect(&Player(), &TMusicPlayer::ListLoaded, &watcher, [&] {
    Core().MusicSources = b_;
    // This runs inside the outer load's signal. A nested load that went through would emit
    // ListLoaded again and re-enter this handler.
    LoadMusic(QString());
    ++nested;
  });
  Core().MusicSources = a_;
  LoadMusic(QString());
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Relative(), (QStringList{"A/Y.wav", "A/z.mp3"}));
  EXPECT_EQ(Player().State().MusicHistory, QStringList{a_});
}

TEST_F(ListLoading, ASourceThatIsNotThereLoadsTheDefaultFolder) {
  Core().MusicSources = tree_.Path(QStringLiteral("gone")) + QStringLiteral(";") + b_;
  LoadMusic(QString());
  // The default folder takes the place of the missing source, ahead of B, rather than being added
  // at the end.
  EXPECT_EQ(Relative(), (QStringList{"Sound/default.mp3", "B/a.mp3", "B/b.mp3"}));
  SetDefaultMusicSource(tree_.Path(QStringLiteral("no Sound either")));
  Core().MusicSources = tree_.Path(QStringLiteral("gone"));
  LoadMusic(QString());
  EXPECT_EQ(MusicCount(), 0);
}

TEST_F(ListLoading, APlaylistSourceLoadsItsEntriesAndAFileInAnotherFolderAloneFromIt) {
  // The relative line is resolved against lists/, where the playlist lies. The second path has no
  // #EXTINF line, so its title falls back to the file name without suffix, "z".
  const QString list = tree_.File(QStringLiteral("lists/mix.m3u"),
                                  "#EXTM3U\n#EXTINF:12,Named\n../B/b.mp3\n" +
                                      tree_.Path(QStringLiteral("A/z.mp3")).toUtf8() + "\n");
  Core().MusicSources = list;
  LoadMusic(QString());
  // Playlist order is kept, not sorted. The assertion guards the GetEntry calls below, which are
  // dereferenced.
  ASSERT_EQ(Relative(), (QStringList{"B/b.mp3", "A/z.mp3"}));
  EXPECT_EQ(GetEntry(0)->S1, QStringLiteral("Named"));
  EXPECT_EQ(GetEntry(0)->S3, QStringLiteral("12"));
  EXPECT_EQ(GetEntry(1)->S1, QStringLiteral("z"));
}

TEST_F(ListLoading, OpenRequestsReplaceOrExtendTheSources) {
  Core().MusicSources = a_;
  Core().OpenMode = kOpenDirectory;
  Core().OpenTarget = b_;
  Core().OpenRequested = true;
  ApplyOpenRequest();
  EXPECT_FALSE(Player().State().OpenRequested);
  EXPECT_EQ(Player().State().MusicSources, b_);
  EXPECT_EQ(Relative(), (QStringList{"B/a.mp3", "B/b.mp3"}));

  // Adding a folder appends its files and the folder.
  Core().OpenMode = kAddDirectory;
  Core().OpenTarget = a_;
  // OpenRequested is still false here: ApplyOpenRequest goes by mode and target, while
  // ApplyOpenRequestWhenDue waits for the flag.
  ApplyOpenRequest();
  EXPECT_EQ(Player().State().MusicSources, b_ + u';' + a_);
  EXPECT_EQ(Relative(), (QStringList{"B/a.mp3", "B/b.mp3", "A/Y.wav", "A/z.mp3"}));

  // Adding one that is a source already does nothing at all.
  const int before = MusicCount();
  // Earlier loads left a close command; with it cleared, a pending one would show that this call
  // had started a load.
  ClearPlayerCommands();
  ApplyOpenRequest();
  EXPECT_EQ(MusicCount(), before);
  EXPECT_FALSE(PlayerCommandPending());

  // File names differ by case here: "a" is another folder than "A".
  const QString lower = tree_.Folder(QStringLiteral("a"));
  tree_.File(QStringLiteral("a/lower.mp3"));
  Core().OpenTarget = lower;
  ApplyOpenRequest();
  EXPECT_EQ(Player().State().MusicSources, b_ + u';' + a_ + u';' + lower);
  EXPECT_EQ(MusicCount(), before + 1);
}

TEST_F(ListLoading, TheTickAppliesARequestOnlyWhenTheThreadAndTheListAreFree) {
  Core().OpenMode = kOpenDirectory;
  Core().OpenTarget = a_;
  EXPECT_FALSE(ApplyOpenRequestWhenDue()) << "nothing requested";
  // Raised once for the whole test: the refusals below must leave the request standing until it
  // can be applied.
  Core().OpenRequested = true;
  PostPlayerCommand(kCommandPause);
  EXPECT_FALSE(ApplyOpenRequestWhenDue()) << "a command is pending";
  TakePlayerCommand();
  EXPECT_FALSE(ApplyOpenRequestWhenDue()) << "a command is being carried out";
  PlayerCommandDone();
  Core().ListIdle = false;
  EXPECT_FALSE(ApplyOpenRequestWhenDue()) << "a load runs";
  Core().ListIdle = true;
  EXPECT_TRUE(ApplyOpenRequestWhenDue());
  EXPECT_FALSE(Player().State().OpenRequested);
  EXPECT_TRUE(Player().State().PlayOn) << "a requested load switches music on";
  EXPECT_EQ(MusicCount(), 2);
}

TEST(AddSourceItem, AppendsOnlyNewItems) {
  QString sources;
  EXPECT_TRUE(AddSourceItem(QStringLiteral("/a"), sources));
  EXPECT_EQ(sources, QStringLiteral("/a"));
  EXPECT_TRUE(AddSourceItem(QStringLiteral("/b"), sources));
  EXPECT_FALSE(AddSourceItem(QStringLiteral("/a"), sources));
  EXPECT_TRUE(AddSourceItem(QStringLiteral("/A"), sources));
  // "/b" now stands between two separators, while "/a" above was found at the start, so both
  // positions are covered.
  EXPECT_FALSE(AddSourceItem(QStringLiteral("/b"), sources));
  EXPECT_EQ(sources, QStringLiteral("/a;/b;/A"));
}

}  // namespace
