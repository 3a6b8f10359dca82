// The history of loaded sources: most recent first, 24 at most, no repeats, kept in the
// settings; and the music settings around it.
#include <QDir>
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "shell/settings_private_home.h"
#include "music/MusicPlayer.h"
#include "music/PlayerCore.h"

namespace {

// The player is a member, so each test gets a new one, built after the settings home of the base
// class and destroyed before it.
class History : public PrivateSettingsHome {
 protected:
  TMusicPlayer player_;
};

TEST_F(History, NewestFirstAtMost24AndNeverTwice) {
  int told = 0;
  QObject watcher;
  // The watcher is the connection's context object. Declared after the counter, it is destroyed
  // first and takes the connection with it, so a signal sent after the test body cannot write to a
  // dead local.
  QObject::connect(&Player(), &TMusicPlayer::HistoryUpdated, &watcher, [&] { ++told; });
  // Sources 0 to 29 go in, and each new one lands in front. With room for 24, numbers 29 down to 6
  // stay and 0 to 5 have dropped off the end.
  for (int i = 0; i < 30; ++i)
    RecordSources(QStringLiteral("/music/%1").arg(i));
  ASSERT_EQ(Player().State().MusicHistory.size(), kHistoryLimit);
  EXPECT_EQ(Player().State().MusicHistory.first(), QStringLiteral("/music/29"));
  EXPECT_EQ(Player().State().MusicHistory.last(), QStringLiteral("/music/6"));
  EXPECT_EQ(told, 30);

  // Loaded again: moved to the top, not added twice.
  RecordSources(QStringLiteral("/music/10"));
  // Number 10 stood at index 19 (29 - 10), so moving it to the front pushes nothing out.
  EXPECT_EQ(Player().State().MusicHistory.size(), kHistoryLimit);
  EXPECT_EQ(Player().State().MusicHistory.first(), QStringLiteral("/music/10"));
  EXPECT_EQ(Player().State().MusicHistory.count(QStringLiteral("/music/10")), 1);
  EXPECT_EQ(Player().State().MusicHistory[1], QStringLiteral("/music/29"));

  // File names differ by case here: another folder is another source.
  RecordSources(QStringLiteral("/Music/10"));
  EXPECT_EQ(Player().State().MusicHistory.first(), QStringLiteral("/Music/10"));
  EXPECT_EQ(Player().State().MusicHistory[1], QStringLiteral("/music/10"));

  // An empty source string changes nothing but still says so.
  const QStringList before = Player().State().MusicHistory;
  const int toldBefore = told;
  RecordSources(QString());
  EXPECT_EQ(Player().State().MusicHistory, before);
  EXPECT_EQ(told, toldBefore + 1);
}

// The stored names hold a space, Cyrillic letters and a semicolon. The semicolon also stands
// between the two folders of MusicSources, so a history entry must come back whole and not split
// at it.
TEST_F(History, IsKeptInTheSettingsInItsOrder) {
  for (int i = 0; i < 24; ++i)
    RecordSources(QStringLiteral("/music/Папка %1;/other").arg(i));
  const QStringList written = Player().State().MusicHistory;
  Core().MusicSources = QStringLiteral("/music/a;/music/b");
  Core().IncludeSubdirs = true;
  WriteMusicSettings();
  SyncSettingsStore();
  CloseSettingsStore();

  // The fields are emptied first, so that values found after the read can only have come from the
  // store.
  Core().MusicHistory.clear();
  Core().MusicSources.clear();
  Core().IncludeSubdirs = false;
  int told = 0;
  QObject watcher;
  QObject::connect(&Player(), &TMusicPlayer::HistoryUpdated, &watcher, [&] { ++told; });
  ReadMusicSettings();
  EXPECT_EQ(Player().State().MusicHistory, written);
  // One signal covers the whole read, not one for each of the 24 entries.
  EXPECT_EQ(told, 1);
  EXPECT_EQ(Player().State().MusicSources, QStringLiteral("/music/a;/music/b"));
  EXPECT_TRUE(Player().State().IncludeSubdirs);

  // More than 24 stored values: only the first 24 are read.
  QStringList many;
  for (int i = 0; i < 30; ++i)
    many.append(QStringLiteral("/m/%1").arg(i));
  // Written straight to the store, because RecordSources would already have cut the list to 24.
  WriteStringList(kMusicHistoryKey, many, 0);
  ReadMusicHistory();
  EXPECT_EQ(Player().State().MusicHistory, many.mid(0, 24));
}

TEST_F(History, AnEmptyStoreReadsTheDefaultsAndAShortSourceMeansTheCurrentFolder) {
  int told = 0;
  QObject watcher;
  QObject::connect(&Player(), &TMusicPlayer::HistoryUpdated, &watcher, [&] { ++told; });
  ReadMusicSettings();
  EXPECT_EQ(Player().State().MusicSources, DefaultMusicSource());
  EXPECT_TRUE(Player().State().MusicSources.endsWith(QStringLiteral("/Sound")));
  EXPECT_FALSE(Player().State().IncludeSubdirs);
  EXPECT_TRUE(Player().State().MusicHistory.isEmpty());
  EXPECT_EQ(told, 0) << "nothing was read into the history";

  WriteString(QStringLiteral("DirOfMusic"), QStringLiteral("x"));
  ReadMusicSettings();
  EXPECT_EQ(Player().State().MusicSources, QDir::currentPath());
}

TEST_F(History, NothingIsWrittenWhenTheSettingsMayNotBeWritten) {
  RecordSources(QStringLiteral("/music"));
  // Writing is blocked only around the save. The history in memory is then cleared, so an entry
  // seen after the read would prove that the save had reached the store.
  SetSettingsWritable(false);
  WriteMusicSettings();
  SetSettingsWritable(true);
  Core().MusicHistory.clear();
  ReadMusicHistory();
  EXPECT_TRUE(Player().State().MusicHistory.isEmpty());
}

}  // namespace
