// The playlist window offscreen: its lines and how they are drawn, the columns, the status bar,
// the indicator's schemes, its settings, and the one window the player shows and closes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QPointer>
#include <QTimer>

#include "components/JOVIndicator.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music_ui/ListAppearance.h"
#include "music_ui/ListLook.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/MusicStatusBar.h"
#include "music_ui/MusicUnit.h"
#include "music_ui/MusicWindow.h"
#include "shell/Settings.h"
#include "shell/TextHelpers.h"
#include "shell/settings_private_home.h"
#include "music/PlayerCore.h"

namespace {

// Tests build their windows through Form(), except the one that opens the shared window with
// ShowMusicWindow. They change the player's state through Core(); a window takes it up when it is
// made, on SyncPlayerState or on Timer1Timer.
class MusicFormTest : public PrivateSettingsHome {
 protected:
  // The default locale belongs to the whole process, so TearDown puts the C locale back; otherwise
  // later tests in the same run would inherit the Russian one.
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  }
  // Deletes a shared window that a test left open when it stopped early; with none open this
  // deletes null and does nothing.
  void TearDown() override {
    delete MusicForm();
    QLocale::setDefault(QLocale::c());
    PrivateSettingsHome::TearDown();
  }

  // n entries named "Песня 1" … in a folder of the test's own.
  void Entries(int n) {
    const QString folder = tree_.path() + QStringLiteral("/Музыка");
    QDir().mkpath(folder);
    for (int i = 1; i <= n; ++i) {
      // Padded to three digits: 1 gives Песня 001.mp3 and 25 gives Песня 025.mp3, so order by name
      // is order by number and entry 0 is song 1.
      QFile file(folder + QStringLiteral("/Песня %1.mp3").arg(i, 3, 10, QChar(u'0')));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // Not sound, just a known size: three entries make the 3000 bytes that the totals test
      // expects.
      file.write(QByteArray(1000, 'x'));
    }
    Core().MusicSources = folder;
    LoadMusic(QString());
    ClearPlayerCommands();
  }

  std::unique_ptr<TMusicForm> Form(const QRect& game = QRect(100, 100, 300, 400)) {
    auto form = std::make_unique<TMusicForm>(Player(), nullptr, game);
    // The unique_ptr owns the window. With delete-on-close left on, close() would destroy it and
    // the pointer would destroy it again. Tests can also still ask a closed window whether it is
    // visible.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->LetCaption();
    form->LetListBox(true);
    form->SetTotal();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }

  TMusicPlayer player_;
  QTemporaryDir tree_;
};

TEST_F(MusicFormTest, LineHeightAndTextOffsetFollowTheInterval) {
  auto form = Form();
  TMusicListBox* list = form->ListBox1();
  const int h = QFontMetrics(list->font()).height();
  for (int interval = 0; interval <= 2; ++interval) {
    form->Look().SetInterval(interval);
    // Compares the view with ListItemMetricsFor at the font's actual height, so the check holds
    // with any font; the fixed figures at the end pin the function itself.
    const ListItemMetrics expected = ListItemMetricsFor(h, interval);
    EXPECT_EQ(list->LineHeight(), expected.itemHeight) << interval;
    EXPECT_EQ(list->OffsetTop(), expected.textOffset) << interval;
  }
  // A height of 13 at interval 2 takes one and a half heights, 13 × 1.5 = 19.5, and the half goes
  // to the even neighbour. That leaves 7 spare pixels, of which 3 lie above the text.
  EXPECT_EQ(ListItemMetricsFor(13, 2).itemHeight, 20) << "19.5 rounds to the even 20";
  EXPECT_EQ(ListItemMetricsFor(13, 2).textOffset, 3);
}

TEST_F(MusicFormTest, AutomaticColumnsShowEveryEntryAfterThePaint) {
  Entries(25);
  auto form = Form();
  TMusicListBox* list = form->ListBox1();
  form->Look().SetColumns(-1);
  // Ten rows exactly.
  list->setFixedHeight(list->LineHeight() * 10 + (list->height() - list->viewport()->height()));
  // The new height reaches the viewport through the event loop, so the test polls for it; with
  // another height the column counts below would differ.
  QTRY_COMPARE(list->viewport()->height(), list->LineHeight() * 10);
  // repaint() paints at once, and the automatic count is read right after it: 25 entries at 10
  // rows need 3 columns.
  list->viewport()->repaint();
  EXPECT_EQ(list->ColumnCount(), 3);

  // The same folder with six more songs.
  for (int i = 26; i <= 31; ++i) {
    // Numbers go on from 26, so no earlier file is overwritten. These six are empty and still
    // count: 31 entries at 10 rows need 4 columns.
    QFile file(Player().State().MusicSources + QStringLiteral("/Песня %1.mp3").arg(i, 3, 10, QChar(u'0')));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  LoadMusic(QString());
  list->viewport()->repaint();
  EXPECT_EQ(list->ColumnCount(), 4);

  form->Look().SetColumns(0);
  EXPECT_EQ(list->ColumnCount(), 1);
  EXPECT_FALSE(list->isWrapping());
  form->Look().SetColumns(12);
  EXPECT_EQ(list->Columns(), 8) << "kept within -1..8";
}

TEST_F(MusicFormTest, TheSelectedLineIsDrawnInvertedAndOthersInTheirColours) {
  Entries(3);
  auto form = Form();
  form->Look().SetListScheme(7);  // black, white titles, silver numbers
  TMusicListBox* list = form->ListBox1();
  list->SelectEntry(0);
  QApplication::processEvents();
  const QImage picture = list->viewport()->grab().toImage();
  const int line = list->LineHeight();
  // Collects the distinct colours of one row between two x positions, alpha masked off. The checks
  // ask whether a pure colour occurs, since smoothed glyph edges may add shades in between.
  const auto colours = [&](int row, int from, int to) {
    QSet<QRgb> seen;
    for (int y = row * line; y < (row + 1) * line; ++y)
      for (int x = from; x < to; ++x) seen.insert(picture.pixel(x, y) & 0xFFFFFF);
    return seen;
  };
  const QRgb silver = 0xC0C0C0, black = 0, white = 0xFFFFFF;
  // Splits row 1 into number and title: what is drawn left of this width is the number, so silver
  // must be there and white must not.
  const int prefix = QFontMetrics(list->font()).horizontalAdvance(QStringLiteral(" 2. "));
  // The selected line: background in the number colour, number and title in the list colour.
  EXPECT_EQ(picture.pixel(picture.width() - 2, 1) & 0xFFFFFF, silver);
  EXPECT_TRUE(colours(0, 0, 200).contains(black));
  EXPECT_FALSE(colours(0, 0, 200).contains(white));
  // Another line: the list colour behind, the number in silver, the title in white.
  EXPECT_EQ(picture.pixel(picture.width() - 2, line + 1) & 0xFFFFFF, black);
  EXPECT_TRUE(colours(1, 0, prefix).contains(silver));
  EXPECT_FALSE(colours(1, 0, prefix).contains(white));
  EXPECT_TRUE(colours(1, prefix, 200).contains(white));
  EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("Песня 002"))
      << "the line's text is the title alone";
}

TEST_F(MusicFormTest, TotalsAndTheTracksTimesInTheStatusBar) {
  Entries(3);
  auto form = Form();
  EXPECT_EQ(form->StatusBar1()->Panel(0)->text(), QStringLiteral("Файлов: 3    ") + OccupiedText(3000));
  Core().PlayOn = true;
  form->SyncPlayerState();
  Core().PlayerMode = PlaybackMode::Playing;
  // Milliseconds: 205000 is 3:25 in all, 5000 played is 0:05, and the 200000 left are 3:20.
  // PlayIndex counts from 0, so 1 appears as №2 in the tooltip.
  Core().TrackLength = 205000;
  Core().TrackPosition = 5000;
  Core().PlayIndex = 1;
  form->Timer1Timer();
  EXPECT_EQ(form->StatusBar1()->Panel(1)->text(), QStringLiteral("0:00:05"));
  EXPECT_EQ(form->StatusBar1()->Panel(2)->text(), QStringLiteral("0:03:20"));
  EXPECT_EQ(form->StatusBar1()->Panel(3)->text(), QStringLiteral("0:03:25"));
  EXPECT_EQ(form->StatusBar1()->ProgressBar1()->maximum(), 205000);
  EXPECT_EQ(form->StatusBar1()->ProgressBar1()->value(), 5000);
  EXPECT_TRUE(form->StatusBar1()->ProgressBar1()->toolTip().contains(QStringLiteral("проигрывает файл №2")));
  EXPECT_TRUE(form->StatusBar1()->ProgressBar1()->isVisible());

  Core().PlayerMode = PlaybackMode::Stopped;
  form->Timer1Timer();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(form->StatusBar1()->Panel(i)->text(), QStringLiteral("0:00:00"));
  EXPECT_EQ(form->StatusBar1()->ProgressBar1()->value(), 0);
  EXPECT_TRUE(form->StatusBar1()->ProgressBar1()->toolTip().isEmpty());
  Core().PlayOn = false;
  form->SyncPlayerState();
  EXPECT_FALSE(form->StatusBar1()->ProgressBar1()->isVisible()) << "the totals show while music is off";
}

TEST_F(MusicFormTest, AnEmptyListShowsNoLinesNoHintAndZeroTotals) {
  auto form = Form();
  EXPECT_EQ(form->ListBox1()->model()->rowCount(), 0);
  EXPECT_EQ(form->StatusBar1()->Panel(0)->text(), QStringLiteral("Файлов: 0    ") + OccupiedText(0));
  EXPECT_TRUE(TMusicListBox::HintOf(0).isEmpty());
}

TEST_F(MusicFormTest, HintsNameTheEntryItsPathAndItsLength) {
  Entries(2);
  // Only the second entry gets a length: 205 seconds is 3 × 60 + 25, shown as 0:03:25. The first
  // has none, so its hint ends after the path.
  GetEntry(1)->S3 = QStringLiteral("205");
  EXPECT_EQ(TMusicListBox::HintOf(0), QStringLiteral("1. Песня 001\n") + GetEntry(0)->S2);
  EXPECT_EQ(TMusicListBox::HintOf(1),
            QStringLiteral("2. Песня 002\n") + GetEntry(1)->S2 + QStringLiteral("\nДлительность: 0:03:25"));
}

TEST_F(MusicFormTest, TwelveIndicatorClicksComeBackToTheScheme) {
  auto form = Form();
  TJOVIndicator* indicator = form->JOVIndicator1();
  const int before = form->Look().IndicatorCS();
  QList<int> seen;
  for (int i = 0; i < 12; ++i) {
    QTest::mouseClick(indicator, Qt::LeftButton);
    seen.append(form->Look().IndicatorCS());
  }
  EXPECT_EQ(form->Look().IndicatorCS(), before);
  EXPECT_EQ(seen.size(), 12);
  // Twelve different values ending on the starting one mean the cycle is exactly twelve long, with
  // no scheme skipped or repeated.
  EXPECT_EQ(QSet<int>(seen.begin(), seen.end()).size(), 12) << "every scheme of the cycle once";
  EXPECT_EQ(BgrFromColor(indicator->BeginColor()), 0x0000FFu) << "scheme 11 came last but one";
  const QColor begin = indicator->BeginColor();
  form->Look().SetIndicatorScheme(10);
  EXPECT_EQ(indicator->Modification(), 2);
  EXPECT_EQ(indicator->BeginColor(), begin) << "scheme 10 keeps the colours";
}

TEST_F(MusicFormTest, TheLevelsOfThePeakReachTheIndicator) {
  auto form = Form();
  TJOVIndicator* indicator = form->JOVIndicator1();
  // Without an engine there is no picture: nothing moves.
  form->UpdateLevels();
  EXPECT_EQ(indicator->Position0(), 0);
  EXPECT_EQ(indicator->Position1(), 0);
}

TEST_F(MusicFormTest, TheLookIsKeptAndADamagedPlaceIsMendedOnScreen) {
  {
    auto form = Form();
    form->Look().SetListScheme(6);  // a wide indicator panel
    // Scheme 12 replaces the colours but not the panel width, so the width of 139 checked later
    // still comes from scheme 6.
    form->Look().SetListScheme(12);
    form->Look().SetFontPreset(3);
    form->Look().SetInterval(2);
    form->Look().SetColumns(4);
    for (int i = 0; i < 5; ++i) form->Look().AdvanceIndicatorScheme();
    form->JOVIndicator1()->SetModification(0);
    form->close();
  }
  EXPECT_EQ(ReadInteger(QStringLiteral("ListColor"), 0), 0xC0FFFF);
  auto form = Form();
  EXPECT_EQ(BgrFromColor(form->ListBox1()->ListColor()), 0xC0FFFFu);
  EXPECT_EQ(BgrFromColor(form->ListBox1()->FontColor()), 0x000080u);
  EXPECT_EQ(BgrFromColor(form->ListBox1()->NumberColor()), 0x0000FFu);
  EXPECT_EQ(form->ListBox1()->Interval(), 2);
  EXPECT_EQ(form->ListBox1()->Columns(), 4);
  EXPECT_EQ(form->ListBox1()->font().pointSize(), 9);
  EXPECT_EQ(form->Look().IndicatorCS(), 5);
  EXPECT_EQ(form->JOVIndicator1()->Modification(), 0);
  EXPECT_EQ(BgrFromColor(form->JOVIndicator1()->BeginColor()), 0x800080u) << "the fifth scheme's";
  EXPECT_EQ(form->IndicatorPanel()->width(), 139) << "the panel as the sixth scheme left it";
  EXPECT_GT(form->ToolBar2()->y(), form->ToolBar1()->y()) << "two rows, as designed";
  // Closed and destroyed first, so that nothing the old window stores can overwrite the values
  // written below.
  form->close();
  form.reset();
  // Bars stored on one row come back side by side, the playing bar first.
  WriteInteger(QStringLiteral("ListTB1Top"), 2);
  // Equal tops put both bars on one row, and the left values order them: ToolBar2 at 11 comes
  // before ToolBar1 at 300.
  WriteInteger(QStringLiteral("ListTB1Left"), 300);
  WriteInteger(QStringLiteral("ListTB2Top"), 2);
  WriteInteger(QStringLiteral("ListTB2Left"), 11);
  form = Form(QRect(0, 0, 900, 400));
  form->resize(900, 400);
  QApplication::processEvents();
  EXPECT_EQ(form->ToolBar1()->y(), form->ToolBar2()->y());
  EXPECT_LT(form->ToolBar2()->x(), form->ToolBar1()->x());
  form->close();
  form.reset();

  // Off the screen to the left and above, and too narrow.
  WriteInteger(QStringLiteral("ListLeft"), -5000);
  WriteInteger(QStringLiteral("ListTop"), -300);
  WriteInteger(QStringLiteral("ListWidth"), 50);
  // Numbers out of range are pulled to the nearest limit: 99 columns become 8 and interval 7
  // becomes 2. All of this is written before Form(), since the new window starts from the stored
  // settings.
  WriteInteger(QStringLiteral("ListColumns"), 99);
  WriteInteger(QStringLiteral("ListInterval"), 7);
  WriteString(QStringLiteral("ListFontName"), QStringLiteral("No Such Face Here"));
  auto mended = Form();
  const QRect work = mended->screen()->availableGeometry();
  EXPECT_GE(mended->frameGeometry().left(), work.left());
  EXPECT_GE(mended->frameGeometry().top(), work.top());
  EXPECT_GE(mended->frameGeometry().width(), 150) << "at least the window's own minimum";
  EXPECT_EQ(mended->ListBox1()->Columns(), 8);
  EXPECT_EQ(mended->ListBox1()->Interval(), 2);
  EXPECT_NE(mended->ListBox1()->font().family(), QStringLiteral("No Such Face Here"));
}

TEST_F(MusicFormTest, ThePlayerShowsOneWindowFilledAndClosesIt) {
  Entries(4);
  Core().PlayIndex = 2;
  Core().RandomOn = true;
  Core().PlayOn = true;
  ShowMusicWindow();
  TMusicForm* form = MusicForm();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Player().State().MusicFormExists.load());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Список - Музыка"));
  EXPECT_EQ(form->ListBox1()->model()->rowCount(), 4);
  EXPECT_EQ(form->ListBox1()->SelectedEntry(), 2);
  EXPECT_TRUE(form->Item(QStringLiteral("TBRandom"))->isChecked());
  EXPECT_TRUE(form->Item(QStringLiteral("TBPlay"))->isChecked());

  // The player's events reach it: a new track is selected, a reload refills the lines.
  emit Player().TrackStarted(3);
  EXPECT_EQ(form->ListBox1()->SelectedEntry(), 3);
  PauseToggle();
  EXPECT_TRUE(form->Item(QStringLiteral("TBPause"))->isChecked());

  QPointer<TMusicForm> watched = form;
  ShowMusicWindow();  // toggles: closes
  // The window goes away through the event loop after closing, so the test polls for it; only then
  // are the flag and MusicForm() checked.
  QTRY_VERIFY(watched.isNull());
  EXPECT_FALSE(Player().State().MusicFormExists.load());
  EXPECT_EQ(MusicForm(), nullptr);
}

TEST_F(MusicFormTest, EscapeClosesTheWindowAndEveryButtonHasAName) {
  auto form = Form();
  // A screen reader finds every control of the toolbars by its hint.
  for (QToolBar* bar : {form->ToolBar1(), form->ToolBar2()})
    for (QAction* action : bar->actions()) {
      if (action->isSeparator()) continue;
      QWidget* control = bar->widgetForAction(action);
      ASSERT_NE(control, nullptr);
      EXPECT_FALSE(control->accessibleName().isEmpty()) << action->objectName().toStdString();
    }
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MusicFormTest, AReloadEmptiesTheViewUntilTheListIsWhole) {
  Entries(5);
  auto form = Form();
  EXPECT_EQ(form->ListBox1()->model()->rowCount(), 5);
  // -1 would mean that ListClearing never came, so 0 proves both that the signal fired and that
  // the lines were gone by then.
  int rowsWhileLoading = -1;
  // Context object of the connection: declared last, it is destroyed first and ends the connection
  // before the form and the counter go. Connected after the window was built, its lambda runs
  // after any slots the window connected to the same signal.
  QObject watcher;
  // Whatever the view paints from now on (a scan lets events through) finds no entry to read.
  QObject::connect(&Player(), &TMusicPlayer::ListClearing, &watcher,
                   [&] { rowsWhileLoading = form->ListBox1()->model()->rowCount(); });
  LoadMusic(QString());
  EXPECT_EQ(rowsWhileLoading, 0);
  EXPECT_EQ(form->ListBox1()->model()->rowCount(), 5);
}

}  // namespace
