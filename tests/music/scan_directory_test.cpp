// The folder scan: its order, the masks, hidden files, links, and stopping it from the wait
// window.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "list_test_support.h"
#include "music/SoundTypes.h"
#include "shell/PauseUnit.h"
#include "shell/RunState.h"

namespace {

// Cuts the root and the slash after it, so that expected lists can be written as short names. The
// order is kept, since the tests check it too.
QStringList Relative(const TestTree& tree, const QStringList& paths) {
  QStringList relative;
  for (const QString& path : paths) {
    EXPECT_TRUE(path.startsWith(tree.Root() + u'/')) << path.toStdString();
    relative.append(path.mid(tree.Root().size() + 1));
  }
  return relative;
}

class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    // Beside plain sound files there are extensions in mixed case, one that is only the tail of
    // another (p3), a hidden file, a file with no extension and names in Cyrillic.
    for (const char* name : {"music/b.mp3", "music/A.MP3", "music/c.Flac", "music/notes.txt",
                             "music/x.p3", "music/.hidden.wav", "music/sub/a2.wma",
                             "music/Sub2/z.mid", "music/sub/deeper/y.ape", "music/ж.m4a",
                             "music/noext", "music/песня.Флак"})
      tree_.File(QString::fromUtf8(name));
  }
  void TearDown() override {
    // The timing and the cancel request are set through free functions and outlive the fixture, so
    // they are put back for the tests that follow.
    SetScanTiming({});
    SetCancelRequested(false);
  }
  QStringList Run(bool recurse, bool hidden, const QString& masks = SoundMasks) {
    QStringList found;
    ScanDirectory(tree_.Path(QStringLiteral("music")), masks, recurse, nullptr, hidden, found);
    return Relative(tree_, found);
  }
  TestTree tree_;
};

TEST_F(Scan, FindsSoundFilesSortedByFullPathWithoutRegardToCase) {
  // A dot sorts before the letters, which puts the hidden file first. With sub-folders, sub/deeper
  // comes before Sub2: the names agree without regard to case up to the third letter, and then the
  // slash goes before the 2.
  EXPECT_EQ(Run(false, true),
            (QStringList{"music/.hidden.wav", "music/A.MP3", "music/b.mp3", "music/c.Flac",
                         QStringLiteral("music/ж.m4a")}));
  // Sub-folders' files sort in among the folder's own by their full paths.
  EXPECT_EQ(Run(true, false),
            (QStringList{"music/A.MP3", "music/b.mp3", "music/c.Flac", "music/sub/a2.wma",
                         "music/sub/deeper/y.ape", "music/Sub2/z.mid",
                         QStringLiteral("music/ж.m4a")}));
}

TEST_F(Scan, MasksAreNormalisedAndMatchWholeExtensions) {
  EXPECT_EQ(Run(false, false, QStringLiteral(".TXT")), QStringList{"music/notes.txt"});
  // x.p3 must not turn up here, although its extension is the end of mp3.
  EXPECT_EQ(Run(false, false, QStringLiteral("*.mp3")),
            (QStringList{"music/A.MP3", "music/b.mp3"}));
  // Case is ignored beyond ASCII as well: the mask is in capitals, the file's extension is not.
  EXPECT_EQ(Run(false, false, QStringLiteral("*.ФЛАК;*.ogg")), QStringList{QStringLiteral("music/песня.Флак")});
  // Empty masks match nothing rather than everything.
  EXPECT_TRUE(Run(false, false, QString()).isEmpty());
  // The old entry shows that the result is emptied even when the folder is missing and the scan
  // returns false.
  QStringList found{QStringLiteral("stale")};
  EXPECT_FALSE(ScanDirectory(tree_.Path(QStringLiteral("missing")), SoundMasks, true, nullptr,
                             true, found));
  EXPECT_TRUE(found.isEmpty());
}

TEST_F(Scan, LinksAreFollowedOnceAndOnlyRegularFilesCount) {
  // A link back to the top would make the walk endless.
  ASSERT_EQ(::symlink("..", QFile::encodeName(tree_.Path(QStringLiteral("music/sub/loop"))).constData()), 0);
  // A link to a regular file is listed under its own name, next to its target b.mp3.
  ASSERT_EQ(::symlink("b.mp3", QFile::encodeName(tree_.Path(QStringLiteral("music/link.mp3"))).constData()), 0);
  ASSERT_EQ(::symlink("gone.mp3", QFile::encodeName(tree_.Path(QStringLiteral("music/dangling.mp3"))).constData()), 0);
  // A pipe with a sound file's name: opening one for reading would normally block until a writer
  // came.
  ASSERT_EQ(::mkfifo(QFile::encodeName(tree_.Path(QStringLiteral("music/pipe.mp3"))).constData(), 0600), 0);
  tree_.Folder(QStringLiteral("music/folder.mp3"));
  EXPECT_EQ(Run(true, false),
            (QStringList{"music/A.MP3", "music/b.mp3", "music/c.Flac", "music/link.mp3",
                         "music/sub/a2.wma", "music/sub/deeper/y.ape", "music/Sub2/z.mid",
                         QStringLiteral("music/ж.m4a")}));
}

TEST_F(Scan, EscInTheWaitWindowStopsTheScanAndKeepsWhatWasFound) {
  // One file in each of forty folders, f00 to f39, leaves many folders still to be read when Esc
  // arrives.
  for (int i = 0; i < 40; ++i)
    tree_.File(QStringLiteral("music/many/f%1/s.mp3").arg(i, 2, 10, QChar(u'0')));
  // Events go through before every folder and the wait window shows at once; the fourth time
  // events go through, the user presses Esc in it.
  SetScanTiming({0, 0});
  int pumps = 0;
  bool windowSeen = false;
  int unfinishedDuringScan = 0;
  QTimer timer;
  // An interval of zero fires whenever events are processed, so the count follows the scan's own
  // event rounds and not the clock.
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++pumps != 4)
      return;
    // Both values are taken before the key is sent, while the scan is surely still under way;
    // after it they are expected to be back to closed and zero.
    windowSeen = WaitWindowOpen();
    unfinishedDuringScan = UnfinishedOperations();
    if (TPauseForm* window = WaitWindow())
      QTest::keyClick(window, Qt::Key_Escape);
  });
  timer.start();
  QStringList found;
  EXPECT_TRUE(ScanDirectory(tree_.Path(QStringLiteral("music")), SoundMasks, true, nullptr, true,
                            found));
  timer.stop();
  EXPECT_TRUE(windowSeen);
  EXPECT_EQ(unfinishedDuringScan, 1);
  EXPECT_EQ(UnfinishedOperations(), 0);
  EXPECT_FALSE(WaitWindowOpen());
  // Three folders were read before Esc: the top one, and two below it.
  EXPECT_GT(found.size(), 5);
  // A full scan with hidden files would find 48: these forty and the eight of the fixture. The top
  // folder alone holds five.
  EXPECT_LT(found.size(), 40);
  // A stopped scan must still hand over its files in display order, so sorting a copy may change
  // nothing.
  QStringList sorted = found;
  SortPathsForDisplay(sorted);
  EXPECT_EQ(found, sorted);
}

TEST(SortPaths, IgnoresCaseInTheUsersLocale) {
  QStringList paths{"/m/b.mp3", "/m/Ä.mp3", "/m/a.mp3", "/m/B/c.mp3", "/m/A.mp3"};
  SortPathsForDisplay(paths);
  // Where Ä belongs depends on the locale, so its place is not checked, only that no path was
  // lost.
  ASSERT_EQ(paths.size(), 5);
  // Equal but for case: the order found is kept.
  EXPECT_EQ(paths.indexOf("/m/a.mp3") + 1, paths.indexOf("/m/A.mp3"));
  EXPECT_LT(paths.indexOf("/m/A.mp3"), paths.indexOf("/m/b.mp3"));
  EXPECT_LT(paths.indexOf("/m/b.mp3"), paths.indexOf("/m/B/c.mp3"));
}

TEST(SortPaths, FollowTheAlphabetOfARussianLocale) {
  // A default-constructed QLocale is the current default. The default holds for the whole process,
  // so it is restored right after the sort, before a check can fail.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QStringList paths{QStringLiteral("/m/Ж.mp3"), QStringLiteral("/m/ё.mp3"), QStringLiteral("/m/Е.mp3"),
                    QStringLiteral("/m/а.mp3"), QStringLiteral("/m/Ё2.mp3")};
  SortPathsForDisplay(paths);
  QLocale::setDefault(previous);
  // Code points would put Ё and ё after Ж.
  EXPECT_EQ(paths, (QStringList{QStringLiteral("/m/а.mp3"), QStringLiteral("/m/Е.mp3"),
                                QStringLiteral("/m/ё.mp3"), QStringLiteral("/m/Ё2.mp3"),
                                QStringLiteral("/m/Ж.mp3")}));
}

}  // namespace
