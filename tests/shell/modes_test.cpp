// The window modes and the options around the notification area.
#include "components/JOVTrayIcon.h"
#include "settings_private_home.h"
#include "shell/SystemInfo.h"
#include "shell/WindowModes.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

// Puts back the two process-wide settings the tests change, the start mode and the main window
// pointer, so that one test's choice does not leak into the next.
class WindowModes : public PrivateSettingsHome {
 protected:
  void TearDown() override {
    Startup().StartStandard = false;
    // A test registers a QWidget from its own stack, which is gone by now, so the pointer must not
    // outlive the test.
    SetMainWindow(nullptr);
    PrivateSettingsHome::TearDown();
  }
};

TEST_F(WindowModes, NotHidingStoresTheModeForTheNextStartAndSaysSo) {
  QString told;
  auto* poll = new QTimer;
  // NotHideToggled blocks in the message box's own event loop. The timer ticks inside that loop,
  // notes the text and accepts the box, which lets the call return.
  QObject::connect(poll, &QTimer::timeout, [poll, &told] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      told = box->text();
      poll->deleteLater();
      box->accept();
    }
  });
  poll->start(20);
  Startup().StartStandard = true;
  NotHideToggled(true);
  EXPECT_EQ(told, QStringLiteral("Изменения вступят в силу после перезагрузки программы «Plitkon»"));
  // Switching "not hide" on stores the opposite flag, "0", while the running copy keeps its mode.
  EXPECT_EQ(ReadString(QStringLiteral("StartStandard"), {}), QStringLiteral("0"));
  EXPECT_TRUE(StandardWindowMode()) << "nothing changes before the next start";
}

TEST_F(WindowModes, SecondaryWindowsBelongToTheMainWindowOnlyInTheStandardMode) {
  QWidget main;
  SetMainWindow(&main);
  Startup().StartStandard = true;
  EXPECT_EQ(SecondaryWindowOwner(), &main);
  Startup().StartStandard = false;
  EXPECT_EQ(SecondaryWindowOwner(), nullptr);
}

TEST_F(WindowModes, MinimisingToTheTrayNeedsANotificationArea) {
  if (DesktopShellRuns())
    GTEST_SKIP() << "a notification area exists here";
  QWidget main;
  TJOVTrayIcon tray(&main);
  QAction item;
  item.setCheckable(true);
  item.setChecked(true);
  MinimizeToTrayToggled(&item, &tray);
  // The item was checked beforehand, as a click leaves it; the refusal has to take the check back.
  EXPECT_FALSE(item.isChecked());
  EXPECT_FALSE(tray.MinimizeToTray());
}

TEST_F(WindowModes, TheCaptionCarriesTheProgramsName) {
  EXPECT_EQ(MainCaption({}), QStringLiteral("Plitkon"));
  EXPECT_EQ(MainCaption(QStringLiteral("3. Вальс")), QStringLiteral("Plitkon - 3. Вальс"));
}

}  // namespace
