// Keeping the display on through the desktop's screen-saver service: a stand-in for the
// service on the test's private session bus records what reaches it.
#include "platform/KeepAwake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QVariantMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace plitkon;

const QString kServiceName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kFullPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kShortPath = QStringLiteral("/ScreenSaver");

// The service as far as the program uses it. `silent` leaves every SimulateUserActivity
// unanswered, as a hung desktop would.
class FakeScreenSaver : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  explicit FakeScreenSaver(bool silent) : silent_(silent) {}
  QStringList Calls() const {
    // The copy is made while the lock is held, because a slot may be appending on the host's
    // thread at the same moment.
    QMutexLocker lock(&mutex_);
    return calls_;
  }

 public slots:
  void SimulateUserActivity() {
    // A delayed reply tells Qt not to answer when the slot returns. Nothing sends one later, so
    // the caller waits until its own timeout, yet the call is still recorded.
    if (silent_) setDelayedReply(true);
    Note(QStringLiteral("SimulateUserActivity"));
  }
  uint Inhibit(const QString& application, const QString& reason) {
    // Cookies run 41, 42 and so on, so the recorded text shows which inhibit a later UnInhibit
    // takes back.
    const uint cookie = nextCookie_++;
    Note(QStringLiteral("Inhibit %1 '%2' -> %3").arg(application, reason).arg(cookie));
    return cookie;
  }
  void UnInhibit(uint cookie) { Note(QStringLiteral("UnInhibit %1").arg(cookie)); }

 private:
  void Note(const QString& call) {
    QMutexLocker lock(&mutex_);
    calls_ << call;
  }

  const bool silent_;
  uint nextCookie_ = 41;
  mutable QMutex mutex_;
  QStringList calls_;
};

// Serves the stand-in under the service's real name at `path`, on a bus connection and a
// thread of its own: the program's calls wait for their answer on this thread, so the answer
// must come from another.
class ServiceHost {
 public:
  ServiceHost(const QString& path, bool silent) : path_(path), fake_(new FakeScreenSaver(silent)) {
    // The object has no parent, since Qt refuses to move one that has. It is moved before it is
    // registered, so that every call is delivered on the host's thread.
    fake_->moveToThread(&thread_);
    thread_.start();
    // The connection has a name of its own, which makes it separate from the shared session
    // connection the program uses. Calls therefore travel through the bus.
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    // The object is registered before the name is claimed, so whoever sees the name also finds the
    // object. If either step fails, Serving() is false and the test stops at its assertion.
    serving_ = bus_.registerObject(path_, fake_, QDBusConnection::ExportAllSlots) &&
               bus_.registerService(kServiceName);
  }
  ~ServiceHost() {
    bus_.unregisterService(kServiceName);
    bus_.unregisterObject(path_);
    QDBusConnection::disconnectFromBus(kConnection);
    thread_.quit();
    thread_.wait();
    delete fake_;
  }
  ServiceHost(const ServiceHost&) = delete;
  ServiceHost& operator=(const ServiceHost&) = delete;

  bool Serving() const { return serving_; }
  QStringList Calls() const { return fake_->Calls(); }

 private:
  static inline const QString kConnection = QStringLiteral("fake-screen-saver");
  QString path_;
  QThread thread_;
  FakeScreenSaver* fake_;
  // QDBusConnection has no default constructor, so the member needs an initial value until the
  // constructor's body assigns the real connection.
  QDBusConnection bus_{QString()};
  bool serving_ = false;
};

// The desktop portal's Inhibit and the request object that its answer names.
class FakePortalRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

 public:
  // The list and the mutex belong to the portal and are only borrowed here. Sharing them puts
  // Close in the same sequence as Inhibit, so a test can check their order.
  explicit FakePortalRequest(QStringList* calls, QMutex* mutex) : calls_(calls), mutex_(mutex) {}

 public slots:
  void Close() {
    QMutexLocker lock(mutex_);
    *calls_ << QStringLiteral("Close");
  }

 private:
  QStringList* calls_;
  QMutex* mutex_;
};

class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

 public:
  // Inhibit hands out this path and PortalHost registers the request object at it, so the two must
  // stay the same for Close to arrive.
  static inline const QString kHandle =
      QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t1");
  FakePortal() : request_(&calls_, &mutex_) {}
  QStringList Calls() const {
    QMutexLocker lock(&mutex_);
    return calls_;
  }
  FakePortalRequest* Request() { return &request_; }

 public slots:
  // The parameter types set the D-Bus signature of the exported method: a string, an unsigned
  // integer and a map of variants, answered with an object path. A missing reason would be
  // recorded as empty text.
  QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
    QMutexLocker lock(&mutex_);
    calls_ << QStringLiteral("Inhibit '%1' %2 '%3'")
                  .arg(window)
                  .arg(flags)
                  .arg(options.value(QStringLiteral("reason")).toString());
    return QDBusObjectPath(kHandle);
  }

 private:
  mutable QMutex mutex_;
  QStringList calls_;
  // Declared after the list and the mutex, so it is destroyed before the things it points to.
  FakePortalRequest request_;
};

class PortalHost {
 public:
  PortalHost() {
    fake_.moveToThread(&thread_);
    // The request is a plain member and not a QObject child of the portal, so moving the portal
    // does not take it along.
    fake_.Request()->moveToThread(&thread_);
    thread_.start();
    bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    serving_ = bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &fake_,
                                   QDBusConnection::ExportAllSlots) &&
               bus_.registerObject(FakePortal::kHandle, fake_.Request(),
                                   QDBusConnection::ExportAllSlots) &&
               bus_.registerService(kName);
  }
  ~PortalHost() {
    bus_.unregisterService(kName);
    bus_.unregisterObject(FakePortal::kHandle);
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    QDBusConnection::disconnectFromBus(kConnection);
    thread_.quit();
    thread_.wait();
  }
  PortalHost(const PortalHost&) = delete;
  PortalHost& operator=(const PortalHost&) = delete;
  bool Serving() const { return serving_; }
  QStringList Calls() const { return fake_.Calls(); }

 private:
  static inline const QString kConnection = QStringLiteral("fake-portal");
  static inline const QString kName = QStringLiteral("org.freedesktop.portal.Desktop");
  QThread thread_;
  FakePortal fake_;
  QDBusConnection bus_{QString()};
  bool serving_ = false;
};

class KeepAwake : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running.
  void SetUp() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus";
    // The stand-in needs the name; a desktop's own service would answer in its place.
    if (bus.interface()->isServiceRegistered(kServiceName))
      GTEST_SKIP() << "a screen saver serves this bus already (run under scripts/test)";
  }
};

struct ActivityCase {
  const char* what;
  const QString* servedAt;  // nullptr: no service
  bool silent;
  bool delivered;
};

TEST_F(KeepAwake, SimulateUserActivityReachesTheServiceAtEitherPathAndOnlyOnce) {
  const ActivityCase cases[] = {
      {"served where its name says", &kFullPath, false, true},
      {"served at the short path only", &kShortPath, false, true},
      {"a service that never answers", &kFullPath, true, false},
      {"no service at all", nullptr, false, false},
  };
  for (const ActivityCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.servedAt) {
      // With no host alive nobody owns the name, so the call has to fail.
      EXPECT_FALSE(SimulateUserActivity());
      continue;
    }
    ServiceHost host(*c.servedAt, c.silent);
    ASSERT_TRUE(host.Serving());
    EXPECT_EQ(SimulateUserActivity(), c.delivered);
    // An unanswered call is not repeated at the other path.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.Calls().isEmpty(); }, 5000));
    // The comparison is with the whole list, so a second call at the same host would fail it too.
    EXPECT_EQ(host.Calls(), QStringList{QStringLiteral("SimulateUserActivity")});
  }
}

// No portal is served here, so the hold must go through the screen-saver service. Only one of the
// two paths exists in each round, and an UnInhibit sent to the other would never be recorded.
TEST_F(KeepAwake, EachInhibitIsTakenBackWithItsOwnCookieAtThePathThatTookIt) {
  for (const QString* path : {&kFullPath, &kShortPath}) {
    SCOPED_TRACE(path->toStdString());
    ServiceHost host(*path, false);
    ASSERT_TRUE(host.Serving());
    {
      ScreenSaverInhibit inhibit;
      ASSERT_TRUE(inhibit.Inhibit(QStringLiteral("Хранитель экрана")));
      EXPECT_EQ(inhibit.HeldThrough(), ScreenSaverInhibit::Means::kBus);
      EXPECT_TRUE(inhibit.Inhibit(QStringLiteral("asked twice"))) << "still held, nothing asked";
      inhibit.Release();
      // The second Release must send nothing: the expected list has a single "UnInhibit 41".
      inhibit.Release();
      EXPECT_FALSE(inhibit.Held());
      ASSERT_TRUE(inhibit.Inhibit(QStringLiteral("again")));
    }  // the destructor lets go of the second one
    const QStringList expected{QStringLiteral("Inhibit Plitkon 'Хранитель экрана' -> 41"),
                               QStringLiteral("UnInhibit 41"),
                               QStringLiteral("Inhibit Plitkon 'again' -> 42"),
                               QStringLiteral("UnInhibit 42")};
    // There is no wait before this comparison, so the destructor's UnInhibit must have been
    // handled by the time the inner scope ends.
    EXPECT_EQ(host.Calls(), expected);
  }
}

TEST_F(KeepAwake, ThePortalIsAskedFirstWithTheIdleFlagAndItsRequestClosedAfter) {
  ServiceHost screenSaver(kFullPath, false);
  PortalHost portal;
  ASSERT_TRUE(screenSaver.Serving());
  ASSERT_TRUE(portal.Serving());
  {
    ScreenSaverInhibit inhibit;
    ASSERT_TRUE(inhibit.Inhibit(QStringLiteral("Хранитель экрана")));
    EXPECT_EQ(inhibit.HeldThrough(), ScreenSaverInhibit::Means::kPortal);
    // The recorded text shows an empty window name, the flag value 8 and the reason taken from the
    // options map.
    EXPECT_EQ(portal.Calls(), QStringList{QStringLiteral("Inhibit '' 8 'Хранитель экрана'")});
  }
  EXPECT_EQ(portal.Calls(), (QStringList{QStringLiteral("Inhibit '' 8 'Хранитель экрана'"),
                                         QStringLiteral("Close")}));
  EXPECT_TRUE(screenSaver.Calls().isEmpty()) << "the portal answered: nothing else is asked";
}

// Does not use the fixture, so it runs even where there is no session bus.
TEST(ScreenSaverInhibitWithNothingToAsk, RefusesWithoutABusOrAnXServer) {
  // A connection that was never opened, and a display no server serves.
  ScreenSaverInhibit inhibit(QDBusConnection(QStringLiteral("never-connected")), ":9999");
  EXPECT_FALSE(inhibit.Inhibit(QStringLiteral("nothing to ask")));
  EXPECT_FALSE(inhibit.Held());
  EXPECT_EQ(inhibit.HeldThrough(), ScreenSaverInhibit::Means::kNone);
  inhibit.Release();
  EXPECT_FALSE(SimulateUserActivity(QDBusConnection(QStringLiteral("never-connected"))));
}

TEST(ScreenSaverInhibitX11Fallback, AppliesOutsideAWaylandSessionOrToANamedServer) {
  struct Case {
    const char* platform;
    bool displayNamed;
    bool applies;
  };
  // The platform name decides unless a display was named: "wayland" alone gives false, and
  // "wayland" with a named display gives true. "wayland-egl" must count as Wayland too, so
  // comparing with the exact word would not do.
  const Case cases[] = {
      {"xcb", false, true},      {"offscreen", false, true}, {"", false, true},
      {"wayland", false, false}, {"wayland-egl", false, false}, {"wayland", true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(X11ScreenSaverFallbackApplies(QString::fromLatin1(c.platform), c.displayNamed), c.applies)
        << c.platform << " named " << c.displayNamed;
}

}  // namespace

#include "keep_awake_test.moc"
