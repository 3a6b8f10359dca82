#pragma once
// Shared by the music list tests: a folder tree of test files, and a fresh player for each
// test.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "music/DirectoryScan.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/PlayerCore.h"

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

// A player of its own for each test, with music off, list order, and a default source inside
// the test tree.
class FreshMusicState : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultMusicSource(tree_.Path(QStringLiteral("Sound")));
    SetScanTiming({});
    Core().PlayOn = false;
    Core().RandomOn = false;
  }
  void TearDown() override { SetScanTiming({}); }
  static QStringList EntryPaths() {
    QStringList paths;
    for (const auto& entry : Player().State().MusicList) paths.append(entry->S2);
    return paths;
  }

  // Made first and let go last: whatever a test leaves behind still finds its player.
  TMusicPlayer player_;
  TestTree tree_;
};
