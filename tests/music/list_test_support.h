#pragma once
// Shared by the music list tests: a folder tree of test files, and the music list's global
// state brought back to a fresh start around each test.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "music/DirectoryScan.h"
#include "music/MusicList.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"

// A temporary folder; files and folders are made below it by relative paths.
class TestTree {
 public:
  TestTree() { EXPECT_TRUE(dir_.isValid()); }
  QString Root() const { return dir_.path(); }
  QString Path(const QString& relative) const { return dir_.path() + u'/' + relative; }
  // Writes a file (making its folders) and returns its full path.
  QString File(const QString& relative, const QByteArray& content = QByteArray("x")) const {
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
    return path;
  }
  QString Folder(const QString& relative) const {
    const QString path = Path(relative);
    QDir().mkpath(path);
    return path;
  }

 private:
  QTemporaryDir dir_;
};

// The list, its sources and the player's requests as at a fresh start, with no hooks and a
// default source inside the test tree; the same again afterwards.
class FreshMusicState : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    SetDefaultMusicSource({});
  }
  void Reset() {
    ResetMusicSources();
    SetMusicListHooks({});
    SetDefaultMusicSource(tree_.Path(QStringLiteral("Sound")));
    SetScanTiming({});
    MusicSources.clear();
    OpenTarget.clear();
    MusicHistory.clear();
    HistoryChanged = false;
    IncludeSubdirs = false;
    PlayOn = false;
    RandomOn = false;
  }
  static QStringList EntryPaths() {
    QStringList paths;
    for (const auto& entry : MusicList)
      paths.append(entry->S2);
    return paths;
  }

  TestTree tree_;
};
