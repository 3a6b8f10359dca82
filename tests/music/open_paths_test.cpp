// Opening a single path from outside (command line, second copy, drops) and the source
// commands with their dialogs.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

#include "list_test_support.h"
#include "music/MusicPlayer.h"
#include "music/SourceCommands.h"
#include "shell/AttentionHelpers.h"
#include "music/PlayerCore.h"

namespace {

// Runs action on the file dialog once the event loop shows it.
// Acts on the file dialog once it is the modal window, again on every tick until it has gone:
// a dialog still listing its folder may not take the first accept. The timer belongs to the
// test (scope), so that one left waiting can never act on a later test's dialog.
void WhenDialogShows(QObject* scope, std::function<void(QFileDialog*)> action) {
  // A modal dialog keeps its caller waiting in an event loop of its own, so the test cannot act
  // after the command. This timer fires inside that loop instead.
  auto* timer = new QTimer(scope);
  timer->setInterval(20);
  // Both values outlive this function and are shared by all ticks. The QPointer turns null by
  // itself when the dialog is destroyed.
  auto target = std::make_shared<QPointer<QFileDialog>>();
  auto acted = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, action, target, acted] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // The target is fixed once acted upon, so a different dialog that shows later is left alone.
    if (!*acted && dialog) *target = dialog;
    if (*acted && target->isNull()) {
      timer->stop();
      // Deleted later because this code is running in the timer's own signal.
      timer->deleteLater();
    } else if (dialog && dialog == target->data()) {
      *acted = true;
      // May run on several ticks for one dialog, so an action has to bear being repeated.
      action(dialog);
    }
  });
  // Returns at once, so this function must be called before the command that opens the dialog.
  timer->start();
}

// Gives the tests a folder with two sound files and a picture, a playlist and a text file, and
// counts how often the playlist window is asked for. Sound files from outside load their folder at
// once and request an index, while the window and dialog commands can leave an open request for
// the tick instead. The list names x.mp3, which does not exist in this fixture; the derived one
// makes it.
class OpenPaths : public FreshMusicState {
 protected:
  void SetUp() override {
    FreshMusicState::SetUp();
    folder_ = tree_.Folder(QStringLiteral("Музыка"));
    first_ = tree_.File(QStringLiteral("Музыка/01 first.mp3"));
    // The last suffix decides: ".ogg.mp3" is loaded as an mp3.
    second_ = tree_.File(QStringLiteral("Музыка/02 second.ogg.mp3"));
    tree_.File(QStringLiteral("Музыка/cover.jpg"));
    list_ = tree_.File(QStringLiteral("lists/Mix.M3U"), QByteArray("x.mp3\n"));
    text_ = tree_.File(QStringLiteral("lists/notes.txt"));
    QObject::connect(&Player(), &TMusicPlayer::ListWindowWanted, &dialogScope_, [this](ListWindowCall call) {
      EXPECT_EQ(call, ListWindowCall::Bring);
      ++windowShown_;
    });
  }
  QString folder_, first_, second_, list_, text_;
  int windowShown_ = 0;
  // Declared last and so destroyed first: its timers and connection end while the counter and the
  // paths they use still exist.
  QObject dialogScope_;
};

TEST_F(OpenPaths, ASoundFileLoadsItsFolderAndIsRequested) {
  Core().MusicSources = QStringLiteral("/somewhere/else;/and/more");
  OpenSoundPath(second_);
  EXPECT_EQ(Player().State().MusicSources, folder_);
  EXPECT_EQ(Player().State().OpenMode, kOpenDirectory);
  EXPECT_EQ(Player().State().OpenTarget, folder_);
  EXPECT_EQ(EntryPaths(), (QStringList{first_, second_}));
  EXPECT_TRUE(Player().State().IndexRequested);
  // The list is sorted by name and leaves out cover.jpg, so the second file has index 1.
  EXPECT_EQ(Player().State().RequestedIndex, 1);
  EXPECT_TRUE(Player().State().PlayOn);
  EXPECT_EQ(windowShown_, 0) << "a path from outside leaves the playlist window as it is";
  EXPECT_FALSE(Player().State().OpenRequested);
}

TEST_F(OpenPaths, ARelativePathOrAShortcutReachesTheSameFile) {
  // The link lies in the tree's root. If it were not followed, the source would be the root
  // instead of the target's folder.
  const QString link = tree_.Path(QStringLiteral("link to second.mp3"));
  ASSERT_EQ(::symlink(QFile::encodeName(second_).constData(), QFile::encodeName(link).constData()), 0);
  OpenSoundPath(link);
  EXPECT_EQ(Player().State().MusicSources, folder_);
  EXPECT_EQ(Player().State().RequestedIndex, 1);

  Core().IndexRequested = false;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(tree_.Path(QStringLiteral("lists"))));
  OpenSoundPath(QStringLiteral("../Музыка/./01 first.mp3"));
  // The working directory belongs to the whole process, and this one is removed with the test
  // tree, so it is put back.
  QDir::setCurrent(previous);
  EXPECT_TRUE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().RequestedIndex, 0);
}

// Adds the file that the playlist names, next to the list, and a sound file in a folder that is no
// source yet.
class PlaylistsAndFolders : public OpenPaths {
 protected:
  void SetUp() override {
    OpenPaths::SetUp();
    listed_ = tree_.File(QStringLiteral("lists/x.mp3"));
    elsewhere_ = tree_.File(QStringLiteral("else/y.mp3"));
  }
  QString listed_, elsewhere_;
};

TEST_F(PlaylistsAndFolders, OpenAsTheOnlySourceAndOtherFilesAreIgnored) {
  Core().MusicSources = folder_;
  EXPECT_TRUE(OpenSoundPaths({list_}));
  EXPECT_EQ(Player().State().MusicSources, list_);
  EXPECT_EQ(EntryPaths(), (QStringList{listed_}));
  EXPECT_FALSE(Player().State().IndexRequested);
  EXPECT_TRUE(Player().State().PlayOn);

  // A folder opens as "Открыть директорию" of it does, from its first entry.
  EXPECT_TRUE(OpenSoundPaths({folder_ + u'/'}));
  // The trailing slash given above is not kept in the stored source.
  EXPECT_EQ(Player().State().MusicSources, folder_);
  EXPECT_EQ(EntryPaths(), (QStringList{first_, second_}));
  EXPECT_EQ(Player().State().PlayIndex, 0);
  EXPECT_TRUE(Player().State().SuppressAdvance);

  // Switched off so that the last check can show that ignored paths do not start the music.
  Core().PlayOn = false;
  for (const QString& ignored : {text_, tree_.Path(QStringLiteral("Музыка/cover.jpg")),
                                 tree_.Path(QStringLiteral("gone.mp3")), QString()}) {
    EXPECT_FALSE(OpenSoundPaths({ignored})) << ignored.toStdString();
    EXPECT_EQ(Player().State().MusicSources, folder_) << ignored.toStdString();
    EXPECT_EQ(MusicCount(), 2);
  }
  EXPECT_FALSE(Player().State().PlayOn);
}

TEST_F(PlaylistsAndFolders, SeveralPathsOpenTheFirstAndAddTheOthersOnce) {
  // The first sound file's folder plays from that file; other lists and folders are loaded after
  // it as sources, other sound files are added once each.
  EXPECT_TRUE(OpenSoundPaths({text_, second_, elsewhere_, first_, list_, elsewhere_, second_}));
  EXPECT_EQ(Player().State().MusicSources, folder_ + u';' + list_);
  // The folder gives the first two entries and the list x.mp3. The single file y.mp3 comes last
  // although it was handed over before the list, and repeated paths add nothing.
  EXPECT_EQ(EntryPaths(), (QStringList{first_, second_, listed_, elsewhere_}));
  EXPECT_TRUE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().RequestedIndex, 1);
  EXPECT_EQ(Player().State().MusicHistory.value(0), Player().State().MusicSources) << "one load, one history entry";
  EXPECT_EQ(Player().State().MusicHistory.size(), 1);
}

TEST_F(PlaylistsAndFolders, ARequestOfAnEarlierOpenDoesNotApplyToALaterSource) {
  // Requests index 1, which would lie outside the one-entry list opened next.
  OpenSoundPath(second_);
  ASSERT_TRUE(Player().State().IndexRequested);
  // Handed over before the tick took the request: the list is another list.
  OpenSoundPath(list_);
  EXPECT_FALSE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().PlayIndex, 0);
}

TEST_F(PlaylistsAndFolders, PathsThatComeDuringALoadWaitForItAndChangeNothingBefore) {
  Core().MusicSources = folder_;
  LoadMusic(QString());
  // The load left a close command, and a pending command would hold back the tick for a reason
  // other than the one tested.
  ClearPlayerCommands();
  Core().ListIdle = false;  // a folder scan runs and lets the hand-over through
  // True means the paths were accepted, not that they are loaded.
  EXPECT_TRUE(OpenSoundPaths({elsewhere_}));
  EXPECT_EQ(Player().State().MusicSources, folder_) << "nothing is stored for a source not loaded";
  EXPECT_EQ(EntryPaths(), (QStringList{first_, second_}));
  PlayerTick();
  EXPECT_EQ(Player().State().MusicSources, folder_) << "still busy";
  Core().ListIdle = true;
  PlayerTick();
  EXPECT_EQ(Player().State().MusicSources, QFileInfo(elsewhere_).absolutePath());
  EXPECT_EQ(EntryPaths(), QStringList{elsewhere_});
  EXPECT_EQ(CurrentFile(), elsewhere_) << "the same tick starts the file";
}

TEST_F(OpenPaths, DropsOpenTheirFirstFile) {
  DropFiles({second_, first_});
  EXPECT_EQ(Player().State().RequestedIndex, 1);
  Core().IndexRequested = false;
  QMimeData data;
  // The web address is passed over, and the first local file is opened.
  data.setUrls({QUrl(QStringLiteral("https://example.com/a.mp3")), QUrl::fromLocalFile(first_)});
  DropMimeData(&data);
  EXPECT_TRUE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().RequestedIndex, 0);
  // Neither call has an expectation: an empty or null drop just has to return.
  DropFiles({});
  DropMimeData(nullptr);
}

TEST_F(OpenPaths, APathDroppedOnThePlaylistWindowIsTakenWhenForced) {
  OpenPathInWindow(false, folder_);
  EXPECT_FALSE(Player().State().OpenRequested) << "neither forced nor with Shift";
  EXPECT_EQ(windowShown_, 0);

  // A folder only raises the request here; loading it is left to the tick.
  OpenPathInWindow(true, folder_);
  EXPECT_TRUE(Player().State().OpenRequested);
  EXPECT_EQ(Player().State().OpenTarget, folder_);
  EXPECT_EQ(windowShown_, 1);

  Core().OpenRequested = false;
  // Filled so that the empty value below must come from the call, which drops the old sources
  // before the list is loaded.
  Core().MusicSources = folder_;
  OpenPathInWindow(true, list_);
  EXPECT_TRUE(Player().State().OpenRequested);
  EXPECT_TRUE(Player().State().MusicSources.isEmpty());
  EXPECT_EQ(Player().State().OpenTarget, list_);

  Core().OpenRequested = false;
  // A sound file is loaded directly, so its folder is the source and no open request remains.
  OpenPathInWindow(true, first_);
  EXPECT_FALSE(Player().State().OpenRequested);
  EXPECT_EQ(Player().State().MusicSources, folder_);
  EXPECT_EQ(Player().State().RequestedIndex, 0);
  EXPECT_TRUE(Player().State().IndexRequested);
  // One for each forced call; the first, unforced call asked for no window.
  EXPECT_EQ(windowShown_, 3);
}

TEST_F(OpenPaths, TheFolderCommandsPickAFolderStartingAtTheFirstSource) {
  Core().MusicSources = folder_ + QStringLiteral(";/elsewhere");
  QString title;
  QString startDir;
  // Starts true so that false can only have been read while the dialog was open.
  bool glideDuring = true;
  WhenDialogShows(&dialogScope_, [&](QFileDialog* dialog) {
    // Recorded on the first tick only, since a repeated tick would already see the folder set
    // below.
    if (title.isEmpty()) {
      title = dialog->windowTitle();
      startDir = dialog->directory().absolutePath();
      glideDuring = GlideEnabled();
    }
    dialog->setDirectory(tree_.Path(QStringLiteral("lists")));
    // QFileDialog declares accept as protected; through QDialog it is public, and the virtual call
    // still reaches the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  // Returns once the dialog has closed, so the captured values are complete below.
  MusicSourceCommand(nullptr, kSourceAddDir);
  EXPECT_EQ(title, QStringLiteral("Выбор директории содержащей звуковые файлы"));
  EXPECT_EQ(startDir, folder_);
  EXPECT_FALSE(glideDuring);
  EXPECT_TRUE(GlideEnabled());
  EXPECT_EQ(Player().State().OpenMode, kAddDirectory);
  EXPECT_EQ(Player().State().OpenTarget, tree_.Path(QStringLiteral("lists")));
  EXPECT_TRUE(Player().State().OpenRequested);
}

TEST_F(OpenPaths, TheListCommandsOpenAListAsADirectoryRequestAndCancelChangesNothing) {
  WhenDialogShows(&dialogScope_, [&](QFileDialog* dialog) {
    EXPECT_EQ(dialog->nameFilters().constFirst(),
              QStringLiteral("Списки M3U, M3U8, PLS, WPL, ASX (*.m3u *.m3u8 *.pls *.wpl *.asx)"));
    // Typed as a user would: selectFile leaves the name alone while the name field has the
    // focus, and the dialog may open where an earlier test's (now removed) folder was.
    dialog->setDirectory(QFileInfo(list_).absolutePath());
    // The field is found by the object name used in Qt's own dialog; a native dialog would have no
    // such child.
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(list_).fileName());
    static_cast<QDialog*>(dialog)->accept();
  });
  MusicSourceCommand(nullptr, kSourceOpenList);
  // The mode tells replacing from adding, not folder from file, so opening a list uses the
  // directory mode as well.
  EXPECT_EQ(Player().State().OpenMode, kOpenDirectory);
  EXPECT_EQ(Player().State().OpenTarget, list_);
  EXPECT_TRUE(Player().State().OpenRequested);

  Core().OpenRequested = false;
  WhenDialogShows(&dialogScope_, [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  MusicSourceCommand(nullptr, kSourceAddList);
  // The mode is stored even on cancel, but without OpenRequested the tick does not act on it.
  EXPECT_EQ(Player().State().OpenMode, kAddDirectory);
  EXPECT_FALSE(Player().State().OpenRequested);
}

}  // namespace
