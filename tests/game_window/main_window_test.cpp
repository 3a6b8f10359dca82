// The game window through its public operations and simulated keys, clicks and activation.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "game_window/MainUnit.h"
#include "game_window/WindowViews.h"
#include "game_window/QtGameTimers.h"
#include "game_window/ScoresUnit.h"
#include "game_window/SpecialUnit.h"
#include "music/MusicPlayer.h"
#include "shell/CaptionRoom.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/WindowPlacement.h"
#include "shell/settings_private_home.h"

namespace plitkon {
namespace {

// Runs action on the next modal dialog that opens (found by polling), then lets exec return.
void OnNextModal(std::function<void(QWidget*)> action) {
  // The timer lives on the heap because it must outlast this function: the caller arms it first
  // and then takes the step that opens the dialog, which blocks in a nested event loop where the
  // timer fires.
  auto* poll = new QTimer;
  poll->setInterval(20);
  // Both captures are copies, since the parameter and the local pointer are gone by the time the
  // first tick comes.
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before the action runs: an action that lets events through would otherwise be
      // entered again for the same dialog. The timer is emitting its own signal here, so it is
      // released with deleteLater, not delete.
      poll->stop();
      poll->deleteLater();
      action(modal);
    }
  });
  poll->start();
}

// Fixture for the window tests. The player is a member, so it is built before a test body opens
// its first window and destroyed after the windows local to that body are gone.
class MainWindow : public PrivateSettingsHome {
 protected:
  TMusicPlayer player_;

  // Each call builds a separate window that reads the stored settings as it is created. A test of
  // stored values therefore writes them before calling this, and a test of saving lets one window
  // die before opening the next.
  std::unique_ptr<TMainForm> Open() {
    auto window = std::make_unique<TMainForm>(Player());
    window->show();
    return window;
  }
  bool Falling(TMainForm& w) { return w.Timers().TimerActive(GameTimer::Falling); }
  int Interval(TMainForm& w) { return w.Timers().TimerInterval(GameTimer::Falling); }
};

// A screen reader says the buttons' words, not their glyphs, and names the drawn well, the
// preview and the life bar.
TEST_F(MainWindow, ControlsCarryNamesAScreenReaderCanSay) {
  auto w = Open();
  // In the order of SpeedButton(1) to SpeedButton(9). The buttons count from 1 and the array from
  // 0, so button 4 is compared with words[3], "Повернуть".
  const char* words[] = {"Влево", "Быстрее вниз", "Вправо", "Повернуть", "Сбросить", "Пауза",
                         "Показать список звуковых файлов", "Новая игра", "Новая игра (профи)"};
  for (int i = 1; i <= 9; ++i) {
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(w->SpeedButton(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QString::fromUtf8(words[i - 1])) << i;
  }
  for (const char* name : {"Image1", "Image2", "ProgressBar1"}) {
    QWidget* control = w->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(control, nullptr) << name;
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty()) << name;
  }
  // The score is read with its caption.
  QAccessibleInterface* score = QAccessible::queryAccessibleInterface(w->findChild<QLabel*>(QStringLiteral("StaticText1")));
  ASSERT_NE(score, nullptr);
  const auto labels = score->relations(QAccessible::Label);
  // A fatal check, because front() below is undefined on an empty list.
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front().first->text(QAccessible::Name), QStringLiteral("Результат:"));
}

// Follows the falling timer through pausing and through the changes of pace. The timer's activity
// stands for "not paused" and its interval for the speed of the current level.
TEST_F(MainWindow, KeysResumePauseAndRestoreTheLevelsInterval) {
  auto w = Open();
  ASSERT_TRUE(w->GameLogic().State().running);
  ASSERT_TRUE(Falling(*w));
  // P pauses and does not toggle: the second P below must leave the timer stopped, and the next
  // different key starts it again. The text of MIStop has to change along with the state both
  // times.
  QTest::keyClick(w.get(), Qt::Key_P);
  EXPECT_FALSE(Falling(*w));
  EXPECT_EQ(w->Item(QStringLiteral("MIStop"))->text(), QStringLiteral("Продолжить"));
  QTest::keyClick(w.get(), Qt::Key_P);
  EXPECT_FALSE(Falling(*w)) << "P while paused stays paused";
  QTest::keyClick(w.get(), Qt::Key_A);
  EXPECT_TRUE(Falling(*w)) << "any other key resumes";
  EXPECT_EQ(w->Item(QStringLiteral("MIStop"))->text(), QStringLiteral("Остановить"));

  w->Item(QStringLiteral("MILevel5"))->trigger();
  // Press and release are sent apart because the fast fall lasts as long as the key is held. The
  // release has to bring back the pace of level 5, 540, and not the base interval.
  QTest::keyPress(w.get(), Qt::Key_Down);
  EXPECT_EQ(Interval(*w), LevelStep);
  QTest::keyRelease(w.get(), Qt::Key_Down);
  EXPECT_EQ(Interval(*w), 540);
  w->Item(QStringLiteral("MILevelPro"))->trigger();
  EXPECT_EQ(Interval(*w), 60);
  // Started straight after the pro level, whose interval is 60, so this shows that a new game does
  // not inherit the pace of the level chosen before it.
  w->Item(QStringLiteral("MINewGame"))->trigger();
  EXPECT_EQ(Interval(*w), BaseInterval);
}

TEST_F(MainWindow, LosingActivationShowsThePauseSignAndReturningRemovesIt) {
  auto w = Open();
  // A second top-level window is needed to take the activation away from the game.
  QWidget other;
  other.show();
  QApplication::setActiveWindow(w.get());
  // Activation arrives through the event loop, so each change is waited for before anything that
  // depends on it is checked.
  QTRY_VERIFY(w->isActiveWindow());
  ASSERT_TRUE(Falling(*w));
  const QImage before = w->ShownWellPicture();
  QApplication::setActiveWindow(&other);
  QTRY_VERIFY(!w->isActiveWindow());
  EXPECT_FALSE(Falling(*w));
  // WellPicture is the well without the sign and ShownWellPicture is what the control displays.
  // They differ during the pause and must be equal again after the return.
  EXPECT_NE(w->ShownWellPicture(), w->WellPicture()) << "the pause sign is drawn over the well";
  QApplication::setActiveWindow(w.get());
  QTRY_VERIFY(w->isActiveWindow());
  EXPECT_TRUE(Falling(*w));
  EXPECT_EQ(w->ShownWellPicture(), w->WellPicture());
}

TEST_F(MainWindow, TheTableOpensOneSecondAfterTheEndAndTakesTheScore) {
  auto w = Open();
  // The score is planted directly, so no rows have to be played to get a recognisable number into
  // the table.
  w->GameLogic().EditState().score = 321;
  int shown = 0;
  // Armed before the game ends. The action runs inside the table's own event loop, while the wait
  // further down is still going on, so the locals it captures by reference are alive.
  OnNextModal([&](QWidget* modal) {
    auto* table = qobject_cast<TScoresForm*>(modal);
    ASSERT_NE(table, nullptr);
    ++shown;
    EXPECT_TRUE(table->BitBtn1->isEnabled());
    table->ComboBox1->setEditText(QStringLiteral("Ёжик"));
    table->BitBtn1->click();
    EXPECT_FALSE(table->BitBtn1->isEnabled()) << "the same game cannot be added twice";
    table->BitBtn2->click();
  });
  w->GameLogic().EndGame();
  // The table comes on the end timer's tick, a second after the end; this thread has taken
  // nothing from its events since.
  EXPECT_TRUE(w->Timers().TimerActive(GameTimer::End));
  // These checks must come before anything that runs the event loop. The end timer cannot tick
  // until then, which is what makes a count of 0 certain here.
  EXPECT_EQ(w->Timers().TimerInterval(GameTimer::End), 1000);
  EXPECT_EQ(shown, 0) << "not before a second has passed";
  // Runs the event loop: the end tick opens the table, the poll finds it within some 20 ms, and
  // its action adds the name and closes it. The limit of ten seconds leaves room for a slow
  // machine.
  QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 10000);
  // The table was empty before, so the added result stands at index 0.
  EXPECT_EQ(w->Scores().scores[0], 321);
  EXPECT_EQ(QString::fromStdString(w->Scores().names[0]), QStringLiteral("Ёжик"));
  EXPECT_FALSE(w->GameLogic().State().gameOver);
  // No tick is left to bring it again.
  EXPECT_FALSE(w->Timers().TimerActive(GameTimer::End)) << "once per game";
  // Lets events that are already waiting be delivered, so a second opening that had been queued
  // would show up in the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1) << "once per game";
}

TEST_F(MainWindow, TheTableClearsOnlyWhenConfirmed) {
  ScoreTable table;
  table.Add("a", 10);
  table.Add("b", 20);
  // The refusal comes first because both passes share one table: after "No" its two entries must
  // still be there for "Yes" to clear.
  for (bool confirm : {false, true}) {
    // The form works on the caller's table, not on a copy, which is why the result can be read
    // from the table after the click.
    TScoresForm form(table, 5, false, QStringLiteral("me"));
    EXPECT_FALSE(form.BitBtn1->isEnabled()) << "opened from the menu: nothing to add";
    // The button further down opens a question that blocks until it is answered, so the answer has
    // to be prepared before the click.
    OnNextModal([confirm](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(message, nullptr);
      message->button(confirm ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    form.BitBtn3->click();
    EXPECT_EQ(table.List().all, confirm ? 0 : 2);
    // The visible list must follow the data: the first row's cell is gone exactly when the
    // clearing was confirmed.
    EXPECT_EQ(form.ListView1->item(0, 1) == nullptr, confirm);
  }
}

// The high-score table's controls say what they are for, not only what they hold.
TEST_F(MainWindow, TheHighScoreControlsAreNamedForAScreenReader) {
  ScoreTable table;
  table.Add("Маша", 10);
  TScoresForm form(table, 0, false, QStringLiteral("me"));
  const std::pair<QWidget*, const char*> named[] = {
      {form.ListView1, "Таблица рекордов"}, {form.ComboBox1->lineEdit(), "Игрок"}, {form.Edit1, "Результат"}};
  for (const auto& [control, name] : named)
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), QString::fromUtf8(name));
  // The combo box itself is labelled by its caption, as readers on Linux expect.
  const auto labels = QAccessible::queryAccessibleInterface(form.ComboBox1)->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front().first->text(QAccessible::Name), QStringLiteral("Игрок"));
}

TEST_F(MainWindow, SuggestionsNeverRepeatANameInAnotherCase) {
  ScoreTable table;
  // Two spellings of one name and an empty name. The suggestions may hold one of the spellings and
  // must leave the empty name out.
  table.Add("Маша", 10);
  table.Add("МАША", 20);
  table.Add("", 5);
  TScoresForm form(table, 0, false, QStringLiteral("me"));
  QStringList seen;
  for (int i = 0; i < form.ComboBox1->count(); ++i) {
    const QString name = form.ComboBox1->itemText(i);
    EXPECT_FALSE(name.isEmpty());
    // Compares each name with those listed before it, in lower case, so every pair is checked
    // once.
    for (const QString& other : seen) EXPECT_NE(name.toLower(), other.toLower());
    seen << name;
  }
  // With repeats ruled out by the loop, this also settles which spelling stays: "Маша", although
  // "МАША" has the higher score.
  EXPECT_TRUE(seen.contains(QStringLiteral("Маша")));
}

TEST_F(MainWindow, EverySettingSurvivesACloseAndANewWindow) {
  const QStringList toggled = {QStringLiteral("MIGrid"), QStringLiteral("MIDifficultly"),
                               QStringLiteral("MIShowBomb"), QStringLiteral("MIShowNext"),
                               QStringLiteral("MIAddFigures"), QStringLiteral("MISoundBegin"),
                               QStringLiteral("MISoundTick"), QStringLiteral("MISoundEnd")};
  // Holds what each item showed after its toggle, so the test does not depend on which of the
  // options are on by default.
  std::map<QString, bool> expected;
  {
    // The inner scope closes this window before the next one opens. The values have to be in the
    // store by then, as the second window knows nothing else of the first.
    auto w = Open();
    for (const QString& name : toggled) {
      w->Item(name)->trigger();
      expected[name] = w->Item(name)->isChecked();
    }
    w->Item(QStringLiteral("MIColorScheme1"))->trigger();
    w->Item(QStringLiteral("MINoPicture"))->trigger();
    w->Item(QStringLiteral("MIScale150"))->trigger();
    w->Scores().Add("Петя", 99);
  }
  auto w = Open();
  for (const QString& name : toggled) EXPECT_EQ(w->Item(name)->isChecked(), expected[name]) << name.toStdString();
  EXPECT_TRUE(w->Item(QStringLiteral("MIColorScheme1"))->isChecked());
  EXPECT_TRUE(w->Item(QStringLiteral("MINoPicture"))->isChecked());
  EXPECT_EQ(w->Scale(), 150);
  EXPECT_EQ(w->Scores().scores[0], 99);
  EXPECT_EQ(QString::fromStdString(w->Scores().names[0]), QStringLiteral("Петя"));
  // The alarm item is not among those toggled above. Its value is written all the same, as the
  // text "1".
  EXPECT_EQ(ReadString(QStringLiteral("SoundALarm"), {}), QStringLiteral("1"));
}

// What a new window reads acts in the game as its menu shows it, whether or not the stored
// state equals the item's state before the load.
TEST_F(MainWindow, EveryStoredOptionActsInTheGameAsItsItemShows) {
  // Each row ties a stored key to its menu item and to the field the game itself reads, so a
  // setting that reaches the menu but not the game is caught.
  const struct {
    const char* key;
    const char* item;
    std::function<bool(Game&)> inGame;
  } options[] = {
      {"Difficultly", "MIDifficultly", [](Game& g) { return g.Options().difficulty; }},
      {"ShowBomb", "MIShowBomb", [](Game& g) { return g.Options().bombs; }},
      {"ShowNext", "MIShowNext", [](Game& g) { return g.Options().showNext; }},
      {"AdditionalFigures", "MIAddFigures", [](Game& g) { return g.Options().additionalFigures; }},
      {"SoundBegin", "MISoundBegin", [](Game& g) { return g.Sounds().begin; }},
      {"SoundTick", "MISoundTick", [](Game& g) { return g.Sounds().tick; }},
      {"SoundFalling", "MISoundFalling", [](Game& g) { return g.Sounds().falling; }},
      {"SoundVanish", "MISoundVanish", [](Game& g) { return g.Sounds().vanish; }},
      {"SoundThunder", "MISoundThunder", [](Game& g) { return g.Sounds().thunder; }},
      {"SoundALarm", "MISoundAlarm", [](Game& g) { return g.Sounds().alarm; }},
      {"SoundEnd", "MISoundEnd", [](Game& g) { return g.Sounds().end; }},
  };
  // Both values are tried, so whatever state an item has before the load, one of the passes stores
  // the opposite.
  for (const bool stored : {false, true}) {
    // Written anew on every pass, before the window opens, because the window reads its options
    // while it is created.
    for (const auto& o : options) WriteBool(QString::fromLatin1(o.key), stored);
    WriteBool(QStringLiteral("Grid"), stored);
    auto w = Open();
    for (const auto& o : options) {
      EXPECT_EQ(w->Item(QString::fromLatin1(o.item))->isChecked(), stored) << o.item;
      EXPECT_EQ(o.inGame(w->GameLogic()), stored) << o.key << " stored as " << stored;
    }
    EXPECT_EQ(w->Item(QStringLiteral("MIGrid"))->isChecked(), stored) << "the well is drawn from this item";
    // isVisible also needs a shown parent, which Open provides. The bar is there when the
    // difficulty is stored as on and hidden otherwise.
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("ProgressBar1"))->isVisible(), stored)
        << "the life bar of the difficulty";
  }
}

TEST_F(MainWindow, ResetToDefaultsErasesTheSettingsButKeepsTheTwoForeignValues) {
  WriteString(kStartMenuFolderKey, QStringLiteral("Игры"));
  WriteInteger(QStringLiteral("ColorScheme"), 1);
  SyncSettingsStore();
  // Filled inside the dialog's action but compared after the window has closed, so it is declared
  // outside the inner scope.
  QStringList buttons;
  {
    auto w = Open();
    // The item asks before it erases anything. The question's button texts are collected first and
    // then "Yes" is pressed, which lets the trigger below return.
    OnNextModal([&buttons](QWidget* box) {
      auto* question = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(question, nullptr);
      for (QAbstractButton* button : question->buttons()) buttons << button->text();
      question->button(QMessageBox::Yes)->click();
    });
    w->Item(QStringLiteral("MIDefault"))->trigger();
    EXPECT_FALSE(SettingsWritable()) << "the closing window writes nothing";
  }
  // The order of a message box's buttons depends on the platform, so they are sorted before the
  // comparison.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
  // The stored 1 is gone and the fallback 0 is returned. This is read after the window's
  // destruction, so it also shows that closing did not write the scheme back.
  EXPECT_EQ(ReadInteger(QStringLiteral("ColorScheme"), 0), 0);
  EXPECT_EQ(ReadString(kStartMenuFolderKey, {}), QStringLiteral("Игры"));
  // The switch outlives the window that turned it off, so it is turned on again by hand before the
  // next window opens.
  SetSettingsWritable(true);
  auto fresh = Open();
  EXPECT_TRUE(fresh->Item(QStringLiteral("MIColorScheme2"))->isChecked());
  EXPECT_EQ(fresh->Scores().List().all, 0);
}

TEST_F(MainWindow, ScaleStretchesTheWellHalfToEvenAndFallsBackWhenTooLarge) {
  {
    auto w = Open();
    w->ApplyScale(150);
    // At 100 % the well is 159 x 319. Times 1.5 that gives 238.5 x 478.5, and rounding halves to
    // even yields 238 x 478, where rounding them up would yield 239 x 479.
    EXPECT_EQ(w->WellAreaSize(), QSize(238, 478));
    EXPECT_TRUE(w->Item(QStringLiteral("MIScale150"))->isChecked());
    w->ApplyScale(120);
    EXPECT_EQ(w->Scale(), 100) << "an unlisted scale is stored as 100";
    EXPECT_FALSE(w->Item(QStringLiteral("MIScale100"))->isChecked());
  }
  // The field size is read when a window is created, so these are written after the first window
  // has gone and before the next opens.
  WriteInteger(QStringLiteral("FieldWidth"), 20);
  WriteInteger(QStringLiteral("FieldHeight"), 40);
  auto big = Open();
  const QSize screen = big->screen()->geometry().size();
  // A doubled well of this field is 2 * 639 = 1278 pixels high. On a screen of that height or more
  // it might fit, and the fallback would not be reached.
  ASSERT_LT(screen.height(), 2 * 639) << "the test needs a screen lower than the doubled well";
  big->ApplyScale(200);
  EXPECT_EQ(big->WellAreaSize(), QSize(319, 639)) << "too large: the 100 % size";
  // What falls back is the size on the screen, not the choice: 200 stays marked in the menu and is
  // in the store while the window is still open.
  EXPECT_TRUE(big->Item(QStringLiteral("MIScale200"))->isChecked());
  EXPECT_EQ(ReadInteger(QStringLiteral("Scale"), 0), 200);
}

TEST_F(MainWindow, StoredSizesOutOfRangeAreClamped) {
  // A side of n cells is 16 * n - 1 pixels, and widths are held to 10..20 and heights to 20..40.
  // So 25 x 50 becomes 20 x 40, which is 319 x 639; 5 x 3 becomes 10 x 20, which is 159 x 319; and
  // -7 x 30 becomes 10 x 30, which is 159 x 479.
  const struct { int width, height; QSize well; } cases[] = {
      {25, 50, {319, 639}}, {5, 3, {159, 319}}, {-7, 30, {159, 479}}};
  for (const auto& c : cases) {
    WriteInteger(QStringLiteral("FieldWidth"), c.width);
    WriteInteger(QStringLiteral("FieldHeight"), c.height);
    WriteInteger(QStringLiteral("Scale"), 100);
    auto w = Open();
    EXPECT_EQ(w->WellPicture().size(), c.well);
    w.reset();
  }
}

TEST_F(MainWindow, TheMinimalViewShowsOnlyTheWellAndDoubleClickSwitchesBack) {
  auto w = Open();
  // Taken before the switch: neither change of view may alter the size of the well.
  const QSize well = w->WellAreaSize();
  w->SetView(2);
  EXPECT_TRUE(w->menuBar()->isHidden());
  EXPECT_TRUE(w->Item(QStringLiteral("MIViewMin"))->isChecked());
  EXPECT_TRUE(w->Item(QStringLiteral("MIViewMin1"))->isChecked()) << "the context menu follows";
  EXPECT_EQ(w->WellAreaSize(), well);
  // Without a menu the function keys reach the game: F2 pauses.
  ASSERT_TRUE(Falling(*w));
  QTest::keyClick(w.get(), Qt::Key_F2);
  EXPECT_FALSE(Falling(*w));
  QTest::mouseDClick(w->findChild<QWidget*>(QStringLiteral("Image1")), Qt::LeftButton);
  EXPECT_EQ(w->View(), 1);
  EXPECT_FALSE(w->menuBar()->isHidden());
  EXPECT_EQ(w->WellAreaSize(), well);
}

// Offscreen has no move of the window system's own: the window follows the pointer by hand,
// and a tremble within the drag distance is no drag.
TEST_F(MainWindow, DraggingByTheWellMovesTheWindowOnlyPastTheDragDistance) {
  auto w = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  QWidget* well = w->findChild<QWidget*>(QStringLiteral("Image1"));
  ASSERT_NE(well, nullptr);
  // Builds the event by hand, with the global position worked out from where the window stands at
  // that moment. The window has not moved before the real drag, so the distance between local
  // points equals the distance on the screen.
  const auto send = [well](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(well->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(well, &event);
  };
  const QPoint start = w->pos();
  const QPoint grip(20, 20);
  // Half the threshold, so it stays below it whatever the platform sets; with a drag distance of
  // 10 this is 5 pixels.
  const QPoint tremble(QApplication::startDragDistance() / 2, 0);
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  send(QEvent::MouseMove, grip + tremble, Qt::LeftButton);
  EXPECT_EQ(w->pos(), start) << "a tremble";
  send(QEvent::MouseMove, grip + QPoint(-30, -20), Qt::LeftButton);
  // The shift is counted from the point of the press, so the window follows by the full (-30, -20)
  // and the threshold is not taken off.
  EXPECT_EQ(w->pos(), start + QPoint(-30, -20));
  send(QEvent::MouseButtonRelease, grip + QPoint(-30, -20), Qt::NoButton);
}

// What the window system cannot do is not offered, and the choice made for a session that can
// is kept: run once more on a Wayland compositor by scripts/test.
using GameWindowOnThisPlatform = MainWindow;

TEST_F(GameWindowOnThisPlatform, StayOnTopIsOfferedWhereItWorksAndItsSettingIsKept) {
  // Startup() is shared by the whole process, so the mode is set back once the window has closed.
  Startup().StartStandard = true;  // the mode the item belongs to
  WriteBool(QStringLiteral("StayOnTop"), true);
  WriteInteger(QStringLiteral("Left"), 12);
  WriteInteger(QStringLiteral("Top"), 34);
  {
    auto w = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QAction* onTop = w->Item(QStringLiteral("MIStayOnTop"));
    EXPECT_EQ(onTop->isEnabled(), StayOnTopAvailable());
    EXPECT_EQ(onTop->toolTip().contains(QStringLiteral("Wayland")), !StayOnTopAvailable());
    // The check mark shows the stored choice even where the item is disabled, which is what lets
    // the choice be written back unchanged.
    EXPECT_TRUE(onTop->isChecked());
    w->SplashClosed();  // where the stored choice takes effect
    EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), StayOnTopAvailable());
  }
  Startup().StartStandard = false;
  EXPECT_TRUE(ReadBool(QStringLiteral("StayOnTop"), false)) << "written back unchanged";
  // Where windows cannot be placed, the stored 12 and 34 must survive the close instead of being
  // replaced by a position the window did not choose.
  if (!WindowsCanBePlaced()) {
    EXPECT_EQ(ReadInteger(QStringLiteral("Left"), 0), 12) << "no place that was never applied";
    EXPECT_EQ(ReadInteger(QStringLiteral("Top"), 0), 34);
  }
}

// Formats a rectangle for failure messages, for example "0,30 800x570".
std::string Text(QRect r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The column of the falling figure's first cell.
int FigureColumn(TMainForm& w) { return w.GameLogic().State().figure.x[0]; }

// Hold Left, let the keyboard go elsewhere while it is held, let go of Left there: the shift
// must end with the loss, or the figure (and every later one) slides to the wall.
TEST_F(MainWindow, AHeldShiftEndsWhenTheKeyboardGoesToADialogOrAnotherWindow) {
  const struct {
    const char* name;
    bool dialog;  // else another window becomes active
  } losses[] = {{"high-score table", true}, {"other window", false}};
  for (const auto& loss : losses) {
    SCOPED_TRACE(loss.name);
    auto w = Open();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(w.get());
    QTRY_VERIFY(w->isActiveWindow());
    // Pressed with no matching release, which starts the repeating shift. From here the loss of
    // the keyboard alone has to stop it.
    QTest::keyPress(w.get(), Qt::Key_Left);
    ASSERT_TRUE(w->Timers().TimerActive(GameTimer::Shift));
    if (loss.dialog) {
      // Prepared before the trigger, which does not return until the table has been closed.
      OnNextModal([](QWidget* modal) {
        QTest::keyRelease(modal, Qt::Key_Left);  // the release the window never hears
        qobject_cast<TScoresForm*>(modal)->BitBtn2->click();
      });
      w->Item(QStringLiteral("MIScores"))->trigger();
    } else {
      QApplication::setActiveWindow(&other);
      QTRY_VERIFY(!w->isActiveWindow());
      QTest::keyRelease(&other, Qt::Key_Left);
    }
    EXPECT_FALSE(w->Timers().TimerActive(GameTimer::Shift));
    QApplication::setActiveWindow(w.get());
    QTRY_VERIFY(w->isActiveWindow());
    // Read after the window is active again, so a shift that came back with the activation would
    // be noticed. The figure goes on falling meanwhile, but that changes its row, not its column.
    const int column = FigureColumn(*w);
    QTest::qWait(400);  // three shift intervals
    EXPECT_EQ(FigureColumn(*w), column);
    // Space drops the current figure and brings the next, so the same wait is repeated for a
    // figure that was not there when Left was pressed.
    QTest::keyClick(w.get(), Qt::Key_Space);
    const int next = FigureColumn(*w);
    QTest::qWait(400);
    EXPECT_EQ(FigureColumn(*w), next) << "the next figure stays put too";
  }
}

// Either way round, by double click or by the menu: the game runs on, no pause sign stays,
// and the well stays where it is on the screen.
TEST_F(MainWindow, AViewChangeKeepsTheGameRunningAndTheWellInPlace) {
  auto w = Open();
  QApplication::setActiveWindow(w.get());
  QTRY_VERIFY(w->isActiveWindow());
  QWidget* well = w->findChild<QWidget*>(QStringLiteral("Image1"));
  // Taken once, before the first switch, and compared after each of the six, so that small shifts
  // adding up from one change to the next are caught too.
  const QPoint place = well->mapToGlobal(QPoint(0, 0));
  const std::function<void()> switches[] = {
      [&] { QTest::mouseDClick(well, Qt::LeftButton); },
      [&] { QTest::mouseDClick(well, Qt::LeftButton); },
      [&] { w->Item(QStringLiteral("MIViewMin"))->trigger(); },
      [&] { w->Item(QStringLiteral("MIViewNorm"))->trigger(); },
      [&] { w->Item(QStringLiteral("MIViewMin1"))->trigger(); },
      [&] { w->Item(QStringLiteral("MIViewNorm1"))->trigger(); },
  };
  int expectedView = 1;
  for (const auto& change : switches) {
    // Left is held down anew before each switch and not released, so every way of changing the
    // view has to end the shift.
    QTest::keyPress(w.get(), Qt::Key_Left);
    change();
    // Swaps the two views: 3 - 1 = 2 and 3 - 2 = 1. Each step in the list must therefore lead to
    // the other view.
    expectedView = 3 - expectedView;
    ASSERT_EQ(w->View(), expectedView);
    // Gives late activation events time to arrive, since a pause caused by the switch might show
    // only after it.
    QTest::qWait(150);
    EXPECT_TRUE(Falling(*w)) << "view " << expectedView;
    EXPECT_EQ(w->ShownWellPicture(), w->WellPicture()) << "no pause sign, view " << expectedView;
    EXPECT_FALSE(w->Timers().TimerActive(GameTimer::Shift)) << "the held key went with the view";
    EXPECT_EQ(well->mapToGlobal(QPoint(0, 0)), place) << "view " << expectedView;
    EXPECT_EQ(w->menuBar()->isHidden(), expectedView == 2);
  }
}

TEST_F(MainWindow, F2PausesAndContinuesInBothViews) {
  auto w = Open();
  for (int view : {2, 1}) {
    w->SetView(view);
    ASSERT_TRUE(Falling(*w));
    QTest::keyClick(w.get(), Qt::Key_F2);
    // In the normal view F2 belongs to the menu item, which is triggered here directly. The key
    // sent to the window must do nothing by itself: if both acted, the second would undo the
    // first.
    if (view == 1) w->Item(QStringLiteral("MIStop"))->trigger();  // the menu's shortcut
    EXPECT_FALSE(Falling(*w)) << "view " << view;
    QTest::keyClick(w.get(), Qt::Key_F2);
    if (view == 1) w->Item(QStringLiteral("MIStop"))->trigger();
    EXPECT_TRUE(Falling(*w)) << "the second F2 continues, view " << view;
  }
}

TEST_F(MainWindow, ANewGameWithinTheEndSecondStillGetsTheTableOfTheEndedGame) {
  auto w = Open();
  w->GameLogic().EditState().score = 321;
  int shown = 0;
  OnNextModal([&](QWidget* modal) {
    auto* table = qobject_cast<TScoresForm*>(modal);
    ASSERT_NE(table, nullptr);
    ++shown;
    // The table must offer the result of the game that ended, although a new game with its own
    // score is already running.
    EXPECT_EQ(table->Edit1->text(), QStringLiteral("321"));
    EXPECT_TRUE(table->BitBtn1->isEnabled());
    table->ComboBox1->setEditText(QStringLiteral("Ёжик"));
    table->BitBtn1->click();
    table->BitBtn2->click();
  });
  w->GameLogic().EndGame();
  // Triggered before any event is processed, so the end timer is still pending when the new game
  // begins.
  w->Item(QStringLiteral("MINewGame"))->trigger();
  ASSERT_TRUE(w->GameLogic().State().running);
  QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 3000);
  EXPECT_EQ(w->Scores().scores[0], 321);
  EXPECT_TRUE(w->GameLogic().State().running) << "the new game goes on";
  // The ended game's score is kept apart from the running one until the table has taken it, and is
  // then empty.
  EXPECT_EQ(w->GameLogic().EndedScore(), std::nullopt);
}

TEST(FramedPlace, TheWholeFrameGoesInsideTheWorkAreaOrDoesNotFit) {
  // Covers x from 0 to 799 and y from 30 to 599, so a frame may reach as far as 800 and 600, both
  // exclusive.
  const QRect small(0, 30, 800, 570);  // a panel along the top
  // Adds 1 + 1 = 2 to the width and 20 + 1 = 21 to the height: a client of 282 x 340 has a frame
  // of 284 x 361. A client height of 549 gives 570, exactly the work area, while 550 is one pixel
  // too many.
  const QMargins frame(1, 20, 1, 1);
  const struct {
    QPoint at;
    QSize client;
    QPoint expected;
    bool fits;
  } cases[] = {
      {{100, 100}, {282, 340}, {100, 100}, true},
      {{1200, 900}, {282, 340}, {800 - 284, 600 - 361}, true},  // the stored place of a wider screen
      {{-40, 0}, {282, 340}, {0, 30}, true},
      {{300, 200}, {361, 500}, {300, 600 - 521}, true},
      {{300, 200}, {361, 549}, {300, 30}, true},  // exactly as high as the work area
      {{300, 200}, {361, 550}, {300, 30}, false},
      {{700, 40}, {900, 100}, {0, 40}, false},
  };
  for (const auto& c : cases) {
    // The place given and the place returned are both those of the frame's corner, while the size
    // given is that of the client. A direction that does not fit starts at the work area's edge,
    // and the other keeps its place: 900 wide at (700, 40) goes to (0, 40).
    const FramedPlace place = PlaceFramedWindow(c.at, c.client, frame, small);
    EXPECT_EQ(place.frameTopLeft, c.expected) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(place.fits, c.fits) << c.at.x() << "," << c.at.y();
  }
}

// The stored place of the frame near each corner, and a scale chosen on a tall well: the
// whole window, frame included, stays inside the work area.
TEST_F(MainWindow, TheFramedWindowStaysInsideTheWorkAreaAtStartAndAfterAScaleChange) {
  const struct {
    int left, top, width, height, scale;
  } stored[] = {
      {1200, 900, 10, 20, 100}, {-300, -300, 10, 20, 100}, {100000, -5, 20, 20, 100},
      {0, 100000, 10, 20, 150}, {-1, 500, 20, 20, 150}, {100, 100000, 10, 40, 100},
  };
  for (const auto& c : stored) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height
                                    << " at " << c.scale);
    WriteInteger(QStringLiteral("Left"), c.left);
    WriteInteger(QStringLiteral("Top"), c.top);
    WriteInteger(QStringLiteral("FieldWidth"), c.width);
    WriteInteger(QStringLiteral("FieldHeight"), c.height);
    WriteInteger(QStringLiteral("Scale"), c.scale);
    auto w = Open();
    // Gives the window time to settle before its frame is measured.
    QTest::qWait(50);
    const QRect work = w->screen()->availableGeometry();
    ASSERT_TRUE(work.contains(w->frameGeometry())) << Text(w->frameGeometry()) << " in " << Text(work);
    // A place below the work area must be moved up just as far as needed, which leaves the frame
    // touching the lower edge.
    if (c.top > work.height()) {
      EXPECT_EQ(w->frameGeometry().bottom(), work.bottom()) << "down to the edge";
    }

    // Grown from the bottom edge: moved back up, or back to the 100 % size where it cannot fit.
    w->move(w->frameGeometry().left(), work.bottom() + 1 - w->frameGeometry().height());
    // The window now touches the lower edge, so any growth would push it out of the work area
    // unless it is moved or falls back in size.
    for (int percent : {150, 200}) {
      w->ApplyScale(percent);
      QTest::qWait(20);
      EXPECT_TRUE(work.contains(w->frameGeometry())) << Text(w->frameGeometry()) << " at " << percent;
    }
  }
}

TEST_F(MainWindow, TheSizeDialogIsWideEnoughForItsCaption) {
  TSpecialDlg dialog(10, 20);
  dialog.show();
  EXPECT_GE(dialog.width(), CaptionWidth(&dialog));
  QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  // Measured apart from CaptionWidth as a second check. Bold is set so that the width also holds
  // for title bars that draw their text bold.
  title.setBold(true);
  EXPECT_GT(dialog.width(), QFontMetrics(title).horizontalAdvance(QStringLiteral("Особые параметры поля")))
      << "the caption whole, at the system's font";
}

TEST_F(MainWindow, ChangingAnOptionStartsANewGameAndKeepsBothMenusInStep) {
  auto w = Open();
  // A score other than 0, so that the reset to 0 below proves a new game was started.
  w->GameLogic().EditState().score = 50;
  QAction* bombs = w->Item(QStringLiteral("MIShowBomb"));
  bombs->trigger();
  EXPECT_EQ(w->GameLogic().State().score, 0);
  EXPECT_EQ(w->GameLogic().Options().bombs, bombs->isChecked());
  EXPECT_TRUE(w->WellMenu()->actions().contains(w->Item(QStringLiteral("MIGrid"))));
}

TEST_F(MainWindow, TheWellsMenuOffersTheMainMenusItemsInItsOrder) {
  auto w = Open();
  QStringList names;
  // Turns the menu into a flat list: "-" for a separator, the submenu's own name for an item that
  // opens one, and the item's name for the rest.
  for (QAction* item : w->WellMenu()->actions())
    names.append(item->isSeparator() ? QStringLiteral("-")
                                     : item->menu() ? item->menu()->objectName() : item->objectName());
  EXPECT_EQ(names, (QStringList{"MINewGame", "MINewGamePro", "-", "MIGrid", "MIViewNorm1", "MIViewMin1", "MIFon",
                                "MIField", "MIScale", "MIColorScheme", "-", "MIShowList", "MIStayOnTop",
                                "MIDefault", "-", "MIClose"}));
  // The same items, not copies: a check mark set in one menu shows in the other.
  EXPECT_EQ(w->WellMenu()->actions().at(3), w->Item(QStringLiteral("MIGrid")));
}

TEST_F(MainWindow, AMissingOrBrokenBackgroundFallsBackToNoPicture) {
  QTemporaryDir pictures;
  // The name ends like a picture's, but the content is plain text, so the failure comes from
  // decoding the file and not from a missing one.
  QFile junk(pictures.filePath(QStringLiteral("broken.jpg")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  // Closed so that the bytes are on disk before a window tries to load the file.
  junk.close();
  for (const QString& file : {pictures.filePath(QStringLiteral("broken.jpg")),
                              pictures.filePath(QStringLiteral("missing.png"))}) {
    WriteBool(QStringLiteral("SelectedPicture"), true);
    WriteBool(QStringLiteral("AccidentalPicture"), false);
    WriteString(QStringLiteral("Background"), file);
    auto w = Open();
    EXPECT_TRUE(w->Item(QStringLiteral("MINoPicture"))->isChecked());
  }
  // A random picture from a folder that holds none.
  ASSERT_TRUE(QDir(pictures.path()).mkdir(QStringLiteral("empty")));
  // Switches from the single named file to a random choice from DirOfPicture. The folder exists
  // but is empty, so there is nothing to choose from.
  WriteBool(QStringLiteral("AccidentalPicture"), true);
  WriteString(QStringLiteral("DirOfPicture"), pictures.filePath(QStringLiteral("empty")));
  auto w = Open();
  EXPECT_TRUE(w->Item(QStringLiteral("MINoPicture"))->isChecked());
}

}  // namespace
}  // namespace plitkon
