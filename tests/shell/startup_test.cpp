// The start-up decisions in this process, the splash window and the close rule.
#include "platform/HandOverBlock.h"
#include "platform/StartLock.h"
#include "settings_private_home.h"
#include "shell/HandOver.h"
#include "shell/MessageUnit.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramRestart.h"
#include "shell/RunState.h"
#include "shell/StartUnit.h"
#include "shell/SystemInfo.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Runs the start-up logic inside the test process: who serves, who hands over, how a restart is
// marked, when the splash goes and when the main window may close. Locks, blocks and windows made
// here play the other copies. The tests share process-wide state, namely the settings, the start
// lock, the hand-over block, the main-ready flag and the count of unfinished operations, so the
// fixture resets the restart mark first and releases the hand-over and the message window at the
// end.
class StartUp : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    // Written before GatherSystemInformation, which reads this mark; a leftover true would raise
    // AllowedCopies to 2.
    WriteBool(QStringLiteral("ReStart"), false);
    SyncSettingsStore();
    GatherSystemInformation();
    ClearReceivedPaths();
  }
  void TearDown() override {
    ReleaseHandOver();
    CloseMessageWindow();
    PrivateSettingsHome::TearDown();
  }
};

TEST_F(StartUp, ABlockLeftByACopyThatDiedIsRemovedAndThisCopyServes) {
  // What a copy killed outright leaves behind: its block, with nobody holding the lock.
  const int fd = ::shm_open(QFile::encodeName(HandOverBlock::DefaultName()).constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // A new shared memory object has size zero. Its name stays after the descriptor is closed, which
  // is how a block outlives its copy.
  ASSERT_EQ(::ftruncate(fd, HandOverBlock::kSize), 0);
  ::close(fd);

  TServingCopy serving;
  EXPECT_EQ(serving.Decide({QStringLiteral("/music/a.mp3")}), TStartDecision::Serve);
  EXPECT_TRUE(serving.Lock().Held());
  EXPECT_FALSE(HandOverBlock::Exists()) << "the leftover is gone";
  // Deciding to serve takes the lock but makes no block; that is a separate step, and the new
  // block starts with the idle text.
  ASSERT_TRUE(serving.CreateHandOverBlock());
  HandOverBlock block;
  ASSERT_TRUE(block.Open());
  QString idle;
  ASSERT_TRUE(block.ReadText(idle));
  EXPECT_EQ(idle, HandOverIdleText());
  serving.Release();
  EXPECT_FALSE(HandOverBlock::Exists());
  EXPECT_FALSE(StartLock().HeldElsewhere());
}

TEST_F(StartUp, WithACopyServingALaterStartHandsOverAndDoesNotServe) {
  // Two StartLock objects in one process stand for two copies here, so the lock has to exclude
  // between objects, not just between processes.
  StartLock servingLock;
  ASSERT_TRUE(servingLock.TryAcquire(0));
  HandOverBlock servingBlock;
  ASSERT_TRUE(servingBlock.Create());
  ASSERT_TRUE(servingBlock.WriteText(QStringLiteral("/usr/games/plitkon")));

  TServingCopy later;
  EXPECT_EQ(later.Decide({QStringLiteral("/music/a b.mp3")}), TStartDecision::HandedOver);
  EXPECT_FALSE(later.Lock().Held());
  QString request;
  // Read through the first copy's block: the request has replaced the program path written above,
  // and the space in the name arrives unquoted.
  ASSERT_TRUE(servingBlock.ReadText(request));
  EXPECT_EQ(request, QStringLiteral("/music/a b.mp3"));
}

TEST_F(StartUp, ALateStarterWithoutABlockToWriteOnlyAsksTheWinnerForward) {
  StartLock winner;
  // The lock is held but no block exists, so there is nowhere to write a request.
  ASSERT_TRUE(winner.TryAcquire(0));
  TServingCopy late;
  EXPECT_EQ(late.Decide({}), TStartDecision::BroughtForward);
  EXPECT_FALSE(late.Lock().Held());
}

TEST_F(StartUp, ARestartIsMarkedForTheNextCopyWhichToleratesTwo) {
  int started = 0;
  // The starter only counts, so no real copy is launched. It captures a local by reference and
  // must be unset before the test ends.
  SetRestartStarter([&started] {
    ++started;
    return true;
  });
  RestartProgram();
  SetRestartStarter({});
  EXPECT_EQ(started, 1);
  CloseSettingsStore();
  GatherSystemInformation();
  EXPECT_EQ(Startup().AllowedCopies, 2);
  // The default is the opposite of the expected value, so a missing key would fail the check too.
  EXPECT_FALSE(ReadBool(QStringLiteral("ReStart"), true)) << "read once, then reset";
  RestartProgram();
  EXPECT_TRUE(ReadBool(QStringLiteral("ReStart"), false)) << "without a program entry only the mark is written";
}

TEST_F(StartUp, TheSplashHasTwoSquareAndTwoRoundedCorners) {
  const QRegion region = TStartForm::SplashRegion(QSize(340, 100));
  EXPECT_TRUE(region.contains(QPoint(0, 0)));
  // The last pixel of a 340 by 100 splash is (339, 99).
  EXPECT_TRUE(region.contains(QPoint(339, 99)));
  EXPECT_FALSE(region.contains(QPoint(339, 0)));
  EXPECT_FALSE(region.contains(QPoint(0, 99)));
  EXPECT_TRUE(region.contains(QPoint(170, 50)));
  EXPECT_TRUE(region.contains(QPoint(339, 50)));
}

TEST_F(StartUp, TheSplashGoesOnTheSecondTickAfterTheMainWindowIsReady) {
  int shown = 0;
  int closed = 0;
  // The pointer turns null when the splash is deleted, which is how the test sees it go.
  QPointer<TStartForm> splash = new TStartForm([&shown] { ++shown; }, [&closed] { ++closed; });
  splash->show();
  EXPECT_EQ(splash->size(), QSize(340, 100));
  EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(splash->Label1->text(), QStringLiteral("Загрузка..."));
  // The splash's own ticks, counted after it has taken each: time is told in them.
  int ticks = 0;
  QObject::connect(splash->Timer1, &QTimer::timeout, splash, [&ticks] { ++ticks; });
  // An earlier test in this process may have set the flag already; the waiting phase can be
  // checked only while it is unset.
  if (!MainReady()) {
    // Three ticks are more than the two that close it later, so ticks before the main window is
    // ready do not count.
    ASSERT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 3; }, 10000));
    EXPECT_TRUE(splash && splash->isVisible()) << "it waits for the main window";
    SetMainReady();
  }
  ticks = 0;
  QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
  EXPECT_EQ(ticks, 2) << "one tick is not enough, the second is";
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1);
}

// The main window's close rule, on a window of the test's own.
class ClosingWindow : public QWidget {
 protected:
  // An ignored close event makes close() return false and leaves the window shown.
  void closeEvent(QCloseEvent* event) override {
    if (!MainWindowMayClose())
      event->ignore();
  }
};

TEST_F(StartUp, ClosingIsRefusedWhileAFolderScanRuns) {
  ClosingWindow window;
  window.show();
  {
    // The operation counts as unfinished for as long as this object lives, so the inner scope ends
    // it before the second close.
    TUnfinishedOperation scan;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    // Fatal on failure, because the next line uses the message window.
    ASSERT_TRUE(MessageWindowOpen());
    EXPECT_EQ(MessageWindow()->LText->text(), QStringLiteral("Имеются незавершенные операции!"));
  }
  EXPECT_EQ(UnfinishedOperations(), 0);
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
