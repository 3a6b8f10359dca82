// The real program on the virtual display: F5 in the game window opens the playlist window beside
// it, named after the folder that plays.
#include "settings_private_home.h"
#include "single_copies.h"

#include <QMap>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};

QString WindowNamed(qint64 pid, const QString& pattern) {
  return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                             QString::number(pid), QStringLiteral("--name"), pattern})
      .section(u'\n', 0, 0);
}

Place PlaceOf(const QString& id) {
  QMap<QString, int> values;
  for (const QString& line :
       RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).split(u'\n'))
    values[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
  return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

class PlaylistOnTheDesktop : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !ToolAvailable(QStringLiteral("xdotool")) ||
        !QDBusConnection::sessionBus().isConnected())
      GTEST_SKIP() << "needs the virtual display, xdotool and the bus";
    WriteBool(QStringLiteral("ReStart"), false);
    // The list is what is looked at here, not the sound.
    WriteBool(QStringLiteral("PlayMusic"), false);
    SyncSettingsStore();
  }
  void TearDown() override {
    KillLeftoverServingCopy();
    PrivateSettingsHome::TearDown();
  }
};

TEST_F(PlaylistOnTheDesktop, F5OpensTheListBesideTheGameWindowNamedAfterItsFolder) {
  QTemporaryDir tree;
  const QString folder = tree.filePath(QStringLiteral("Музыка"));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"01 Утро.mp3", "02 Вечер.mp3"}) {
    QFile file(folder + u'/' + QString::fromUtf8(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  ProgramCopy program({folder}, QStringLiteral("xcb"));
  ASSERT_TRUE(ServesWithin(program.Pid()));
  QString game;
  QTRY_VERIFY_WITH_TIMEOUT(!(game = WindowNamed(program.Pid(), QStringLiteral("^Plitkon"))).isEmpty(), 10000);
  // The game window is placed again once the window manager has framed it: it has settled when
  // it stands still for half a second.
  Place before = PlaceOf(game);
  const QDeadlineTimer settling(10000);
  for (int settled = 0; settled < 5 && !settling.hasExpired();) {
    QTest::qWait(100);
    const Place now = PlaceOf(game);
    settled = now.x == before.x && now.y == before.y ? settled + 1 : 0;
    before = now;
  }
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), game});
  RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"), game, QStringLiteral("F5")});
  QString list;
  QTRY_VERIFY_WITH_TIMEOUT(!(list = WindowNamed(program.Pid(), QStringLiteral("^Список - Музыка$"))).isEmpty(), 10000);
  // Right beside it (the frames between the two client areas aside), at the same height. The
  // window manager frames and places a new window in its own time, so the place is awaited.
  Place gamePlace, listPlace;
  const auto beside = [&] {
    gamePlace = PlaceOf(game);
    listPlace = PlaceOf(list);
    return std::abs(listPlace.x - (gamePlace.x + gamePlace.width)) <= 24 && std::abs(listPlace.y - gamePlace.y) <= 8;
  };
  for (const QDeadlineTimer placing(5000); !beside() && !placing.hasExpired();)
    QTest::qWait(50);
  EXPECT_NEAR(listPlace.x, gamePlace.x + gamePlace.width, 24);
  EXPECT_NEAR(listPlace.y, gamePlace.y, 8);
}

}  // namespace
