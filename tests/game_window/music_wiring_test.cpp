// The music player as the game window reaches it: files dropped on the window, paths handed
// over by later starts, the music collected at the end of the creation, the source items of
// the "Музыка" menu, and the player's settings kept across a close.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <optional>

#include "game_window/MainUnit.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerState.h"
#include "music/SourceCommands.h"
#include "shell/HandOver.h"
#include "shell/Settings.h"
#include "shell/settings_private_home.h"
#include "music/PlayerCore.h"

namespace plitkon {
namespace {

class MusicInTheMainWindow : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    ASSERT_TRUE(tree_.isValid());
    FreshPlayer();
    folder_ = Folder(QStringLiteral("Музыка"));
    first_ = File(QStringLiteral("Музыка/01 first.mp3"));
    second_ = File(QStringLiteral("Музыка/02 second.flac"));
    text_ = File(QStringLiteral("Музыка/notes.txt"));
    other_ = Folder(QStringLiteral("other"));
    otherSong_ = File(QStringLiteral("other/song.wav"));
    list_ = File(QStringLiteral("Mix.m3u"));
  }
  void TearDown() override {
    SetOpenSoundPathHandler({});
    ClearReceivedPaths();
    PrivateSettingsHome::TearDown();
  }

  // A player as at a fresh start; nothing may fall back on the real data folder.
  void FreshPlayer() {
    player_.reset();
    player_.emplace();
    SetDefaultMusicSource(tree_.filePath(QStringLiteral("no Sound here")));
  }

  QString Folder(const QString& relative) {
    const QString path = tree_.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }
  // The list reads only directory entries: a byte is enough for a "sound file".
  QString File(const QString& relative) {
    const QString path = tree_.filePath(relative);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    return path;
  }

  std::unique_ptr<TMainForm> Open() {
    auto window = std::make_unique<TMainForm>(Player());
    window->show();
    return window;
  }

  static QStringList EntryPaths() {
    QStringList paths;
    for (const auto& entry : Player().State().MusicList) paths.append(entry->S2);
    return paths;
  }

  std::optional<TMusicPlayer> player_;
  QTemporaryDir tree_;
  QString folder_, first_, second_, text_, other_, otherSong_, list_;
};

// Carries one local file, as a file manager's drag does.
std::unique_ptr<QMimeData> FileDrag(const QString& path) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls({QUrl::fromLocalFile(path)});
  return data;
}

bool DragEnterAccepted(QWidget* window, const QMimeData* data) {
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  return enter.isAccepted();
}

// A whole drag: it enters the window, and is dropped when the window takes it.
void Drop(QWidget* window, const QMimeData* data) {
  if (!DragEnterAccepted(window, data)) return;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
}

TEST_F(MusicInTheMainWindow, OnlyDragsOfLocalFilesAreTaken) {
  auto w = Open();
  const struct {
    const char* what;
    QList<QUrl> urls;
    QString text;
    bool accepted;
  } cases[] = {{"a sound file", {QUrl::fromLocalFile(second_)}, {}, true},
               {"a text file", {QUrl::fromLocalFile(text_)}, {}, true},
               {"a web address, then a file",
                {QUrl(QStringLiteral("https://example.com/a.mp3")), QUrl::fromLocalFile(first_)}, {}, true},
               {"a web address", {QUrl(QStringLiteral("https://example.com/a.mp3"))}, {}, false},
               {"plain text", {}, QStringLiteral("just some words"), false}};
  for (const auto& c : cases) {
    QMimeData data;
    if (!c.urls.isEmpty()) data.setUrls(c.urls);
    if (!c.text.isEmpty()) data.setText(c.text);
    EXPECT_EQ(DragEnterAccepted(w.get(), &data), c.accepted) << c.what;
  }
  EXPECT_TRUE(EntryPaths().isEmpty()) << "a drag that is not dropped opens nothing";
}

TEST_F(MusicInTheMainWindow, ADroppedSoundFileLoadsItsFolderAndIsRequestedATextFileChangesNothing) {
  auto w = Open();
  Core().MusicSources = other_;
  Drop(w.get(), FileDrag(second_).get());
  EXPECT_EQ(Player().State().MusicSources, folder_) << "the folder, without a trailing separator";
  EXPECT_EQ(EntryPaths(), (QStringList{first_, second_}));
  EXPECT_TRUE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().RequestedIndex, 1);

  Core().IndexRequested = false;
  Core().RequestedIndex = 0;
  Drop(w.get(), FileDrag(text_).get());
  EXPECT_EQ(Player().State().MusicSources, folder_);
  EXPECT_EQ(EntryPaths(), (QStringList{first_, second_}));
  EXPECT_FALSE(Player().State().IndexRequested);
  EXPECT_FALSE(Player().State().OpenRequested);
}

TEST_F(MusicInTheMainWindow, HandedOverPathsReachThePlayerOnlyWhileTheWindowLives) {
  auto w = Open();
  // Our own later copy's text for two paths: the folder opens, the other folder's song joins it.
  ReceiveHandOver(HandOverText({folder_, otherSong_}, QDir::currentPath()));
  EXPECT_EQ(Player().State().MusicSources, folder_);
  EXPECT_EQ(EntryPaths(), (QStringList{first_, second_, otherSong_}));
  EXPECT_FALSE(Player().State().IndexRequested);
  EXPECT_TRUE(ReceivedPaths().isEmpty());

  w.reset();
  Core().MusicSources.clear();
  ReceiveHandOver(list_);
  EXPECT_TRUE(Player().State().MusicSources.isEmpty()) << "no player behind a closed window";
  EXPECT_EQ(ReceivedPaths(), QStringList{list_});
}

TEST_F(MusicInTheMainWindow, StartingOpensTheGivenPathsOrLoadsTheSavedSources) {
  const QString ogg = File(QStringLiteral("other/tune.ogg"));
  const struct {
    const char* what;
    QStringList arguments;
    QStringList entries;
    bool requested;
    QString source;
  } cases[] = {{"a file given", {second_}, {first_, second_}, true, folder_},
               {"nothing given", {}, {otherSong_}, false, other_},
               // A folder opens as "Открыть директорию" of it does.
               {"a folder given", {folder_ + u'/'}, {first_, second_}, false, folder_},
               // The first file's folder plays from that file; the others join the list once.
               {"several files", {second_, otherSong_, first_, otherSong_}, {first_, second_, otherSong_}, true, folder_},
               // Nothing the player can use: the start is that of a plain start.
               {"a file of another type", {ogg}, {otherSong_}, false, other_},
               {"a missing file", {tree_.filePath(QStringLiteral("gone.mp3"))}, {otherSong_}, false, other_}};
  for (const auto& c : cases) {
    FreshPlayer();
    WriteString(QStringLiteral("DirOfMusic"), other_);
    auto w = Open();
    w->StartMusic(c.arguments);
    EXPECT_EQ(EntryPaths(), c.entries) << c.what;
    EXPECT_EQ(Player().State().IndexRequested, c.requested) << c.what;
    if (c.requested) {
      EXPECT_EQ(Player().State().RequestedIndex, 1) << c.what;
    }
    EXPECT_EQ(Player().State().MusicSources, c.source) << c.what;
    EXPECT_EQ(Player().State().MusicHistory.value(0), c.source) << c.what;
  }
}

TEST_F(MusicInTheMainWindow, TheMusicSettingsAndHistorySurviveACloseAndANewWindow) {
  const QString sources = folder_ + u';' + list_;
  {
    auto w = Open();
    // Changed while the window runs: what is written is the player's state at the end.
    Core().MusicSources = sources;
    Core().IncludeSubdirs = true;
    RecordSources(other_);
    RecordSources(sources);
  }
  EXPECT_EQ(ReadString(QStringLiteral("DirOfMusic"), {}), sources);
  FreshPlayer();
  auto w = Open();
  EXPECT_EQ(Player().State().MusicSources, sources);
  EXPECT_TRUE(Player().State().IncludeSubdirs);
  EXPECT_EQ(Player().State().MusicHistory, (QStringList{sources, other_}));
}

TEST_F(MusicInTheMainWindow, TheSourceItemsAskForAFolderOrAList) {
  auto w = Open();
  const struct {
    const char* item;
    int tag;
  } items[] = {{"MIOpenDir", kSourceOpenDir}, {"MIAddDir", kSourceAddDir},
               {"MIOpenList", kSourceOpenList}, {"MIAddList", kSourceAddList}};
  for (const auto& i : items) {
    QAction* action = w->Item(QString::fromLatin1(i.item));
    ASSERT_NE(action, nullptr) << i.item;
    EXPECT_TRUE(action->isEnabled()) << i.item;
    EXPECT_EQ(action->data().toInt(), i.tag) << i.item;
  }

  // Picks the folder "other" in whatever dialog opens next.
  QString title;
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, &title, this] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      title = dialog->windowTitle();
      dialog->setDirectory(other_);
      static_cast<QDialog*>(dialog)->accept();
    }
  });
  poll->start();
  w->Item(QStringLiteral("MIAddDir"))->trigger();
  EXPECT_EQ(title, FolderPickerTitle());
  EXPECT_EQ(Player().State().OpenMode, kAddDirectory);
  EXPECT_EQ(QFileInfo(Player().State().OpenTarget).canonicalFilePath(),
            QFileInfo(other_).canonicalFilePath());
  EXPECT_TRUE(Player().State().OpenRequested);
}

}  // namespace
}  // namespace plitkon
