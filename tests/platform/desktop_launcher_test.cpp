// The file manager and portal requests travel over a real session bus to a stand-in service.
#include "platform/DesktopLauncher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Records the URIs it is asked to show. The class info gives the object the interface name that
// callers address, so the slot answers as a file manager's method would.
class FileManagerStandIn : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;

 public Q_SLOTS:
  // QtDBus matches a call to a slot by name and argument types, so the unused startupId has to
  // stay in the signature.
  void ShowItemProperties(const QStringList& uris, const QString& startupId) {
    Q_UNUSED(startupId);
    shown += uris;
  }
};

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

TEST(DesktopLauncher, AsksTheFileManagerForTheExactFileAndHearsWhenNoneAnswers) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected())
    GTEST_SKIP() << "no session bus";
  if (bus.interface()->isServiceRegistered(kService))
    GTEST_SKIP() << "a real file manager owns the name";

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.path() + QStringLiteral("/Мой 'файл' \"x\"; $(id).mp3");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  DesktopLauncher launcher;
  // An optional tells "no answer yet" from "answered false"; the waits below end on any answer,
  // and its value is checked afterwards.
  std::optional<bool> outcome;
  // No file manager at all: the request fails and the caller hears of it.
  launcher.showItemProperties(path, [&outcome](bool ok) { outcome = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000));
  EXPECT_FALSE(*outcome);

  FileManagerStandIn standIn;
  // The object is exported before the name is taken, so nobody who sees the service can find it
  // without its object.
  ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &standIn,
                                 QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(kService));
  // Without this the first request's answer would end the second wait at once.
  outcome.reset();
  launcher.showItemProperties(path, [&outcome](bool ok) { outcome = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000));
  EXPECT_TRUE(*outcome);
  // Comparing the whole list also shows that the failed first request never arrived later.
  EXPECT_EQ(standIn.shown, QStringList{QUrl::fromLocalFile(path).toString()});
  EXPECT_EQ(QUrl(standIn.shown.value(0)).toLocalFile(), path);
  bus.unregisterService(kService);
  bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

// No event loop runs between the call and the check, so the callback must come before
// chooseApplicationFor returns.
TEST(DesktopLauncher, ChoosingAnApplicationForAMissingFileFailsAtOnce) {
  DesktopLauncher launcher;
  std::optional<bool> outcome;
  launcher.chooseApplicationFor(QStringLiteral("/nonexistent/Песня.mp3"), [&outcome](bool ok) { outcome = ok; });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(*outcome);
}

TEST(DesktopLauncher, StartsProgramsWithTheirArgumentsUntouched) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // If a shell saw this name, it would run "touch pwned" in the working folder, which is where the
  // test looks for that file afterwards.
  const QString marker = folder.path() + QStringLiteral("/$(touch pwned); 'отметка'");
  DesktopLauncher launcher;
  const QString touch = launcher.findProgram(QStringLiteral("touch"));
  ASSERT_FALSE(touch.isEmpty());
  ASSERT_TRUE(launcher.startProgram(touch, {marker}, folder.path()));
  EXPECT_TRUE(QTest::qWaitFor([&marker] { return QFile::exists(marker); }, 10000));
  EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/pwned")));
  EXPECT_FALSE(launcher.startProgram(folder.path() + QStringLiteral("/missing"), {}, {}));
}

}  // namespace

#include "desktop_launcher_test.moc"
