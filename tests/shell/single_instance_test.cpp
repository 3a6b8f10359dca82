// One serving copy per user, end to end: real copies of the program on the private session bus
// (and, where windows matter, on the virtual display with its window manager).
#include "platform/HandOverBlock.h"
#include "platform/ProcessTable.h"
#include "platform/StartLock.h"
#include "settings_private_home.h"
#include "single_copies.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <vector>

namespace {

class SingleInstance : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    if (!QDBusConnection::sessionBus().isConnected())
      GTEST_SKIP() << "no session bus";
    ASSERT_EQ(ServingPid(), 0) << "another copy serves already";
    WriteBool(QStringLiteral("ReStart"), false);
    SyncSettingsStore();
  }
  void TearDown() override {
    KillLeftoverServingCopy();
    // A block whose owner is gone (killed, or ended before its clean-up) is what a starting
    // copy clears away; the tests after these ones decide in this process and would see it.
    StartLock lock;
    if (HandOverBlock::Exists() && lock.TryAcquire(0))
      HandOverBlock::Remove();
    PrivateSettingsHome::TearDown();
  }
  static bool NeedsDisplay() { return qEnvironmentVariableIsEmpty("DISPLAY") || !ToolAvailable(QStringLiteral("xdotool")); }
  static QMap<QString, int> WindowGeometry(const QString& window) {
    QMap<QString, int> geometry;
    for (const QString& line : RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(u'\n'))
      geometry[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
    return geometry;
  }
  static QStringList VisibleWindows(qint64 pid) {
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)})
        .split(u'\n', Qt::SkipEmptyParts);
  }
  static qint64 ActiveWindowPid() {
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}).toLongLong();
  }
  // Quits the serving copy the way a restarted copy does, and waits until it has gone.
  static bool QuitServingCopy() {
    const qint64 pid = ServingPid();
    if (pid == 0 || !CallAppQuit())
      return false;
    for (int waited = 0; waited < 30000; waited += 50) {
      if (!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)))
        return true;
      QTest::qWait(50);
    }
    return false;
  }
};

TEST_F(SingleInstance, ASecondStartWithoutArgumentsBringsTheFirstForwardAndEnds) {
  if (NeedsDisplay())
    GTEST_SKIP() << "needs the virtual display and xdotool";
  ProgramCopy first({}, QStringLiteral("xcb"));
  ASSERT_TRUE(ServesWithin(first.Pid()));
  QTRY_COMPARE_WITH_TIMEOUT(ActiveWindowPid(), first.Pid(), 10000);
  // Another program takes the focus.
  QProcess other;
  other.start(QStringLiteral("xmessage"), {QStringLiteral("another program")});
  QTRY_VERIFY_WITH_TIMEOUT(ActiveWindowPid() != first.Pid(), 10000);

  ProgramCopy second({}, QStringLiteral("xcb"));
  EXPECT_TRUE(second.EndsCleanly());
  QTRY_COMPARE_WITH_TIMEOUT(ActiveWindowPid(), first.Pid(), 10000);
  EXPECT_EQ(ServingPid(), first.Pid());
  other.kill();
  other.waitForFinished();
  EXPECT_TRUE(QuitServingCopy());
  EXPECT_TRUE(first.EndsCleanly());
}

TEST_F(SingleInstance, ACopyKilledOutrightDoesNotKeepTheNextOut) {
  {
    ProgramCopy crashed;
    ASSERT_TRUE(ServesWithin(crashed.Pid()));
    crashed.KillOutright();
  }
  EXPECT_TRUE(HandOverBlock::Exists()) << "the dead copy's block is left behind";
  ProgramCopy next;
  ASSERT_TRUE(ServesWithin(next.Pid())) << "the next start serves";
  HandOverBlock block;
  ASSERT_TRUE(block.Open());
  QString idle;
  ASSERT_TRUE(block.ReadText(idle));
  EXPECT_EQ(idle, QFileInfo(QStringLiteral(PLITKON_PROGRAM)).canonicalFilePath()) << "a block of its own";
  EXPECT_TRUE(QuitServingCopy());
  EXPECT_TRUE(next.EndsCleanly());
  EXPECT_FALSE(HandOverBlock::Exists()) << "a copy that ends removes its block";
}

TEST_F(SingleInstance, CopyDataOverTheBusAnswersByDwData) {
  if (!ToolAvailable(QStringLiteral("gdbus")))
    GTEST_SKIP() << "needs gdbus";
  ProgramCopy serving;
  ASSERT_TRUE(ServesWithin(serving.Pid()));
  auto copyData = [](const QString& dwData) {
    return RunTool(QStringLiteral("gdbus"),
                   {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), kAppBusServiceName,
                    QStringLiteral("--object-path"), kAppBusObjectPath, QStringLiteral("--method"),
                    kAppBusInterface + QStringLiteral(".CopyData"), dwData, QStringLiteral("/music/a b.mp3")});
  };
  EXPECT_EQ(copyData(QStringLiteral("2")), QStringLiteral("(uint32 1,)"));
  EXPECT_EQ(copyData(QStringLiteral("1")), QStringLiteral("(uint32 0,)"));
  EXPECT_TRUE(QuitServingCopy());
  EXPECT_TRUE(serving.EndsCleanly());
}

// A later start that the desktop gave an activation token (a launcher, a file manager's "open
// with") passes it on with its request to come forward; one without asks as before.
TEST_F(SingleInstance, ALaterStartPassesItsActivationTokenToTheServingCopy) {
  if (!ToolAvailable(QStringLiteral("dbus-monitor")))
    GTEST_SKIP() << "needs dbus-monitor";
  ProgramCopy serving;
  ASSERT_TRUE(ServesWithin(serving.Pid()));
  const struct {
    QStringList environment;
    QString expected;
  } cases[] = {
      {{QStringLiteral("XDG_ACTIVATION_TOKEN=plitkon-test-token")}, QStringLiteral("member=ActivateWithToken")},
      {{QStringLiteral("XDG_ACTIVATION_TOKEN=")}, QStringLiteral("member=Activate\n")},
  };
  for (const auto& c : cases) {
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--session"), QStringLiteral("type='method_call',interface='%1'").arg(kAppBusInterface)});
    QString seen;
    const auto read = [&monitor, &seen] { return seen += QString::fromUtf8(monitor.readAllStandardOutput()); };
    // The monitor writes its own arrival on the bus first: from then on it sees every call.
    QTRY_VERIFY_WITH_TIMEOUT(read().contains(u"NameAcquired"), 10000);
    ProgramCopy later({}, CopyPlatform(), {}, c.environment);
    EXPECT_TRUE(later.EndsCleanly());
    const QRegularExpression expected(c.expected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return expected.match(read()).hasMatch(); }, 10000)) << seen.toStdString();
    EXPECT_EQ(seen.contains(u"plitkon-test-token"), c.expected.contains(u"Token")) << seen.toStdString();
    monitor.kill();
    monitor.waitForFinished();
  }
  EXPECT_EQ(ServingPid(), serving.Pid());
  EXPECT_TRUE(QuitServingCopy());
  EXPECT_TRUE(serving.EndsCleanly());
}

// Only the serving copy is the desktop's media player; a later start that hands over adds no
// second player, and the player's Quit ends the serving copy in order, taking the name along.
TEST_F(SingleInstance, TheServingCopyAloneIsTheMediaPlayerAndItsQuitEndsIt) {
  if (!ToolAvailable(QStringLiteral("gdbus")))
    GTEST_SKIP() << "needs gdbus";
  const QString player = QStringLiteral("org.mpris.MediaPlayer2.plitkon");
  // The players of this program on the bus; tests elsewhere name theirs ".test<pid>".
  const auto players = [&player] {
    QStringList found;
    for (const QString& name : QDBusConnection::sessionBus().interface()->registeredServiceNames().value())
      if ((name == player || name.startsWith(player + u'.')) && !name.startsWith(player + QStringLiteral(".test")))
        found.append(name);
    return found;
  };
  ProgramCopy serving;
  ASSERT_TRUE(ServesWithin(serving.Pid()));
  QTRY_COMPARE_WITH_TIMEOUT(players(), QStringList{player}, 10000);

  ProgramCopy later({QStringLiteral("/music/a.mp3")});
  EXPECT_TRUE(later.EndsCleanly());
  EXPECT_EQ(players(), QStringList{player});
  EXPECT_EQ(QDBusConnection::sessionBus().interface()->servicePid(player).value(), uint(serving.Pid()));

  EXPECT_EQ(RunTool(QStringLiteral("gdbus"),
                    {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), player,
                     QStringLiteral("--object-path"), QStringLiteral("/org/mpris/MediaPlayer2"),
                     QStringLiteral("--method"), QStringLiteral("org.mpris.MediaPlayer2.Quit")}),
            QStringLiteral("()"));
  EXPECT_TRUE(serving.EndsCleanly());
  EXPECT_TRUE(players().isEmpty());
}

TEST_F(SingleInstance, TwentyStartsAtOnceLeaveExactlyOneServingCopy) {
  std::vector<std::unique_ptr<ProgramCopy>> copies;
  for (int i = 0; i < 20; ++i)
    copies.push_back(std::make_unique<ProgramCopy>(QStringList{QStringLiteral("/music/track %1.mp3").arg(i)}));
  auto running = [&copies] {
    int count = 0;
    for (const auto& copy : copies)
      count += copy->Running() ? 1 : 0;
    return count;
  };
  QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 120000);
  QTest::qWait(2000);
  EXPECT_EQ(running(), 1) << "and it stays one";
  qint64 servingPid = 0;
  for (const auto& copy : copies) {
    if (copy->Running())
      servingPid = copy->Pid();
    else
      EXPECT_TRUE(copy->EndsCleanly(0)) << "no copy crashes";
  }
  EXPECT_TRUE(ServesWithin(servingPid));
  EXPECT_TRUE(QuitServingCopy());
}

TEST_F(SingleInstance, TheRestartAfterResettingToDefaultsLeavesOneCopyWithDefaults) {
  if (NeedsDisplay())
    GTEST_SKIP() << "needs the virtual display and xdotool";
  WriteBool(QStringLiteral("Grid"), false);
  WriteInteger(QStringLiteral("ColorScheme"), 1);
  // The old copy plays its music while it is reset: its playback must not hold up its end.
  WriteBool(QStringLiteral("PlayMusic"), true);
  SyncSettingsStore();
  CloseSettingsStore();
  ProgramCopy old({}, QStringLiteral("xcb"));
  ASSERT_TRUE(ServesWithin(old.Pid()));
  QTRY_COMPARE_WITH_TIMEOUT(ActiveWindowPid(), old.Pid(), 10000);

  // "Все по умолчанию" from the well's menu, confirmed. The splash window may still be the
  // active one while the music is collected; the game window is the tall one. Each step waits
  // for what the copy shows, however slowly a sanitized copy on a busy machine shows it.
  QString gameWindow;
  QMap<QString, int> geometry;
  QTRY_VERIFY_WITH_TIMEOUT(([&] {
    gameWindow = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    geometry = WindowGeometry(gameWindow);
    return ActiveWindowPid() == old.Pid() && geometry["HEIGHT"] > 200;
  }()), 20000);
  const int windowsBefore = VisibleWindows(old.Pid()).size();
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(geometry["X"] + 60),
                                      QString::number(geometry["Y"] + geometry["HEIGHT"] / 2), QStringLiteral("click"),
                                      QStringLiteral("3")});
  QTRY_VERIFY2_WITH_TIMEOUT(VisibleWindows(old.Pid()).size() > windowsBefore, "the well's menu opens", 20000);
  QTest::qWait(300);
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                                      QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
  QTRY_VERIFY2_WITH_TIMEOUT(([&] {
    const QString active = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    return active != gameWindow && ActiveWindowPid() == old.Pid() && WindowGeometry(active)["HEIGHT"] < 400;
  }()), "the question box is the active window", 20000);
  QTest::qWait(300);
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                                      QStringLiteral("shift+Tab"), QStringLiteral("Return")});

  EXPECT_TRUE(old.EndsCleanly()) << "the old copy ends";
  QTRY_VERIFY_WITH_TIMEOUT(ServingPid() != 0 && ServingPid() != old.Pid(), 30000);
  int copiesOfTheProgram = 0;
  const QString program = QFileInfo(QStringLiteral(PLITKON_PROGRAM)).canonicalFilePath();
  for (const RunningProcess& process : RunningProcesses())
    copiesOfTheProgram += process.programFile == program ? 1 : 0;
  EXPECT_EQ(copiesOfTheProgram, 1);
  ASSERT_TRUE(QuitServingCopy());
  // The new copy ran with the defaults and wrote them when it ended.
  ASSERT_TRUE(OpenSettingsStore());
  EXPECT_TRUE(ReadBool(QStringLiteral("Grid"), false));
  EXPECT_EQ(ReadInteger(QStringLiteral("ColorScheme"), 0), 2);
  EXPECT_FALSE(ReadBool(QStringLiteral("ReStart"), true));
}

}  // namespace
