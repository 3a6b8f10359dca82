// The game window through its public operations and simulated keys, clicks and activation.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "game_window/MainUnit.h"
#include "game_window/QtGameTimers.h"
#include "game_window/ScoresUnit.h"
#include "shell/Settings.h"
#include "shell/settings_private_home.h"

namespace plitkon {
namespace {

// Runs action on the next modal dialog that opens (found by polling), then lets exec return.
void OnNextModal(std::function<void(QWidget*)> action) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      poll->stop();
      poll->deleteLater();
      action(modal);
    }
  });
  poll->start();
}

class MainWindow : public PrivateSettingsHome {
 protected:
  std::unique_ptr<TMainForm> Open() {
    auto window = std::make_unique<TMainForm>();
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
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front().first->text(QAccessible::Name), QStringLiteral("Результат:"));
}

TEST_F(MainWindow, KeysResumePauseAndRestoreTheLevelsInterval) {
  auto w = Open();
  ASSERT_TRUE(w->GameLogic().State().running);
  ASSERT_TRUE(Falling(*w));
  QTest::keyClick(w.get(), Qt::Key_P);
  EXPECT_FALSE(Falling(*w));
  EXPECT_EQ(w->Item(QStringLiteral("MIStop"))->text(), QStringLiteral("Продолжить"));
  QTest::keyClick(w.get(), Qt::Key_P);
  EXPECT_FALSE(Falling(*w)) << "P while paused stays paused";
  QTest::keyClick(w.get(), Qt::Key_A);
  EXPECT_TRUE(Falling(*w)) << "any other key resumes";
  EXPECT_EQ(w->Item(QStringLiteral("MIStop"))->text(), QStringLiteral("Остановить"));

  w->Item(QStringLiteral("MILevel5"))->trigger();
  QTest::keyPress(w.get(), Qt::Key_Down);
  EXPECT_EQ(Interval(*w), LevelStep);
  QTest::keyRelease(w.get(), Qt::Key_Down);
  EXPECT_EQ(Interval(*w), 540);
  w->Item(QStringLiteral("MILevelPro"))->trigger();
  EXPECT_EQ(Interval(*w), 60);
  w->Item(QStringLiteral("MINewGame"))->trigger();
  EXPECT_EQ(Interval(*w), BaseInterval);
}

TEST_F(MainWindow, LosingActivationShowsThePauseSignAndReturningRemovesIt) {
  auto w = Open();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(w.get());
  QTRY_VERIFY(w->isActiveWindow());
  ASSERT_TRUE(Falling(*w));
  const QImage before = w->ShownWellPicture();
  QApplication::setActiveWindow(&other);
  QTRY_VERIFY(!w->isActiveWindow());
  EXPECT_FALSE(Falling(*w));
  EXPECT_NE(w->ShownWellPicture(), w->WellPicture()) << "the pause sign is drawn over the well";
  QApplication::setActiveWindow(w.get());
  QTRY_VERIFY(w->isActiveWindow());
  EXPECT_TRUE(Falling(*w));
  EXPECT_EQ(w->ShownWellPicture(), w->WellPicture());
}

TEST_F(MainWindow, TheTableOpensOneSecondAfterTheEndAndTakesTheScore) {
  auto w = Open();
  w->GameLogic().EditState().score = 321;
  int shown = 0;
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
  QTest::qWait(500);
  EXPECT_EQ(shown, 0) << "not before a second has passed";
  QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 3000);
  EXPECT_EQ(w->Scores().scores[0], 321);
  EXPECT_EQ(QString::fromStdString(w->Scores().names[0]), QStringLiteral("Ёжик"));
  EXPECT_FALSE(w->GameLogic().State().gameOver);
  QTest::qWait(1200);
  EXPECT_EQ(shown, 1) << "once per game";
}

TEST_F(MainWindow, TheTableClearsOnlyWhenConfirmed) {
  ScoreTable table;
  table.Add("a", 10);
  table.Add("b", 20);
  for (bool confirm : {false, true}) {
    TScoresForm form(table, 5, false, QStringLiteral("me"));
    EXPECT_FALSE(form.BitBtn1->isEnabled()) << "opened from the menu: nothing to add";
    OnNextModal([confirm](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(message, nullptr);
      message->button(confirm ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    form.BitBtn3->click();
    EXPECT_EQ(table.List().all, confirm ? 0 : 2);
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
  table.Add("Маша", 10);
  table.Add("МАША", 20);
  table.Add("", 5);
  TScoresForm form(table, 0, false, QStringLiteral("me"));
  QStringList seen;
  for (int i = 0; i < form.ComboBox1->count(); ++i) {
    const QString name = form.ComboBox1->itemText(i);
    EXPECT_FALSE(name.isEmpty());
    for (const QString& other : seen) EXPECT_NE(name.toLower(), other.toLower());
    seen << name;
  }
  EXPECT_TRUE(seen.contains(QStringLiteral("Маша")));
}

TEST_F(MainWindow, EverySettingSurvivesACloseAndANewWindow) {
  const QStringList toggled = {QStringLiteral("MIGrid"), QStringLiteral("MIDifficultly"),
                               QStringLiteral("MIShowBomb"), QStringLiteral("MIShowNext"),
                               QStringLiteral("MIAddFigures"), QStringLiteral("MISoundBegin"),
                               QStringLiteral("MISoundTick"), QStringLiteral("MISoundEnd")};
  std::map<QString, bool> expected;
  {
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
  EXPECT_EQ(ReadString(QStringLiteral("SoundALarm"), {}), QStringLiteral("1"));
}

TEST_F(MainWindow, ResetToDefaultsErasesTheSettingsButKeepsTheTwoForeignValues) {
  WriteString(kStartMenuFolderKey, QStringLiteral("Игры"));
  WriteInteger(QStringLiteral("ColorScheme"), 1);
  SyncSettingsStore();
  QStringList buttons;
  {
    auto w = Open();
    OnNextModal([&buttons](QWidget* box) {
      auto* question = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(question, nullptr);
      for (QAbstractButton* button : question->buttons()) buttons << button->text();
      question->button(QMessageBox::Yes)->click();
    });
    w->Item(QStringLiteral("MIDefault"))->trigger();
    EXPECT_FALSE(SettingsWritable()) << "the closing window writes nothing";
  }
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
  EXPECT_EQ(ReadInteger(QStringLiteral("ColorScheme"), 0), 0);
  EXPECT_EQ(ReadString(kStartMenuFolderKey, {}), QStringLiteral("Игры"));
  SetSettingsWritable(true);
  auto fresh = Open();
  EXPECT_TRUE(fresh->Item(QStringLiteral("MIColorScheme2"))->isChecked());
  EXPECT_EQ(fresh->Scores().List().all, 0);
}

TEST_F(MainWindow, ScaleStretchesTheWellHalfToEvenAndFallsBackWhenTooLarge) {
  {
    auto w = Open();
    w->ApplyScale(150);
    EXPECT_EQ(w->WellAreaSize(), QSize(238, 478));
    EXPECT_TRUE(w->Item(QStringLiteral("MIScale150"))->isChecked());
    w->ApplyScale(120);
    EXPECT_EQ(w->Scale(), 100) << "an unlisted scale is stored as 100";
    EXPECT_FALSE(w->Item(QStringLiteral("MIScale100"))->isChecked());
  }
  WriteInteger(QStringLiteral("FieldWidth"), 20);
  WriteInteger(QStringLiteral("FieldHeight"), 40);
  auto big = Open();
  const QSize screen = big->screen()->geometry().size();
  ASSERT_LT(screen.height(), 2 * 639) << "the test needs a screen lower than the doubled well";
  big->ApplyScale(200);
  EXPECT_EQ(big->WellAreaSize(), QSize(319, 639)) << "too large: the 100 % size";
  EXPECT_TRUE(big->Item(QStringLiteral("MIScale200"))->isChecked());
  EXPECT_EQ(ReadInteger(QStringLiteral("Scale"), 0), 200);
}

TEST_F(MainWindow, StoredSizesOutOfRangeAreClamped) {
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

TEST_F(MainWindow, ChangingAnOptionStartsANewGameAndKeepsBothMenusInStep) {
  auto w = Open();
  w->GameLogic().EditState().score = 50;
  QAction* bombs = w->Item(QStringLiteral("MIShowBomb"));
  bombs->trigger();
  EXPECT_EQ(w->GameLogic().State().score, 0);
  EXPECT_EQ(w->GameLogic().Options().bombs, bombs->isChecked());
  EXPECT_TRUE(w->WellMenu()->actions().contains(w->Item(QStringLiteral("MIGrid"))));
}

TEST_F(MainWindow, AMissingOrBrokenBackgroundFallsBackToNoPicture) {
  QTemporaryDir pictures;
  QFile junk(pictures.filePath(QStringLiteral("broken.jpg")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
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
  WriteBool(QStringLiteral("AccidentalPicture"), true);
  WriteString(QStringLiteral("DirOfPicture"), pictures.filePath(QStringLiteral("empty")));
  auto w = Open();
  EXPECT_TRUE(w->Item(QStringLiteral("MINoPicture"))->isChecked());
}

}  // namespace
}  // namespace plitkon
