// Another program's window found and brought forward through the window manager. Needs an X11
// display with an EWMH window manager; skipped elsewhere.
#include "platform/DesktopWindows.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The window manager's idea of the active window and a window's place, read on a connection
// of the test's own.
class Probe {
 public:
  Probe() : connection_(xcb_connect(nullptr, nullptr)) {
    if (!xcb_connection_has_error(connection_))
      root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~Probe() { xcb_disconnect(connection_); }
  bool ok() const { return root_ != XCB_WINDOW_NONE; }

  xcb_atom_t atom(const char* name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  }

  xcb_window_t windowProperty(const char* name) const {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom(name), XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t value = XCB_WINDOW_NONE;
    if (reply && xcb_get_property_value_length(reply) >= 4)
      value = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
  }

  // The managed window titled title (WM_NAME), or none.
  xcb_window_t clientTitled(const QByteArray& title) const {
    xcb_window_t found = XCB_WINDOW_NONE;
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    if (!list)
      return found;
    const auto* ids = static_cast<xcb_window_t*>(xcb_get_property_value(list));
    for (int i = 0; i < xcb_get_property_value_length(list) / 4 && found == XCB_WINDOW_NONE; ++i) {
      xcb_get_property_reply_t* name = xcb_get_property_reply(
          connection_, xcb_get_property(connection_, 0, ids[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr);
      if (name && QByteArray(static_cast<const char*>(xcb_get_property_value(name)),
                             xcb_get_property_value_length(name)) == title)
        found = ids[i];
      std::free(name);
    }
    std::free(list);
    return found;
  }

  // Old toolkits (Xt, as xmessage uses) do not name their process on their windows; modern ones
  // do, and the lookup relies on it.
  void markProcess(xcb_window_t window, qint64 pid) const {
    const uint32_t value = static_cast<uint32_t>(pid);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(connection_);
  }

  bool hasWindowManager() const { return windowProperty("_NET_SUPPORTING_WM_CHECK") != XCB_WINDOW_NONE; }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
};

TEST(DesktopWindows, AnotherProgramsWindowIsFoundAndActivated) {
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    GTEST_SKIP() << "no X11 display";
  Probe probe;
  if (!probe.ok() || !probe.hasWindowManager())
    GTEST_SKIP() << "no EWMH window manager";
  const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
  if (xmessage.isEmpty())
    GTEST_SKIP() << "no xmessage";

  QProcess other;
  other.start(xmessage, {QStringLiteral("-title"), QStringLiteral("PlitkonOther"), QStringLiteral("text")});
  ASSERT_TRUE(other.waitForStarted());
  xcb_window_t client = XCB_WINDOW_NONE;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (client = probe.clientTitled("PlitkonOther")) != XCB_WINDOW_NONE; }, 10000));
  EXPECT_TRUE(ForeignWindowsOfProcess(other.processId()).isEmpty());
  probe.markProcess(client, other.processId());
  QList<quint32> windows;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    windows = ForeignWindowsOfProcess(other.processId());
    return !windows.isEmpty();
  }, 10000));
  ASSERT_EQ(windows, QList<quint32>{client});

  // A second window takes the focus; the first is then asked back.
  QProcess second;
  second.start(xmessage, {QStringLiteral("-title"), QStringLiteral("PlitkonSecond"), QStringLiteral("text")});
  ASSERT_TRUE(second.waitForStarted());
  xcb_window_t secondClient = XCB_WINDOW_NONE;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (secondClient = probe.clientTitled("PlitkonSecond")) != XCB_WINDOW_NONE; }, 10000));
  // The window manager acts on a request when it gets round to it, and on a busy machine a
  // window just mapped may still be taking the focus itself: the request is made again until
  // it holds, as a user would click again.
  const auto activates = [&](xcb_window_t window, bool restore) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!BringForeignWindowToFront(window, restore))
        return false;
      if (QTest::qWaitFor([&] { return probe.windowProperty("_NET_ACTIVE_WINDOW") == window; }, 2000))
        return true;
    }
    return false;
  };
  EXPECT_TRUE(activates(secondClient, false));
  EXPECT_TRUE(activates(client, true));
  second.kill();
  second.waitForFinished();
  EXPECT_TRUE(ForeignWindowsOfProcess(0).isEmpty());
  other.kill();
  other.waitForFinished();
}

}  // namespace
