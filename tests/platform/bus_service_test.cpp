// The serving copy's D-Bus service on the session bus (the private one scripts/test starts):
// calls from another connection reach the handlers with their arguments, and the handlers'
// answers go back. What CopyData does with dwData is the hand-over's rule, tested there.
#include "platform/AppBusService.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

class BusService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected())
      GTEST_SKIP() << "no session bus";
  }
  void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("caller")); }

  // A call as another program makes it, answered while this thread keeps serving.
  QDBusMessage Call(const QString& method, const QVariantList& arguments = {}) {
    QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
    QDBusMessage message = QDBusMessage::createMethodCall(name_, kAppBusObjectPath, kAppBusInterface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = caller.asyncCall(message, 5000);
    for (int waited = 0; !pending.isFinished() && waited < 6000; waited += 10)
      QTest::qWait(10);
    return pending.reply();
  }

  // A name of the test's own: a copy of the program may be serving meanwhile.
  const QString name_ = QStringLiteral("org.jov.PlitkonTest%1").arg(QCoreApplication::applicationPid());
};

TEST_F(BusService, CopyDataCarriesItsArgumentsToTheHandlerAndItsAnswerBack) {
  QStringList received;
  uint answer = 40;
  AppBusService service({[&](uint dwData, const QString& text) {
                           received.append(QString::number(dwData) + u':' + text);
                           return ++answer;
                         },
                         {},
                         {}},
                        name_);
  ASSERT_TRUE(service.Register());
  EXPECT_TRUE(AppBusServiceHasOwner(name_));
  const QDBusMessage one = Call(QStringLiteral("CopyData"), {1u, QStringLiteral("/tmp/a b.mp3")});
  ASSERT_EQ(one.type(), QDBusMessage::ReplyMessage) << one.errorMessage().toStdString();
  EXPECT_EQ(one.arguments().value(0).toUInt(), 41u);
  const QDBusMessage two = Call(QStringLiteral("CopyData"), {2u, QStringLiteral("/tmp/«c».mp3")});
  EXPECT_EQ(two.arguments().value(0).toUInt(), 42u);
  EXPECT_EQ(received, (QStringList{QStringLiteral("1:/tmp/a b.mp3"), QStringLiteral("2:/tmp/«c».mp3")}));

  service.Unregister();
  EXPECT_FALSE(AppBusServiceHasOwner(name_));
  EXPECT_EQ(Call(QStringLiteral("CopyData"), {1u, QStringLiteral("/tmp/a.mp3")}).type(), QDBusMessage::ErrorMessage)
      << "nobody serves";
}

TEST_F(BusService, ActivateAndQuitReachTheirHandlers) {
  QStringList tokens;
  int quit = 0;
  AppBusService service({{}, [&](const QString& token) { tokens.append(token); }, [&] { ++quit; }}, name_);
  ASSERT_TRUE(service.Register());
  EXPECT_EQ(Call(QStringLiteral("Activate")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Call(QStringLiteral("ActivateWithToken"), {QStringLiteral("launcher-42")}).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_EQ(Call(QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(tokens, (QStringList{QString(), QStringLiteral("launcher-42")}));
  EXPECT_EQ(quit, 1);
}

TEST_F(BusService, ALaterStartsRequestCarriesItsTokenOnlyWhenItHasOne) {
  QStringList tokens;
  AppBusService service({{}, [&](const QString& token) { tokens.append(token); }, {}}, name_);
  ASSERT_TRUE(service.Register());
  // The blocking calls come from another thread, as from another program, while this thread
  // serves the name: answered here on its own connection or over the bus, both are heard.
  const auto call = [this](const QString& token) {
    auto answered = std::async(std::launch::async, [this, token] { return CallAppActivate(name_, 5000, token); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    return answered.get();
  };
  EXPECT_TRUE(call(QStringLiteral("token-7")));
  EXPECT_TRUE(call(QString()));
  EXPECT_EQ(tokens, (QStringList{QStringLiteral("token-7"), QString()}));
}

TEST_F(BusService, ANameStillHeldIsTakenOverWhenItsHolderGoes) {
  // A restarted copy registers while the old one may not yet have let go.
  auto old = std::make_unique<AppBusService>(AppBusService::Handlers{}, name_);
  ASSERT_TRUE(old->Register());
  QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("restarted"));
  {
    AppBusService restarted(AppBusService::Handlers{}, name_, other);
    EXPECT_TRUE(restarted.Register());
    EXPECT_EQ(QDBusConnection::sessionBus().interface()->serviceOwner(name_).value(),
              QDBusConnection::sessionBus().baseService());
    old.reset();
    QTRY_COMPARE(QDBusConnection::sessionBus().interface()->serviceOwner(name_).value(), other.baseService());
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("restarted"));
}

}  // namespace
