// The history of loaded sources: most recent first, 24 at most, no repeats, kept in the
// settings; and the music settings around it.
#include <QDir>
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "shell/settings_private_home.h"
#include "music/MusicPlayer.h"

namespace {

class History : public PrivateSettingsHome {
 protected:
  TMusicPlayer player_;
};

TEST_F(History, NewestFirstAtMost24AndNeverTwice) {
  int told = 0;
  QObject watcher;
  QObject::connect(&Player(), &TMusicPlayer::HistoryUpdated, &watcher, [&] { ++told; });
  for (int i = 0; i < 30; ++i)
    RecordSources(QStringLiteral("/music/%1").arg(i));
  ASSERT_EQ(Player().MusicHistory.size(), kHistoryLimit);
  EXPECT_EQ(Player().MusicHistory.first(), QStringLiteral("/music/29"));
  EXPECT_EQ(Player().MusicHistory.last(), QStringLiteral("/music/6"));
  EXPECT_TRUE(Player().HistoryChanged);
  EXPECT_EQ(told, 30);

  // Loaded again: moved to the top, not added twice.
  RecordSources(QStringLiteral("/music/10"));
  EXPECT_EQ(Player().MusicHistory.size(), kHistoryLimit);
  EXPECT_EQ(Player().MusicHistory.first(), QStringLiteral("/music/10"));
  EXPECT_EQ(Player().MusicHistory.count(QStringLiteral("/music/10")), 1);
  EXPECT_EQ(Player().MusicHistory[1], QStringLiteral("/music/29"));

  // File names differ by case here: another folder is another source.
  RecordSources(QStringLiteral("/Music/10"));
  EXPECT_EQ(Player().MusicHistory.first(), QStringLiteral("/Music/10"));
  EXPECT_EQ(Player().MusicHistory[1], QStringLiteral("/music/10"));

  // An empty source string changes nothing but still says so.
  Player().HistoryChanged = false;
  const QStringList before = Player().MusicHistory;
  RecordSources(QString());
  EXPECT_EQ(Player().MusicHistory, before);
  EXPECT_TRUE(Player().HistoryChanged);
}

TEST_F(History, IsKeptInTheSettingsInItsOrder) {
  for (int i = 0; i < 24; ++i)
    RecordSources(QStringLiteral("/music/Папка %1;/other").arg(i));
  const QStringList written = Player().MusicHistory;
  Player().MusicSources = QStringLiteral("/music/a;/music/b");
  Player().IncludeSubdirs = true;
  WriteMusicSettings();
  SyncSettingsStore();
  CloseSettingsStore();

  Player().MusicHistory.clear();
  Player().HistoryChanged = false;
  Player().MusicSources.clear();
  Player().IncludeSubdirs = false;
  ReadMusicSettings();
  EXPECT_EQ(Player().MusicHistory, written);
  EXPECT_TRUE(Player().HistoryChanged);
  EXPECT_EQ(Player().MusicSources, QStringLiteral("/music/a;/music/b"));
  EXPECT_TRUE(Player().IncludeSubdirs);

  // More than 24 stored values: only the first 24 are read.
  QStringList many;
  for (int i = 0; i < 30; ++i)
    many.append(QStringLiteral("/m/%1").arg(i));
  WriteStringList(kMusicHistoryKey, many, 0);
  ReadMusicHistory();
  EXPECT_EQ(Player().MusicHistory, many.mid(0, 24));
}

TEST_F(History, AnEmptyStoreReadsTheDefaultsAndAShortSourceMeansTheCurrentFolder) {
  ReadMusicSettings();
  EXPECT_EQ(Player().MusicSources, DefaultMusicSource());
  EXPECT_TRUE(Player().MusicSources.endsWith(QStringLiteral("/Sound")));
  EXPECT_FALSE(Player().IncludeSubdirs);
  EXPECT_TRUE(Player().MusicHistory.isEmpty());
  EXPECT_FALSE(Player().HistoryChanged);

  WriteString(QStringLiteral("DirOfMusic"), QStringLiteral("x"));
  ReadMusicSettings();
  EXPECT_EQ(Player().MusicSources, QDir::currentPath());
}

TEST_F(History, NothingIsWrittenWhenTheSettingsMayNotBeWritten) {
  RecordSources(QStringLiteral("/music"));
  SetSettingsWritable(false);
  WriteMusicSettings();
  SetSettingsWritable(true);
  Player().MusicHistory.clear();
  ReadMusicHistory();
  EXPECT_TRUE(Player().MusicHistory.isEmpty());
}

}  // namespace
