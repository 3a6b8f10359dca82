// The history of loaded sources: most recent first, 24 at most, no repeats, kept in the
// settings; and the music settings around it.
#include "music/PlayerEvents.h"
#include <QDir>
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "shell/settings_private_home.h"

namespace {

class History : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    MusicHistory.clear();
    HistoryChanged = false;
    SetMusicListHooks({});
  }
  void TearDown() override {
    MusicHistory.clear();
    HistoryChanged = false;
    MusicSources.clear();
    IncludeSubdirs = false;
    SetMusicListHooks({});
    PrivateSettingsHome::TearDown();
  }
};

TEST_F(History, NewestFirstAtMost24AndNeverTwice) {
  int told = 0;
  QObject watcher;
  QObject::connect(&PlayerEvents(), &TPlayerEvents::HistoryChanged, &watcher, [&] { ++told; });
  for (int i = 0; i < 30; ++i)
    RecordSources(QStringLiteral("/music/%1").arg(i));
  ASSERT_EQ(MusicHistory.size(), kHistoryLimit);
  EXPECT_EQ(MusicHistory.first(), QStringLiteral("/music/29"));
  EXPECT_EQ(MusicHistory.last(), QStringLiteral("/music/6"));
  EXPECT_TRUE(HistoryChanged);
  EXPECT_EQ(told, 30);

  // Loaded again: moved to the top, not added twice.
  RecordSources(QStringLiteral("/music/10"));
  EXPECT_EQ(MusicHistory.size(), kHistoryLimit);
  EXPECT_EQ(MusicHistory.first(), QStringLiteral("/music/10"));
  EXPECT_EQ(MusicHistory.count(QStringLiteral("/music/10")), 1);
  EXPECT_EQ(MusicHistory[1], QStringLiteral("/music/29"));

  // File names differ by case here: another folder is another source.
  RecordSources(QStringLiteral("/Music/10"));
  EXPECT_EQ(MusicHistory.first(), QStringLiteral("/Music/10"));
  EXPECT_EQ(MusicHistory[1], QStringLiteral("/music/10"));

  // An empty source string changes nothing but still says so.
  HistoryChanged = false;
  const QStringList before = MusicHistory;
  RecordSources(QString());
  EXPECT_EQ(MusicHistory, before);
  EXPECT_TRUE(HistoryChanged);
}

TEST_F(History, IsKeptInTheSettingsInItsOrder) {
  for (int i = 0; i < 24; ++i)
    RecordSources(QStringLiteral("/music/Папка %1;/other").arg(i));
  const QStringList written = MusicHistory;
  MusicSources = QStringLiteral("/music/a;/music/b");
  IncludeSubdirs = true;
  WriteMusicSettings();
  SyncSettingsStore();
  CloseSettingsStore();

  MusicHistory.clear();
  HistoryChanged = false;
  MusicSources.clear();
  IncludeSubdirs = false;
  ReadMusicSettings();
  EXPECT_EQ(MusicHistory, written);
  EXPECT_TRUE(HistoryChanged);
  EXPECT_EQ(MusicSources, QStringLiteral("/music/a;/music/b"));
  EXPECT_TRUE(IncludeSubdirs);

  // More than 24 stored values: only the first 24 are read.
  QStringList many;
  for (int i = 0; i < 30; ++i)
    many.append(QStringLiteral("/m/%1").arg(i));
  WriteStringList(kMusicHistoryKey, many, 0);
  ReadMusicHistory();
  EXPECT_EQ(MusicHistory, many.mid(0, 24));
}

TEST_F(History, AnEmptyStoreReadsTheDefaultsAndAShortSourceMeansTheCurrentFolder) {
  ReadMusicSettings();
  EXPECT_EQ(MusicSources, DefaultMusicSource());
  EXPECT_TRUE(MusicSources.endsWith(QStringLiteral("/Sound")));
  EXPECT_FALSE(IncludeSubdirs);
  EXPECT_TRUE(MusicHistory.isEmpty());
  EXPECT_FALSE(HistoryChanged);

  WriteString(QStringLiteral("DirOfMusic"), QStringLiteral("x"));
  ReadMusicSettings();
  EXPECT_EQ(MusicSources, QDir::currentPath());
}

TEST_F(History, NothingIsWrittenWhenTheSettingsMayNotBeWritten) {
  RecordSources(QStringLiteral("/music"));
  SetSettingsWritable(false);
  WriteMusicSettings();
  SetSettingsWritable(true);
  MusicHistory.clear();
  ReadMusicHistory();
  EXPECT_TRUE(MusicHistory.isEmpty());
}

}  // namespace
