// The playlist window's commands offscreen, with the real list in a temporary folder: the key
// table, playing a line, moving, deleting and sorting entries, editing a title, the history,
// saving, the speed box, the find box and the step back; volume and mute against the sound
// server's null sink.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QContextMenuEvent>

#include "music/ListEdits.h"
#include "music/FrameUnit.h"
#include "music/MixerControl.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/PlaylistReader.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/PlaylistCommands.h"
#include "music_ui/MusicStatusBar.h"
#include "music_ui/MusicUnit.h"
#include "music_ui/PlaylistKeys.h"
#include "platform/audio_fixtures.h"
#include "shell/InputUnit.h"
#include "shell/Settings.h"
#include "shell/TextHelpers.h"
#include "shell/settings_private_home.h"
#include "music/PlayerCore.h"

namespace {

// Acts on the next modal window of type T once the event loop shows it.
template <typename T>
void WhenModalShows(QObject* scope, std::function<void(T*)> action) {
  // Has to be armed before the call that opens the dialog, because that call does not return until
  // the dialog closes; the timer fires inside the dialog's own event loop. The scope object is the
  // timer's parent, so a timer that never meets its window ends with it.
  auto* timer = new QTimer(scope);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    // A modal window of another type, or none at all, leaves the timer running for the next try.
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before the action, which may run events itself and would otherwise be entered a
      // second time. The timer is deleted later because this code runs inside its own signal.
      timer->stop();
      timer->deleteLater();
      action(dialog);
    }
  });
  timer->start();
}

// Types text of any script (QTest's key clicks know Latin only), as an input method delivers
// it: the text with no key code.
void TypeText(QWidget* widget, const QString& text) {
  // sendEvent delivers at once, so the text is in the widget when this returns. Each QChar goes as
  // one key press, which suits the Cyrillic used here; a character made of two UTF-16 units would
  // arrive in halves.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

// The bool says whether the key was pressed in the list: Delete counts there and nowhere else.
// Enter edits the title with Shift alone and plays with the other combinations listed, F4 closes
// with Alt alone and otherwise adds a list, and Ctrl+S with Shift added does nothing.
TEST(PlaylistKeys, EachKeyCountsWithItsExactModifiers) {
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool list;
    PlaylistKey command;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, true, PlaylistKey::PlaySelected},
      {Qt::Key_Enter, Qt::KeypadModifier, true, PlaylistKey::PlaySelected},
      {Qt::Key_Return, Qt::ShiftModifier, true, PlaylistKey::EditTitle},
      {Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, true, PlaylistKey::PlaySelected},
      {Qt::Key_Return, Qt::AltModifier, true, PlaylistKey::PlaySelected},
      {Qt::Key_S, Qt::ControlModifier, true, PlaylistKey::Save},
      {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, true, PlaylistKey::None},
      {Qt::Key_F, Qt::ControlModifier, true, PlaylistKey::Find},
      {Qt::Key_Z, Qt::ControlModifier, true, PlaylistKey::Undo},
      {Qt::Key_F4, Qt::AltModifier, true, PlaylistKey::Close},
      {Qt::Key_F4, Qt::NoModifier, true, PlaylistKey::AddList},
      {Qt::Key_F4, Qt::ControlModifier, true, PlaylistKey::AddList},
      {Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, true, PlaylistKey::AddList},
      {Qt::Key_F1, Qt::NoModifier, false, PlaylistKey::OpenDir},
      {Qt::Key_F2, Qt::AltModifier, false, PlaylistKey::OpenList},
      {Qt::Key_F3, Qt::NoModifier, false, PlaylistKey::AddDir},
      {Qt::Key_F6, Qt::ShiftModifier, false, PlaylistKey::Next},
      {Qt::Key_F7, Qt::NoModifier, false, PlaylistKey::Random},
      {Qt::Key_F9, Qt::NoModifier, false, PlaylistKey::ScreenSaver},
      {Qt::Key_F11, Qt::NoModifier, false, PlaylistKey::Sound},
      {Qt::Key_F12, Qt::NoModifier, false, PlaylistKey::GameWindow},
      {Qt::Key_Space, Qt::NoModifier, true, PlaylistKey::Pause},
      {Qt::Key_Escape, Qt::NoModifier, true, PlaylistKey::CancelAndClose},
      {Qt::Key_Delete, Qt::NoModifier, true, PlaylistKey::Delete},
      {Qt::Key_Delete, Qt::NoModifier, false, PlaylistKey::None},
      {Qt::Key_F5, Qt::NoModifier, true, PlaylistKey::None},
      {Qt::Key_A, Qt::NoModifier, true, PlaylistKey::None},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaylistKeyOf(c.key, c.modifiers, c.list), c.command) << c.key << " " << c.modifiers.toInt();
}

// Gives each test a shown playlist window over a folder of four small files. Tests set up the
// shared state through Core(), act on the window or its commands, and read the outcome back
// through Player().State() and the widgets.
class PlaylistCommands : public PrivateSettingsHome {
 protected:
  // The order counts: the private settings home comes first, the files must exist before LoadMusic
  // reads the folder, and the list must be loaded before the window is filled from it.
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    folder_ = tree_.path() + QStringLiteral("/Музыка");
    QDir().mkpath(folder_);
    // Sizes 1..4 bytes: the totals show which entry went.
    int size = 0;
    // a to d get 1, 2, 3 and 4 bytes, 10 in all. Without d the total is 6, without a it is 9. Each
    // file is closed at the end of its turn, so the sizes are on disk before the list is loaded.
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) {
      QFile file(folder_ + u'/' + QString::fromLatin1(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(++size, 'x'));
    }
    // LoadMusic is called with an empty string, so the folder to read has to be set here
    // beforehand.
    Core().MusicSources = folder_;
    LoadMusic(QString());
    ClearPlayerCommands();
    form_ = std::make_unique<TMusicForm>(Player(), nullptr, QRect(100, 100, 300, 400));
    // The unique_ptr owns the window. If closing it deleted it as well, the pointer would later
    // delete it a second time.
    form_->setAttribute(Qt::WA_DeleteOnClose, false);
    form_->LetCaption();
    form_->LetListBox(true);
    form_->SetTotal();
    form_->show();
    // Focus and visibility checks need a window that is really on the screen, and show() alone
    // does not wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  void TearDown() override {
    // The window goes while the settings home and the player it was given still exist.
    form_.reset();
    PrivateSettingsHome::TearDown();
  }
  // Reads the player's own list, not the widget, so a test can check the entries and the displayed
  // lines separately.
  QStringList Titles() const {
    QStringList titles;
    for (const auto& entry : Player().State().MusicList) titles.append(entry->S1);
    return titles;
  }
  // Sends the key straight to the list box, whichever widget has the focus.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(form_->ListBox1(), static_cast<Qt::Key>(key), modifiers);
  }

  TMusicPlayer player_;
  QTemporaryDir tree_;
  QString folder_;
  std::unique_ptr<TMusicForm> form_;
  // Parent of the timers that WhenModalShows starts, so one still waiting ends with the test.
  QObject dialogs_;
};

// Starts with music switched off and paused, so both flags have to be changed by Enter itself.
// Playing shows up here as a request: IndexRequested together with the index of the line.
TEST_F(PlaylistCommands, EnterPlaysTheLineWithMusicSwitchedOnAndUnpaused) {
  Core().PlayOn = false;
  Core().PauseOn = true;
  form_->ListBox1()->setFocus();
  form_->ListBox1()->SelectEntry(2);
  Key(Qt::Key_Return);
  EXPECT_TRUE(Player().State().PlayOn);
  EXPECT_FALSE(Player().State().PauseOn);
  EXPECT_TRUE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().RequestedIndex, 2);
  EXPECT_TRUE(Player().State().SuppressAdvance);
  EXPECT_TRUE(form_->Item(QStringLiteral("TBPlay"))->isChecked());
  Key(Qt::Key_Space);
  EXPECT_TRUE(Player().State().PauseOn) << "Space pauses";
}

// The second argument is the place the entry has after the move: in c, a, b, d, moving 0 to 3
// gives a, b, d, c. Moving an entry onto its own place leaves the order alone.
TEST_F(PlaylistCommands, MovingAnEntryReordersTheLinesAndKeepsItSelected) {
  form_->Commands().ReorderEntry(2, 0);
  EXPECT_EQ(Titles(), (QStringList{"c", "a", "b", "d"}));
  EXPECT_EQ(form_->ListBox1()->SelectedEntry(), 0);
  EXPECT_EQ(form_->ListBox1()->model()->index(0, 0).data().toString(), u"c");
  form_->Commands().ReorderEntry(0, 3);
  EXPECT_EQ(Titles(), (QStringList{"a", "b", "d", "c"}));
  form_->Commands().ReorderEntry(1, 1);
  EXPECT_EQ(Titles(), (QStringList{"a", "b", "d", "c"}));
}

TEST_F(PlaylistCommands, DeletingTheLastLineSelectsTheNewLastAndShrinksTheTotals) {
  form_->ListBox1()->setFocus();
  form_->ListBox1()->SelectEntry(3);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Titles(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(form_->ListBox1()->SelectedEntry(), 2);
  EXPECT_EQ(form_->StatusBar1()->Panel(0)->text(), QStringLiteral("Файлов: 3    ") + OccupiedText(6));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Titles(), (QStringList{"a", "b", "c", "d"})) << "Ctrl+Z brings it back";
  EXPECT_EQ(form_->StatusBar1()->Panel(0)->text(), QStringLiteral("Файлов: 4    ") + OccupiedText(10));
}

TEST_F(PlaylistCommands, TheLinesFollowEditsMadeByOtherHands) {
  // Edits that do not come through this window (another list window, the media player
  // service) reach its lines and totals through the player alone.
  form_->ListBox1()->SelectEntry(1);
  // Calls the list edit directly, past the window's commands, so the window has to hear of it from
  // the player.
  ASSERT_TRUE(DeleteEntry(0));
  EXPECT_EQ(form_->ListBox1()->model()->rowCount(), 3);
  EXPECT_EQ(form_->ListBox1()->model()->index(0, 0).data().toString(), u"b");
  EXPECT_EQ(form_->StatusBar1()->Panel(0)->text(), QStringLiteral("Файлов: 3    ") + OccupiedText(9));
  EXPECT_EQ(form_->ListBox1()->SelectedEntry(), 1) << "the chosen place stays chosen";
  ASSERT_TRUE(EditEntryTitle(2, QStringLiteral("Другое")));
  EXPECT_EQ(form_->ListBox1()->model()->index(2, 0).data().toString(), u"Другое");
  // One step back returns the deleted line, although a title was edited after the deletion.
  ASSERT_TRUE(UndoListEdit());
  EXPECT_EQ(form_->ListBox1()->model()->rowCount(), 4);
  // With false the files are added to the list instead of replacing it. A file that is already
  // listed is taken a second time, which makes five lines.
  AddChosenFiles({folder_ + QStringLiteral("/a.mp3")}, false);
  EXPECT_EQ(form_->ListBox1()->model()->rowCount(), 5);
  EXPECT_EQ(Player().State().RandomOrder.size(), 5u) << "the random order takes the added file in";
}

TEST_F(PlaylistCommands, ADirectionRightAfterAKeySortsByThatKeyTheOtherWay) {
  form_->ListBox1()->SelectEntry(1);  // "b"
  form_->Item(QStringLiteral("MIName"))->trigger();
  form_->Item(QStringLiteral("MIDown"))->trigger();
  EXPECT_EQ(Titles(), (QStringList{"d", "c", "b", "a"}));
  EXPECT_EQ(form_->Commands().SortType(), 2);
  EXPECT_EQ(form_->Commands().SortDirection(), 101);
  EXPECT_EQ(form_->ListBox1()->SelectedEntry(), 2) << "the selected entry is found in its new place";
  // A new key keeps the direction. The sizes grow with the names, so descending sizes 4, 3, 2, 1
  // give the same order as descending names.
  form_->Item(QStringLiteral("MISize"))->trigger();
  EXPECT_EQ(Titles(), (QStringList{"d", "c", "b", "a"})) << "descending sizes";
}

TEST_F(PlaylistCommands, ATitleEditThatChangesNothingChangesNothing) {
  form_->ListBox1()->SelectEntry(0);
  // The first dialog is accepted untouched, and neither the title nor S3 may change. The second
  // shows that spaces around a new title are cut off.
  WhenModalShows<TInputForm>(&dialogs_, [](TInputForm* input) { input->OKBtn->click(); });
  form_->Commands().EditSelectedTitle();
  EXPECT_EQ(GetEntry(0)->S1, u"a");
  EXPECT_TRUE(GetEntry(0)->S3.isEmpty());
  WhenModalShows<TInputForm>(&dialogs_, [](TInputForm* input) {
    input->CB1->setEditText(QStringLiteral("  Новое  "));
    input->OKBtn->click();
  });
  form_->Commands().EditSelectedTitle();
  EXPECT_EQ(GetEntry(0)->S1, u"Новое");
  EXPECT_EQ(form_->ListBox1()->model()->index(0, 0).data().toString(), u"Новое");
}

// A list whose drags are recorded instead of carried out.
class DragRecordingList : public TMusicListBox {
 public:
  using TMusicListBox::startDrag;
  Qt::DropActions allowed;
  Qt::DropAction proposed = Qt::IgnoreAction;
  QList<QUrl> urls;

 protected:
  // Stands in for the real drag, which would wait for a mouse. The addresses are copied out here
  // because the mime data belongs to the drag and does not outlast it. IgnoreAction reports a drop
  // that nobody accepted.
  Qt::DropAction RunDrag(QDrag* drag, Qt::DropActions allowedActions, Qt::DropAction proposedAction) override {
    allowed = allowedActions;
    proposed = proposedAction;
    urls = drag->mimeData()->urls();
    return Qt::IgnoreAction;
  }
};

// A line dragged out of the list offers its file to copy or link, never to move: a file
// manager that honoured a move would take the user's sound file out of its folder.
TEST_F(PlaylistCommands, ALineDraggedOutOffersItsFileToCopyOrLinkNeverToMove) {
  // A separate list without a form around it, so its model has to be filled from the loaded
  // entries by hand.
  DragRecordingList list;
  list.Model()->Refill();
  list.SelectEntry(1);
  // Move is offered on purpose, so the list has to take it out itself and add the link.
  list.startDrag(Qt::MoveAction | Qt::CopyAction);
  ASSERT_EQ(list.urls.size(), 1);
  EXPECT_EQ(list.urls.front().toLocalFile(), GetEntry(1)->S2);
  EXPECT_FALSE(list.allowed.testFlag(Qt::MoveAction));
  EXPECT_TRUE(list.allowed.testFlag(Qt::CopyAction));
  EXPECT_TRUE(list.allowed.testFlag(Qt::LinkAction));
  EXPECT_EQ(list.proposed, Qt::CopyAction);
}

// In one-click mode the user's own arrow-key move plays the line; the selections the program
// makes on its own (after a delete, a sort, an undo, a letter typed to find a line) never do.
TEST_F(PlaylistCommands, OneClickModePlaysOnlyTheUsersOwnMoves) {
  form_->Item(QStringLiteral("TBOneClick"))->setChecked(true);
  // Clears a request left from before, which played() would otherwise take for a new one.
  Core().IndexRequested = false;
  form_->ListBox1()->setFocus();
  form_->ListBox1()->SelectEntry(1);
  int started = 0;
  QObject::connect(&Player(), &TMusicPlayer::TrackStarted, form_.get(), [&started] { ++started; });
  // Asked for, or already handed to the playback thread.
  const auto played = [&started] { return Player().State().IndexRequested || started > 0; };
  Key(Qt::Key_Delete);
  EXPECT_FALSE(played()) << "Delete";
  form_->Item(QStringLiteral("MIName"))->trigger();
  form_->Item(QStringLiteral("MIDown"))->trigger();
  EXPECT_FALSE(played()) << "a sort";
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(played()) << "Ctrl+Z";
  // The letter selects the line beginning with it, a selection made by the list and not by an
  // arrow key.
  Key(Qt::Key_C);
  EXPECT_FALSE(played()) << "a letter typed into the list";
  form_->LetListBox(true);
  EXPECT_FALSE(played()) << "the lines made again";

  form_->ListBox1()->SelectEntry(0);
  Key(Qt::Key_Down);
  EXPECT_TRUE(played()) << "the user's arrow key";
  // A request still waiting has its line in RequestedIndex; one already taken over has it in
  // PlayIndex.
  EXPECT_EQ(Player().State().IndexRequested ? Player().State().RequestedIndex : Player().State().PlayIndex, 1);
}

// A right click anywhere on the control bar opens the window's menu; Qt's own menu, which
// could hide both bars with nothing left to bring them back, never shows.
TEST_F(PlaylistCommands, TheControlBarsRightButtonOpensTheWindowsMenu) {
  // QMainWindow shows no menu of its own when this returns null.
  EXPECT_EQ(form_->createPopupMenu(), nullptr);
  QToolBar* bar = form_->ToolBar2();
  QWidget* button = bar->widgetForAction(form_->Item(QStringLiteral("TBNext")));
  ASSERT_NE(button, nullptr);
  // Each point is in the coordinates of its own target: inside a button, at the right end of the
  // bar, and on the form level with the bar.
  const struct {
    const char* where;
    QWidget* target;
    QPoint at;
  } places[] = {{"a button", button, QPoint(2, 2)},
                {"the bar beside its buttons", bar, QPoint(bar->width() - 2, bar->height() / 2)},
                {"the room beside the bars", form_.get(), QPoint(form_->width() - 3, bar->y() + 2)}};
  for (const auto& p : places) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, p.at, p.target->mapToGlobal(p.at));
    QApplication::sendEvent(p.target, &event);
    // The event has been handled by now and the menu still stands open, so opening it must not
    // wait for a choice.
    EXPECT_TRUE(form_->PopupMenu1()->isVisible()) << p.where;
    EXPECT_FALSE(form_->Item(QStringLiteral("MIFile"))->isEnabled()) << p.where;
    // Without this the menu left open by one place would let the next place pass.
    form_->PopupMenu1()->hide();
  }
  // The toggle actions are the other way to hide a bar, so they are switched off too.
  for (QToolBar* each : {form_->ToolBar1(), form_->ToolBar2()})
    EXPECT_FALSE(each->toggleViewAction()->isEnabled());
}

// The title goes to the entry that was chosen, wherever it stands after the dialog, and
// nowhere when that entry has gone while the dialog was open.
TEST_F(PlaylistCommands, ATitleEditFollowsItsEntryThroughChangesMadeDuringTheDialog) {
  form_->ListBox1()->SelectEntry(0);  // "a"
  // Runs while EditSelectedTitle waits for its dialog. By the time OK is clicked, "a" stands at 3
  // and "b" at 0, so a title written to the remembered line number would rename "b".
  WhenModalShows<TInputForm>(&dialogs_, [this](TInputForm* input) {
    form_->Commands().ReorderEntry(0, 3);  // another hand moves it meanwhile
    input->CB1->setEditText(QStringLiteral("Новое"));
    input->OKBtn->click();
  });
  form_->Commands().EditSelectedTitle();
  EXPECT_EQ(Titles(), (QStringList{"b", "c", "d", "Новое"}));

  form_->ListBox1()->SelectEntry(0);  // "b"
  const QString other = tree_.path() + QStringLiteral("/Другая");
  QDir().mkpath(other);
  for (const char* name : {"x.mp3", "y.mp3"}) {
    QFile file(other + u'/' + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  WhenModalShows<TInputForm>(&dialogs_, [other](TInputForm* input) {
    Core().MusicSources = other;  // a hand-over loads another folder meanwhile
    LoadMusic(QString());
    input->CB1->setEditText(QStringLiteral("Другое"));
    input->OKBtn->click();
  });
  form_->Commands().EditSelectedTitle();
  EXPECT_EQ(Titles(), (QStringList{"x", "y"})) << "nothing written where the entry was";
}

// Every playlist window shows the whole history when it opens, not only the first one.
TEST_F(PlaylistCommands, EachNewWindowShowsTheWholeHistory) {
  // Two sources are recorded, so the history holds a place other than the folder being played.
  RecordSources(QStringLiteral("/elsewhere"));
  RecordSources(folder_);
  for (int opening = 1; opening <= 2; ++opening) {
    // The new window is built before the assignment destroys the previous one, so for a moment two
    // windows exist and the later one must still get the full history.
    form_ = std::make_unique<TMusicForm>(Player(), nullptr, QRect(100, 100, 300, 400));
    QMenu* history = form_->PopupMenu1()->findChild<QAction*>(QStringLiteral("MIRepeat"))->menu();
    ASSERT_NE(history, nullptr);
    QStringList shown;
    // Separators are actions as well and would spoil the count.
    for (QAction* item : history->actions())
      if (!item->isSeparator()) shown.append(item->text());
    EXPECT_TRUE(shown.join(u'|').contains(QStringLiteral("elsewhere"))) << opening;
    EXPECT_GE(shown.size(), 2) << opening;
    EXPECT_TRUE(form_->Item(QStringLiteral("TBRepeat"))->isEnabled()) << opening;
  }
}

TEST_F(PlaylistCommands, TheHistoryOpensItsItemAndIsClearedOnlyWithTheUsersYes) {
  // The history is written straight into the shared state, so the menu has to be rebuilt by
  // LetMenuMusic before its items can be used.
  Core().MusicHistory = QStringList{folder_, QStringLiteral("/elsewhere")};
  form_->LetMenuMusic();
  QMenu* history = form_->PopupMenu1()->findChild<QAction*>(QStringLiteral("MIRepeat"))->menu();
  ASSERT_NE(history, nullptr);
  // The second item is the path that is not on disk. That does no harm, as the click is checked
  // only for the request it leaves.
  history->actions().at(1)->trigger();
  EXPECT_EQ(Player().State().OpenTarget, u"/elsewhere");
  EXPECT_EQ(Player().State().OpenMode, kOpenFromHistory);
  EXPECT_TRUE(Player().State().OpenRequested);

  // No comes first: it must leave the history and the button as they are, and Yes then still has
  // something to clear.
  for (const bool yes : {false, true}) {
    WhenModalShows<QMessageBox>(&dialogs_, [yes](QMessageBox* box) {
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    form_->ClearHistory();
    EXPECT_EQ(Player().State().MusicHistory.isEmpty(), yes);
    EXPECT_EQ(form_->Item(QStringLiteral("TBRepeat"))->isEnabled(), !yes);
  }
}

TEST_F(PlaylistCommands, SavingMakesTheFileTheOnlySourceAndItReadsBack) {
  const QString saved = tree_.path() + QStringLiteral("/Мой список.m3u");
  // "fileNameEdit" is the name of the input line in Qt's own file dialog, so this relies on that
  // dialog and not a native one. accept() is protected in QFileDialog but public in QDialog;
  // through the cast the virtual call still reaches the file dialog's version.
  WhenModalShows<QFileDialog>(&dialogs_, [saved](QFileDialog* dialog) {
    dialog->setDirectory(QFileInfo(saved).absolutePath());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(saved).fileName());
    static_cast<QDialog*>(dialog)->accept();
  });
  // Sent to the window itself, so saving must work without the list having the focus.
  QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Player().State().MusicSources, saved);
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Список - Мой список.m3u"));
  QStringList read;
  // The reader calls back for each entry it finds; the names are collected to show that content
  // and order survive the round trip.
  ReadPlaylistFile(saved, [&read](const QString& path, int, bool, const FileFacts&, const PlaylistContext&) {
    read.append(QFileInfo(path).fileName());
  });
  EXPECT_EQ(read, (QStringList{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
}

TEST_F(PlaylistCommands, TheSpeedBoxKeepsItsValueWithinOneToTwoHundred) {
  QSpinBox* speed = form_->SESpeed();
  form_->resize(900, 400);  // the box on its bar, not in the bar's overflow
  QApplication::processEvents();
  emit Player().SpeedControlChanged(true);  // a file whose speed can change plays
  ASSERT_TRUE(speed->isEnabled());
  // A plain QSpinBox with this range would refuse the last digit of 500 and, for 0, return to its
  // previous value. Here the box has to accept the typed text and bring it to the nearest limit.
  for (auto [typed, kept] : {std::pair{"150", 150}, {"500", 200}, {"0", 1}}) {
    // Typed as a user would, then the box left.
    speed->setFocus();
    speed->selectAll();
    QTest::keyClicks(speed, QString::fromLatin1(typed));
    QTest::keyClick(speed, Qt::Key_Return);
    EXPECT_EQ(speed->value(), kept) << typed;
    // The player counts in tenths of a percent: 150 in the box becomes 1500, and the limits become
    // 10 and 2000.
    EXPECT_EQ(Player().State().RequestedSpeed, kept * 10) << typed;
  }
}

TEST_F(PlaylistCommands, TheSpeedBoxFollowsASpeedSetElsewhereAtOnce) {
  QSpinBox* speed = form_->SESpeed();
  form_->ListBox1()->setFocus();
  // As the media-player service's Rate sets it: no tick runs in between.
  SetPlaySpeed(500);
  // Read directly after the call, without running the event loop, so the box must be updated
  // within SetPlaySpeed. 500 tenths are 50 percent.
  EXPECT_EQ(speed->value(), 50);
  SetPlaySpeed(2000);
  EXPECT_EQ(speed->value(), 200);
}

TEST_F(PlaylistCommands, TheFindBoxSelectsMatchesPlaysOnEnterAndEscClosesOnlyIt) {
  // Changes the entry behind the window's back, so the lines are made again right after.
  GetEntry(2)->S1 = QStringLiteral("Кино - Звезда");
  form_->LetListBox(true);
  form_->ListBox1()->setFocus();
  form_->ListBox1()->SelectEntry(0);
  Key(Qt::Key_F, Qt::ControlModifier);
  QLineEdit* find = form_->Commands().FindBox();
  ASSERT_NE(find, nullptr);
  EXPECT_TRUE(find->isVisible());
  // Typed in capitals while the title has "Кино", so the match has to ignore case for Cyrillic as
  // well.
  TypeText(find, QStringLiteral("КИНО"));
  EXPECT_EQ(find->text(), QStringLiteral("КИНО"));
  EXPECT_EQ(form_->ListBox1()->SelectedEntry(), 2);
  Core().PlayOn = false;
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_TRUE(Player().State().IndexRequested);
  EXPECT_EQ(Player().State().RequestedIndex, 2);
  // In the list Esc closes the whole window, so the box has to keep the key to itself.
  QTest::keyClick(find, Qt::Key_Escape);
  EXPECT_FALSE(find->isVisible());
  EXPECT_TRUE(form_->isVisible()) << "Esc closed the box alone";
}

TEST_F(PlaylistCommands, VolumeAndMuteGoBothWaysBetweenTheWindowAndTheSoundServer) {
  using namespace audio_fixtures;
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  const QString sinkName = QStringLiteral("plitkon_window_mixer");
  // A sink made for this test takes the volume changes, so the user's own output is not touched.
  // It is made the default for the time of the test, and the previous default is remembered first.
  OwnNullSink sink(sinkName);
  const QString previous = Pactl({QStringLiteral("get-default-sink")});
  Pactl({QStringLiteral("set-default-sink"), sinkName});
  plitkon::TFrameForm* frame = plitkon::CreateFrameForm();
  frame->MixerCreate();
  // The window from SetUp was built before the mixer was created, so a new one is made. The old
  // one is destroyed first, so just one window answers to the mixer.
  form_.reset();
  form_ = std::make_unique<TMusicForm>(Player(), nullptr, QRect(100, 100, 300, 400));
  form_->setAttribute(Qt::WA_DeleteOnClose, false);
  ASSERT_TRUE(form_->TrackBar1()->isEnabled());

  form_->TrackBar1()->setValue(40);
  // The change passes through the sound server and comes back through the event loop, so the
  // checks in both directions keep trying for a while instead of looking once.
  QTRY_VERIFY(Pactl({QStringLiteral("get-sink-volume"), sinkName}).contains(QStringLiteral("40%")));
  Pactl({QStringLiteral("set-sink-volume"), sinkName, QStringLiteral("75%")});
  QTRY_COMPARE(form_->TrackBar1()->value(), 75);

  form_->Item(QStringLiteral("TBMute"))->trigger();
  QTRY_VERIFY(Pactl({QStringLiteral("get-sink-mute"), sinkName}).contains(QStringLiteral("yes")));
  // Unmuted from outside, so the button has to come up without a click.
  Pactl({QStringLiteral("set-sink-mute"), sinkName, QStringLiteral("0")});
  QTRY_VERIFY(!form_->Item(QStringLiteral("TBMute"))->isChecked());

  // The window goes before the frame, which holds the mixer the window works with.
  form_.reset();
  plitkon::DestroyFrameForm();
  // If the server named no default at the start, there is nothing to put back.
  if (!previous.isEmpty()) Pactl({QStringLiteral("set-default-sink"), previous});
}

}  // namespace
