// The real program's icon in the notification area of the virtual display (trayer): it is
// there, its menu opens on a right click, and a minimised main window goes to it and comes back
// with a left click.
#include "settings_private_home.h"
#include "single_copies.h"

#include <QMap>

namespace {

// The id stays text because it goes straight back to xdotool as an argument. An empty id means
// that no window was found.
struct WindowPlace {
  QString id;
  int x = 0, y = 0, width = 0, height = 0;
};

// Asks xdotool once for the ids and then once for each window, so the list is a snapshot and has
// to be fetched again after every change.
QList<WindowPlace> WindowsOf(qint64 pid, bool onlyVisible) {
  QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(pid)};
  // Index 1 puts the option right after the command word "search", ahead of the other options.
  if (onlyVisible)
    arguments.insert(1, QStringLiteral("--onlyvisible"));
  QList<WindowPlace> places;
  for (const QString& id : RunTool(QStringLiteral("xdotool"), arguments).split(u'\n', Qt::SkipEmptyParts)) {
    QMap<QString, int> values;
    // Each line has the form KEY=VALUE, so "WIDTH=24" is stored as 24 under WIDTH. A key that is
    // missing reads as 0, and TrayIconOf passes over a window of width 0.
    for (const QString& line : RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(u'\n'))
      values[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
    places.append({id, values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]});
  }
  return places;
}

// The icon is the small window of the program that sits in the notification area.
WindowPlace TrayIconOf(qint64 pid) {
  for (const WindowPlace& place : WindowsOf(pid, true))
    if (place.width > 0 && place.width <= 48 && place.height <= 48)
      return place;
  return {};
}

// Clicks the middle of the place as it was read: x 1000 with width 24 gives 1012. A window that
// has moved since would be missed.
void Click(const WindowPlace& place, const QString& button) {
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(place.x + place.width / 2),
                                      QString::number(place.y + place.height / 2), QStringLiteral("click"), button});
}

class TrayOnTheDesktop : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !ToolAvailable(QStringLiteral("xdotool")) ||
        !QDBusConnection::sessionBus().isConnected())
      GTEST_SKIP() << "needs the virtual display with its notification area, xdotool and the bus";
    WriteBool(QStringLiteral("ReStart"), false);
    WriteBool(QStringLiteral("MinimizeToTray"), true);
    // The program runs as a process of its own, so the settings must have reached the store before
    // it starts.
    SyncSettingsStore();
  }
  void TearDown() override {
    // A test that stopped at a failed check may leave its program running; it is ended before the
    // base class cleans up.
    KillLeftoverServingCopy();
    PrivateSettingsHome::TearDown();
  }
};

TEST_F(TrayOnTheDesktop, TheIconsMenuOpensAndAMinimisedWindowComesBackFromIt) {
  ProgramCopy program({}, QStringLiteral("xcb"));
  ASSERT_TRUE(ServesWithin(program.Pid()));
  WindowPlace icon;
  // The assignment inside the condition is repeated on each try, so icon holds the found window
  // once the wait ends.
  QTRY_VERIFY_WITH_TIMEOUT(!(icon = TrayIconOf(program.Pid())).id.isEmpty(), 10000);
  EXPECT_GT(icon.y, 900) << "in the notification area at the bottom of the screen";

  // The baseline includes the icon and the main window. The open menu adds one to it and the
  // minimised window takes one away.
  const int shownBefore = WindowsOf(program.Pid(), true).size();
  Click(icon, QStringLiteral("3"));
  QTRY_COMPARE_WITH_TIMEOUT(WindowsOf(program.Pid(), true).size(), shownBefore + 1, 5000);
  // An open menu holds the mouse and keyboard, so it has to be gone before the next clicks.
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
  QTRY_COMPARE_WITH_TIMEOUT(WindowsOf(program.Pid(), true).size(), shownBefore, 5000);

  // "Минимизировать в трей" was stored as checked.
  const QString main = RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                           QString::number(program.Pid()), QStringLiteral("--name"), QStringLiteral("^Plitkon$")})
                           .section(u'\n', 0, 0);
  ASSERT_FALSE(main.isEmpty());
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), main});
  QTRY_COMPARE_WITH_TIMEOUT(WindowsOf(program.Pid(), true).size(), shownBefore - 1, 5000);
  // The icon's place from the start is used again, which relies on the icon not having moved.
  Click(icon, QStringLiteral("1"));
  QTRY_COMPARE_WITH_TIMEOUT(WindowsOf(program.Pid(), true).size(), shownBefore, 5000);
  // Being visible is not enough: the active window must belong to the program as well.
  QTRY_COMPARE_WITH_TIMEOUT(RunTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}).toLongLong(),
                            program.Pid(), 5000);
  ASSERT_TRUE(CallAppQuit());
  EXPECT_TRUE(program.EndsCleanly());
}

}  // namespace
