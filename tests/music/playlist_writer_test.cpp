// Writing the list as M3U, PLS, LSF and LST: the bytes, relative paths, reading back, the
// save dialog's names and a failed save.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "list_test_support.h"
#include "music/MusicPlayer.h"
#include "music/PlaylistReader.h"
#include "music/PlaylistWriter.h"
#include "music/PlayerCore.h"

namespace {

// With no title given, S1 falls back to FileTitle(path). An empty length stays empty in S3, and
// that is what the M3U and PLS tests use to get an entry written as its path alone.
std::unique_ptr<FList> Entry(const QString& path, const QString& title = {},
                             const QString& length = {}) {
  auto entry = std::make_unique<FList>();
  entry->S1 = title.isEmpty() ? FileTitle(path) : title;
  entry->S2 = path;
  entry->S3 = length;
  return entry;
}

// The bytes are read untranslated, so the mark and each CR LF take part in the comparison. A file
// that cannot be opened reads as empty and fails against the non-empty bytes expected.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs action once the event loop has shown the modal widget of the given type.
template <typename Widget>
void WhenModalShows(std::function<void(Widget*)> action) {
  // A modal dialog blocks its caller in an event loop of its own, so this must be called before
  // the code that opens the dialog. The timer lives on the heap because it has to outlast this
  // function and fire inside that loop.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget())) {
      // Stopped first, so that events run by the action cannot start it a second time. The timer
      // is deleted later, not here, because its own signal is still being delivered and the
      // connected lambda holds the action.
      timer->stop();
      timer->deleteLater();
      action(widget);
    }
  });
  timer->start();
}

// Three entries that cover the cases a writer tells apart, as seen from a list saved in lists/: a
// file beside the list with a length of 185, one in a sub-folder without a length, and one outside
// with the length -1.
class PlaylistWriting : public FreshMusicState {
 protected:
  void SetUp() override {
    // Overriding SetUp hides the base one from the test framework, which calls only this version,
    // so the base set-up has to be run by hand, and before the tree is filled.
    FreshMusicState::SetUp();
    inFolder_ = tree_.File(QStringLiteral("lists/Песня один.mp3"));
    below_ = tree_.File(QStringLiteral("lists/sub/b.wav"));
    elsewhere_ = tree_.File(QStringLiteral("other/c.flac"));
    entries_.push_back(Entry(inFolder_, QStringLiteral("Исполнитель - Песня"), QStringLiteral("185")));
    entries_.push_back(Entry(below_));
    entries_.push_back(Entry(elsewhere_, QStringLiteral("Third, with comma"), QStringLiteral("-1")));
  }
  TMusicList entries_;
  QString inFolder_, below_, elsewhere_;
};

TEST_F(PlaylistWriting, M3UIsUtf8WithMarkAndCrLfAndPathsRelativeToItsFolder) {
  const QString list = tree_.Path(QStringLiteral("lists/out.m3u"));
  ASSERT_TRUE(WritePlaylistFile(entries_, kSaveM3U, list));
  // The second entry has no length, so no #EXTINF line precedes sub/b.wav although its S1 holds a
  // title; -1 is a length like another and is written. The third file lies outside lists/ and
  // keeps its full path. In the literal, # ends the last hex escape; a hex digit there would be
  // taken into it.
  const QByteArray expected = "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:185," +
                              QStringLiteral("Исполнитель - Песня\r\nПесня один.mp3\r\n").toUtf8() +
                              "sub/b.wav\r\n#EXTINF:-1,Third, with comma\r\n" +
                              elsewhere_.toUtf8() + "\r\n";
  EXPECT_EQ(ReadAll(list), expected);
}

TEST_F(PlaylistWriting, PLSNumbersItsEntriesAndGivesTitleAndLengthOnlyWithALength) {
  const QString list = tree_.Path(QStringLiteral("lists/out.pls"));
  ASSERT_TRUE(WritePlaylistFile(entries_, kSavePLS, list));
  // An entry keeps its number even when its title and length are left out: File2 stands without
  // Title2 and Length2, the next keys still end in 3, and NumberOfEntries counts all three.
  const QByteArray expected = "\xEF\xBB\xBF[playlist]\r\nNumberOfEntries=3\r\nFile1=" +
                              QStringLiteral("Песня один.mp3\r\nTitle1=Исполнитель - Песня\r\n").toUtf8() +
                              "Length1=185\r\nFile2=sub/b.wav\r\nFile3=" + elsewhere_.toUtf8() +
                              "\r\nTitle3=Third, with comma\r\nLength3=-1\r\n";
  EXPECT_EQ(ReadAll(list), expected);
}

TEST_F(PlaylistWriting, PlainListsHoldTheFullPaths) {
  for (int format : {kSaveLSF, kSaveLST}) {
    const QString list = tree_.Path(QStringLiteral("lists/out") + SaveFilterExtension(format));
    ASSERT_TRUE(WritePlaylistFile(entries_, format, list));
    // Even the files in and below the list's own folder keep their full paths here, where M3U and
    // PLS shorten them, and neither titles nor lengths are written.
    EXPECT_EQ(ReadAll(list), "\xEF\xBB\xBF" + (inFolder_ + "\r\n" + below_ + "\r\n" + elsewhere_ +
                                               "\r\n").toUtf8());
  }
}

TEST_F(PlaylistWriting, M3UAndPLSReadBackWithTheSamePathsTitlesAndLengths) {
  for (int format : {kSaveM3U, kSavePLS}) {
    const QString list = tree_.Path(QStringLiteral("lists/back") + SaveFilterExtension(format));
    ASSERT_TRUE(WritePlaylistFile(entries_, format, list));
    // The M3U pass leaves its three entries in the player's list. They must be gone before the PLS
    // pass, whose count is compared with three again.
    ResetMusicList();
    ASSERT_TRUE(ReadPlaylistFile(list, [](const QString& path, int kind, bool noMaskCheck,
                                          const FileFacts& facts, const PlaylistContext& context) {
      AddEntry(path, kind, noMaskCheck, facts, &context);
    }));
    // This has to stop the test on a mismatch, because the loop below indexes the player's list by
    // the size of entries_.
    ASSERT_EQ(Player().State().MusicList.size(), entries_.size()) << format;
    for (size_t i = 0; i < entries_.size(); ++i) {
      EXPECT_EQ(Player().State().MusicList[i]->S2, entries_[i]->S2) << format;
      EXPECT_EQ(Player().State().MusicList[i]->S1, entries_[i]->S1) << format;
      EXPECT_EQ(Player().State().MusicList[i]->S3, entries_[i]->S3) << format;
    }
  }
}

TEST_F(PlaylistWriting, ControlCharactersNeverBreakTheLines) {
  // A title read from a tag may hold a line break or a zero: written as blanks, the list
  // stays text and each entry keeps its own line.
  TMusicList entries;
  // The length is given because the text holds a zero, at which fromUtf8 would otherwise stop: 8 +
  // 2 + 8 + 1 + 3 = 22 bytes. Each control character becomes one blank, so CR LF leaves two blanks
  // after "one" and the zero leaves one after "two".
  entries.push_back(Entry(inFolder_, QString::fromUtf8("Line one\r\nline two\0end", 22), QStringLiteral("1")));
  // A path with a line break cannot be a line of a list: it is left out.
  entries.push_back(Entry(tree_.Path(QStringLiteral("lists/odd\nname.mp3")), {}, QStringLiteral("2")));
  entries.push_back(Entry(below_, QStringLiteral("ok"), QStringLiteral("3")));
  const QString list = tree_.Path(QStringLiteral("lists/safe.m3u"));
  ASSERT_TRUE(WritePlaylistFile(entries, kSaveM3U, list));
  QStringList lines;
  ASSERT_TRUE(LoadTextFile(lines, list));
  // The entry left out takes its #EXTINF:2 line with it; otherwise that line would stand before
  // the next entry's.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("#EXTM3U"),
                                QStringLiteral("#EXTINF:1,Line one  line two end"),
                                QStringLiteral("Песня один.mp3"), QStringLiteral("#EXTINF:3,ok"),
                                QStringLiteral("sub/b.wav")}));
}

TEST(RelativeListPath, OnlyTheListsOwnFolderExactlyMakesAPathRelative) {
  struct Case {
    const char* entry;
    const char* list;
    const char* written;
  };
  // The folder is compared with case and up to its slash: /musical begins with the six characters
  // of /music and is still another folder. For a list in the root, the folder is the slash itself,
  // so /a.mp3 becomes a.mp3.
  const Case cases[] = {
      {"/music/a.mp3", "/music/list.m3u", "a.mp3"},
      {"/music/sub/a.mp3", "/music/list.m3u", "sub/a.mp3"},
      {"/other/a.mp3", "/music/list.m3u", "/other/a.mp3"},
      {"/Music/a.mp3", "/music/list.m3u", "/Music/a.mp3"},
      {"/musical/a.mp3", "/music/list.m3u", "/musical/a.mp3"},
      {"/a.mp3", "/list.m3u", "a.mp3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RelativeListPath(QString::fromUtf8(c.entry), QString::fromUtf8(c.list)),
              QString::fromUtf8(c.written))
        << c.entry;
}

TEST(InitialSaveName, FollowsTheSuggestionAndSelectsTheFilterByExtension) {
  TestTree tree;
  const QString lst = tree.File(QStringLiteral("old.lst"));
  const QString m3u8 = tree.File(QStringLiteral("old.m3u8"));
  const QString folder = tree.Folder(QStringLiteral("Rock"));
  struct Case {
    QString suggested;
    QString name;
    int filter;
  };
  // A .lst file keeps its name, while .m3u8 gives way to .m3u. An existing folder yields a name
  // beside it, with a trailing slash dropped. The two joined paths name nothing that exists, so
  // the result is a bare name from the folder before the last part: Jazz from Jazz/Gone.
  const Case cases[] = {
      {lst, lst, kSaveLST},
      {m3u8, tree.Path(QStringLiteral("old.m3u")), kSaveM3U},
      {folder, folder + QStringLiteral(".m3u"), kSaveM3U},
      {folder + u'/', folder + QStringLiteral(".m3u"), kSaveM3U},
      {tree.Path(QStringLiteral("Rock;")) + tree.Path(QStringLiteral("Jazz/Gone")),
       QStringLiteral("Jazz.m3u"), kSaveM3U},
      {QString(), QStringLiteral("Безымянный.m3u"), kSaveM3U},
      {QStringLiteral("/"), QStringLiteral("/.m3u"), kSaveM3U},
  };
  for (const Case& c : cases) {
    // Every call asks for the M3U filter, so the .lst case shows the extension winning over the
    // filter passed in.
    const SaveDialogStart start = InitialSaveName(c.suggested, kSaveM3U);
    EXPECT_EQ(start.fileName, c.name) << c.suggested.toStdString();
    EXPECT_EQ(start.filterIndex, c.filter) << c.suggested.toStdString();
  }
}

TEST_F(PlaylistWriting, AFailedSaveKeepsTheOldListAndTellsTheUser) {
  const QString list = tree_.File(QStringLiteral("lists/keep.m3u"), "#EXTM3U\r\nold.mp3\r\n");
  TMusicList many;
  // The titles alone come to more than 6000 bytes, far beyond the limit set below.
  for (int i = 0; i < 200; ++i)
    many.push_back(Entry(elsewhere_, QStringLiteral("a long title to fill the file %1").arg(i),
                         QStringLiteral("1")));
  // Files may not grow beyond 512 bytes for a moment: the new list cannot be written.
  struct rlimit previousLimit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
  // By default this signal ends the process. Ignored, it lets the write past the limit fail with
  // an error instead, so it must be set before the limit is lowered.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previousLimit;
  // Only the soft limit is lowered; a process without privileges could not raise the hard one
  // again.
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString shown;
  WhenModalShows<QMessageBox>([&shown](QMessageBox* box) {
    shown = box->text();
    box->accept();
  });
  const QString saved = SavePlaylistAs(many, kSaveM3U, list);
  // Both are put back before the checks, whose own output could otherwise hit the limit. The limit
  // goes first, so that the default handler is never in force while it is small.
  setrlimit(RLIMIT_FSIZE, &previousLimit);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_TRUE(saved.isEmpty());
  EXPECT_EQ(shown, QStringLiteral("Команду невозможно выполнить!"));
  EXPECT_EQ(ReadAll(list), QByteArray("#EXTM3U\r\nold.mp3\r\n"));
  // Nothing is left behind beside it.
  EXPECT_EQ(QDir(tree_.Path(QStringLiteral("lists"))).entryList(QDir::Files),
            (QStringList{QStringLiteral("keep.m3u"), QStringLiteral("Песня один.mp3")}));
}

TEST_F(PlaylistWriting, TheSaveDialogsNameFollowsTheChosenTypeAndTheFileGetsItsExtension) {
  const QString old = tree_.File(QStringLiteral("lists/mine.lst"), "x\r\n");
  QString boxAfterChange;
  WhenModalShows<QFileDialog>([&boxAfterChange](QFileDialog* dialog) {
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(types && box);
    // The filter constants count from one, the combo box from zero.
    EXPECT_EQ(types->currentIndex(), kSaveLST - 1);
    box->setText(QStringLiteral("renamed.txt"));
    // As the user does it: from LST up two types to PLS.
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Up);
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(types->currentIndex(), kSavePLS - 1);
    // Read before accepting, to show that the change of type alone already rewrote the extension
    // in the box.
    boxAfterChange = box->text();
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  const QString saved = SavePlaylist(entries_, 0, old);
  EXPECT_EQ(boxAfterChange, QStringLiteral("renamed.pls"));
  EXPECT_EQ(saved, tree_.Path(QStringLiteral("lists/renamed.pls")));
  // The content shows that the chosen type also decided the format, not just the file's name.
  EXPECT_TRUE(ReadAll(saved).startsWith("\xEF\xBB\xBF[playlist]\r\nNumberOfEntries=3\r\n"));
}

TEST_F(PlaylistWriting, AnEmptyListOrACancelledDialogSavesNothing) {
  // Nothing is waiting to close a dialog here, so an empty list has to return before one is
  // opened; otherwise the call would block.
  EXPECT_TRUE(SavePlaylist(TMusicList(), 0, tree_.Root()).isEmpty());
  WhenModalShows<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  EXPECT_TRUE(SavePlaylist(entries_, 0, tree_.Root()).isEmpty());
  // For a folder the suggested name is the folder's path with .m3u added, so this is where a file
  // saved despite the cancel would appear.
  EXPECT_FALSE(QFileInfo::exists(tree_.Root() + QStringLiteral(".m3u")));
}

}  // namespace
