// The screen-saver inhibit's fallback for desktops without the bus service: the X server's own
// screen saver stays off while held and comes on again once released. It runs on an X server
// of its own, since it sets the server's screen-saver timeout to one second.
#include "platform/KeepAwake.h"
#include "platform/audio_fixtures.h"

#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

// Xlib's macros would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

using namespace plitkon;

// Xvfb on a display number it picks itself and writes to its standard output once it serves.
class PrivateXServer {
 public:
  PrivateXServer() {
    if (!dir_.isValid()) return;
    const QString out = dir_.filePath(QStringLiteral("display"));
    const QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-nolisten"),  QStringLiteral("tcp"),
                                QStringLiteral("-screen"),    QStringLiteral("0"),
                                QStringLiteral("320x240x24")};
    if (!server_.Start(QStringLiteral("Xvfb"), arguments, out)) return;
    // An empty name afterwards means it never came up.
    (void)QTest::qWaitFor(
        [&] {
          QFile file(out);
          const QByteArray line = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
          if (line.endsWith('\n')) name_ = ':' + line.trimmed();
          return !name_.isEmpty() || !server_.Running();
        },
        20000);
  }
  const QByteArray& Name() const { return name_; }

 private:
  QTemporaryDir dir_;
  audio_fixtures::ChildProcess server_;
  QByteArray name_;
};

int SaverState(Display* display) {
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
  const int state = info->state;
  XFree(info);
  return state;
}

TEST(ScreenSaverInhibitOnX11, KeepsTheServersScreenSaverOffUntilReleased) {
  PrivateXServer server;
  if (server.Name().isEmpty()) GTEST_SKIP() << "no Xvfb to run the test on";
  Display* observer = XOpenDisplay(server.Name().constData());
  ASSERT_NE(observer, nullptr);
  int eventBase = 0;
  int errorBase = 0;
  ASSERT_TRUE(XScreenSaverQueryExtension(observer, &eventBase, &errorBase));
  XSetScreenSaver(observer, 1, 0, DontPreferBlanking, AllowExposures);
  XSync(observer, False);

  {
    // No bus to ask: the X server is the one left.
    ScreenSaverInhibit inhibit(QDBusConnection(QStringLiteral("never-connected")), server.Name());
    ASSERT_TRUE(inhibit.Inhibit(QStringLiteral("test")));
    EXPECT_EQ(inhibit.HeldThrough(), ScreenSaverInhibit::Means::kX11);
    // Well past the one-second timeout.
    QThread::msleep(2500);
    EXPECT_EQ(SaverState(observer), ScreenSaverOff);
    inhibit.Release();
    EXPECT_FALSE(inhibit.Held());
    EXPECT_TRUE(QTest::qWaitFor([&] { return SaverState(observer) == ScreenSaverOn; }, 10000))
        << "the screen saver never came back";
  }
  XCloseDisplay(observer);
}

}  // namespace
