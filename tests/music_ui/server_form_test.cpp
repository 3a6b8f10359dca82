// The screen saver offscreen: what ends it and what does not, the block that moves every ten
// seconds, the oscilloscope put in front and back, and the desktop's screen saver held off
// through a stand-in for its service on the test's session bus.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "music/MusicPlayer.h"
#include "music/PlayerState.h"
#include "music_ui/ScopeUnit.h"
#include "music_ui/ServerUnit.h"
#include "platform/KeepAwake.h"
#include "shell/ModalBracket.h"
#include "shell/settings_private_home.h"
#include "music/PlayerCore.h"

namespace {

// org.freedesktop.ScreenSaver as far as the screen saver uses it.
class FakeDesktopSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  // Returns a copy under the lock, because the test reads the calls while the slots add to them on
  // the host's thread.
  QStringList Calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
  }

 public slots:
  // Called over the bus. The fixed cookie 7 is what the screen saver has to hand back, so the log
  // must end with UnInhibit 7.
  uint Inhibit(const QString& application, const QString& reason) {
    QMutexLocker lock(&mutex_);
    calls_ << QStringLiteral("Inhibit %1 %2").arg(application, reason);
    return 7;
  }
  void UnInhibit(uint cookie) {
    QMutexLocker lock(&mutex_);
    calls_ << QStringLiteral("UnInhibit %1").arg(cookie);
  }

 private:
  mutable QMutex mutex_;
  QStringList calls_;
};

// Serves the stand-in from a thread of its own, since the calls wait for their answers.
class DesktopSaverHost {
 public:
  // Order matters: the object moves to its thread before it is put on the bus, so calls are
  // answered there while the test's thread waits. The path is registered before the service name,
  // so whoever finds the name finds the object too.
  DesktopSaverHost() {
    fake_.moveToThread(&thread_);
    thread_.start();
    // A connection of its own name, separate from sessionBus(), so the calls really travel over
    // the bus.
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    serving_ = bus_.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &fake_,
                                   QDBusConnection::ExportAllSlots) &&
               bus_.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
  }
  // Withdraws the name and the object first, then stops the thread and waits for it, so no slot
  // can be running when the members are destroyed.
  ~DesktopSaverHost() {
    bus_.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    QDBusConnection::disconnectFromBus(kConnection);
    thread_.quit();
    thread_.wait();
  }
  DesktopSaverHost(const DesktopSaverHost&) = delete;
  DesktopSaverHost& operator=(const DesktopSaverHost&) = delete;
  bool Serving() const { return serving_; }
  QStringList Calls() const { return fake_.Calls(); }

 private:
  static inline const QString kConnection = QStringLiteral("fake-desktop-saver");
  QThread thread_;
  FakeDesktopSaver fake_;
  QDBusConnection bus_{QString()};
  bool serving_ = false;
};

// Holds nothing anywhere: a bus never connected and an X display nobody serves.
std::unique_ptr<plitkon::ScreenSaverInhibit> NoInhibit() {
  return std::make_unique<plitkon::ScreenSaverInhibit>(
      QDBusConnection(QStringLiteral("never-connected")), QByteArray(":9999"));
}

// There are two ways to a screen saver here: Form() builds one that the test steps by hand with
// Timer1Timer, and RunScreenSaver blocks in a modal run, which CloseWhenShown, called beforehand,
// ends from inside.
class ServerFormTest : public PrivateSettingsHome {
 protected:
  TMusicPlayer player_;

  void TearDown() override {
    delete ScopeForm();
    PrivateSettingsHome::TearDown();
  }

  // A shown screen saver whose block goes to 10, 20, 30 ... on both axes.
  std::unique_ptr<TServerForm> Form() {
    // The counter lives in the lambda and grows by 10 with each call, the answer capped at n - 1.
    // The first two calls give 10 and 20, so the block starts at x 10, y 20.
    auto form = std::make_unique<TServerForm>(
        [next = 0](int n) mutable { return std::min(next += 10, n - 1); }, NoInhibit());
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return form;
  }

  // Closes the screen saver from inside its modal run, once it is up.
  static void CloseWhenShown(std::function<void()> meanwhile = {}) {
    // The timer fires only once the modal run processes events, so this has to be called before
    // RunScreenSaver. The function is copied into the lambda because it runs after this call has
    // returned.
    QTimer::singleShot(0, [meanwhile] {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("ServerForm") && window->isVisible()) {
          if (meanwhile) meanwhile();
          window->close();
          return;
        }
      ADD_FAILURE() << "no screen saver shown";
    });
  }
};

TEST_F(ServerFormTest, OnlyAClearMoveAfterTheFirstTwoSecondsEndsIt) {
  const struct {
    // Ticks stand for seconds, dx and dy for the distance from the stored point. Ten pixels on one
    // axis, either way, end it after two ticks; 9 and 9 do not, though the diagonal is nearly 13,
    // and one tick is too early even for 50.
    int ticks, dx, dy;
    bool ends;
  } cases[] = {
      {2, 5, 5, false},  {2, 10, 0, true},  {2, 0, -10, true}, {2, 9, 9, false},
      {0, 50, 50, false}, {1, 50, 0, false}, {3, -30, 0, true},
  };
  for (const auto& c : cases) {
    auto form = Form();
    for (int tick = 0; tick < c.ticks; ++tick) form->Timer1Timer();
    form->PointerMoved(form->Point() + QPoint(c.dx, c.dy));
    EXPECT_EQ(!form->isVisible(), c.ends) << c.ticks << " ticks, " << c.dx << "," << c.dy;
  }
}

TEST_F(ServerFormTest, TheFirstMoveOverTheWindowCountsOnlyWhereThePointerCanBeAsked) {
  // Where the pointer's place is known (X11), the first move is measured from it; where it is
  // not (Wayland), that move only shows where the measuring starts.
  const auto move = [](QWidget* form, const QPoint& global) {
    QMouseEvent event(QEvent::MouseMove, form->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form, &event);
  };
  auto form = Form();
  for (int tick = 0; tick < 2; ++tick) form->Timer1Timer();
  const QPoint start = form->Point() + QPoint(50, 0);
  move(form.get(), start);
  EXPECT_EQ(!form->isVisible(), PointerPositionKnown());
  if (!form->isVisible()) return;
  EXPECT_EQ(form->Point(), start);
  move(form.get(), start + QPoint(5, 5));
  EXPECT_TRUE(form->isVisible()) << "no clear move";
  // Measured from start, not from the last move: 0, 10 from start is enough, whereas from the move
  // to 5, 5 it would be only -5, 5.
  move(form.get(), start + QPoint(0, 10));
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ServerFormTest, AKeyOrAButtonEndsItAndTheWheelDoesNot) {
  auto form = Form();
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form.get(), &wheel);
  EXPECT_TRUE(form->isVisible());
  // A modifier alone is enough, and no ticks have been made: keys do not wait for the first two
  // seconds as moves do.
  QTest::keyClick(form.get(), Qt::Key_Shift);
  EXPECT_FALSE(form->isVisible());
  form = Form();
  QTest::mouseClick(form.get(), Qt::RightButton);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(ServerFormTest, TheBlockFirstMovesAfterTwelveSecondsThenEveryTen) {
  auto form = Form();
  EXPECT_TRUE(ScreenSaverExists());
  EXPECT_EQ(form->ServerTick(), -1);
  EXPECT_EQ(form->BlockPlace(), QPoint(10, 20));
  std::vector<int> moves;
  QPoint place = form->BlockPlace();
  for (int second = 1; second <= 32; ++second) {
    form->Timer1Timer();
    // The generator keeps growing, so a move lands somewhere new and the comparison catches it:
    // 12, 22 and 32 are the ticks after which the place changed.
    if (form->BlockPlace() != place) moves.push_back(second);
    place = form->BlockPlace();
  }
  EXPECT_EQ(moves, (std::vector<int>{12, 22, 32}));
  EXPECT_EQ(form->Timer1()->interval(), 1000);
  const QStringList lines = form->BlockLines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("Справка"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Сейчас: ")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("OC работает: ")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Хранитель работает: 0 ")));
  form.reset();
  EXPECT_FALSE(ScreenSaverExists());
}

TEST_F(ServerFormTest, TheDesktopsScreenSaverIsHeldWhileItRunsAndGivenBackAfter) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() ||
      bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.ScreenSaver")) ||
      bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")))
    GTEST_SKIP() << "no private session bus (run under scripts/test)";
  DesktopSaverHost host;
  ASSERT_TRUE(host.Serving());
  CloseWhenShown([&host] {
    EXPECT_EQ(host.Calls(), QStringList{QStringLiteral("Inhibit Plitkon Хранитель экрана")});
    EXPECT_TRUE(NoModalOpen() == false) << "alone, it runs inside the modal bracket";
  });
  RunScreenSaver(false);
  // The same cookie comes back once, after the run has ended; inside the run only the Inhibit was
  // there.
  EXPECT_EQ(host.Calls(), (QStringList{QStringLiteral("Inhibit Plitkon Хранитель экрана"),
                                       QStringLiteral("UnInhibit 7")}));
  EXPECT_FALSE(ScreenSaverExists());
  EXPECT_TRUE(NoModalOpen());
}

// Where windows stay on top the oscilloscope plays borderless above the screen saver; where
// they do not (Wayland), inside it, centred, leaving its clicks and moves to the screen saver.
bool InFrontOfTheScreenSaver(const QWidget* scope) {
  if (StayOnTopAvailable()) return scope->isWindow() && (scope->windowFlags() & Qt::FramelessWindowHint);
  const QWidget* saver = scope->parentWidget();
  // Centres are whole pixels, so odd sizes can shift them by one on each axis; a total of 2 still
  // passes as centred.
  return saver != nullptr && saver->objectName() == QStringLiteral("ServerForm") &&
         scope->testAttribute(Qt::WA_TransparentForMouseEvents) &&
         (scope->geometry().center() - saver->rect().center()).manhattanLength() <= 2;
}

TEST_F(ServerFormTest, AnOscilloscopeOpenedForItIsGoneAfter) {
  ASSERT_EQ(ScopeForm(), nullptr);
  CloseWhenShown([] {
    TScopeForm* scope = ScopeForm();
    // The ASSERT leaves only this lambda; the screen saver is still closed afterwards, so
    // RunScreenSaver returns even on failure.
    ASSERT_NE(scope, nullptr);
    EXPECT_TRUE(scope->isVisible());
    EXPECT_TRUE(InFrontOfTheScreenSaver(scope));
    // Starting another screen saver meanwhile does nothing.
    RunScreenSaver(false);
    EXPECT_TRUE(ScreenSaverExists());
  });
  RunScreenSaver(true);
  EXPECT_TRUE(QTest::qWaitFor([] { return ScopeForm() == nullptr; }));
  EXPECT_FALSE(Player().State().ScopeFormExists.load());
}

TEST_F(ServerFormTest, AnOscilloscopeOpenBeforeGetsItsPlaceAndBorderBack) {
  OpenScope();
  // Turns null if the window is destroyed, so the check after the run shows that the same window
  // survived and was not replaced.
  QPointer<TScopeForm> scope = ScopeForm();
  ASSERT_TRUE(scope);
  scope->move(40, 30);
  const QPoint place = scope->pos();
  CloseWhenShown([scope] { EXPECT_TRUE(InFrontOfTheScreenSaver(scope)); });
  RunScreenSaver(true);
  ASSERT_TRUE(scope);
  EXPECT_TRUE(scope->isVisible());
  EXPECT_TRUE(scope->isWindow());
  EXPECT_FALSE(scope->windowFlags() & Qt::FramelessWindowHint);
  // A Wayland compositor places the window itself.
  if (WindowsCanBePlaced()) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return scope->pos() == place; })) << scope->pos().x();
  }
}

TEST_F(ServerFormTest, ClosingTheOscilloscopeMeanwhileLeavesNothingBehind) {
  OpenScope();
  // The oscilloscope goes first, then CloseWhenShown closes the screen saver, so RunScreenSaver
  // ends with no oscilloscope left to put back.
  CloseWhenShown([] { ScopeForm()->close(); });
  RunScreenSaver(true);
  EXPECT_TRUE(QTest::qWaitFor([] { return ScopeForm() == nullptr; }));
  EXPECT_FALSE(ScreenSaverExists());
}

}  // namespace

#include "server_form_test.moc"
