// The notification-area icon as a component: what it shows, its animation and balloon, and
// the owner hidden to the notification area when minimised and brought back.
#include "components/JOVTrayIcon.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QIcon colouredIcon(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

// One pixel is enough to tell icons apart here, because colouredIcon fills the whole pixmap with a
// single colour.
qint64 iconKey(const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixel(0, 0); }

TEST(TrayIcon, TheHintIsCutToWhatTheNotificationAreaTakes) {
  QWidget owner;
  TJOVTrayIcon tray(&owner);
  tray.SetHint(QString(200, u'a'));
  // Hint keeps all 200 characters and only ShownHint is cut, whereas the balloon getters below
  // return text that is already cut.
  EXPECT_EQ(tray.Hint().size(), 200);
  EXPECT_EQ(tray.ShownHint(), QString(TJOVTrayIcon::kMaxHint, u'a'));
  tray.SetBalloonHint(QString(300, u'b'));
  tray.SetBalloonTitle(QString(100, u'c'));
  EXPECT_EQ(tray.BalloonHint().size(), TJOVTrayIcon::kMaxBalloonHint);
  EXPECT_EQ(tray.BalloonTitle().size(), TJOVTrayIcon::kMaxBalloonTitle);
}

TEST(TrayIcon, WithoutAnIconOfItsOwnItShowsTheApplications) {
  // The window icon belongs to the whole application, so it is saved here and put back at the end
  // for later tests.
  const QIcon previous = QApplication::windowIcon();
  QApplication::setWindowIcon(colouredIcon(Qt::red));
  QWidget owner;
  TJOVTrayIcon tray(&owner);
  tray.SetVisible(true);
  EXPECT_EQ(iconKey(tray.CurrentIcon()), iconKey(colouredIcon(Qt::red)));
  tray.SetIcon(colouredIcon(Qt::blue));
  EXPECT_EQ(iconKey(tray.CurrentIcon()), iconKey(colouredIcon(Qt::blue)));
  EXPECT_EQ(iconKey(tray.SystemIcon()->icon()), iconKey(colouredIcon(Qt::blue)));
  QApplication::setWindowIcon(previous);
}

TEST(TrayIcon, TheAnimationRunsThroughTheListAndStartsOver) {
  QWidget owner;
  TJOVTrayIcon tray(&owner);
  tray.SetIcons({colouredIcon(Qt::red), colouredIcon(Qt::green), colouredIcon(Qt::blue)});
  tray.SetAnimateInterval(20);
  tray.SetAnimate(true);
  QSignalSpy ticks(&tray, &TJOVTrayIcon::OnAnimate);
  EXPECT_EQ(ticks.count(), 0) << "the animation follows the icon's visibility";
  tray.SetVisible(true);
  QList<int> seen;
  // Each wait runs the event loop until the next tick. The index starts at 0 and is read after the
  // tick, so three icons give 1, 2, 0, 1, 2. A stalled animation ends the loop after two seconds
  // and fails the comparison instead of hanging.
  while (seen.size() < 5 && ticks.wait(2000))
    seen.append(tray.IconIndex());
  EXPECT_EQ(seen, (QList<int>{1, 2, 0, 1, 2}));
  EXPECT_EQ(iconKey(tray.CurrentIcon()), iconKey(colouredIcon(Qt::blue)));
  tray.SetAnimate(false);
  EXPECT_EQ(iconKey(tray.Icon()), iconKey(colouredIcon(Qt::blue))) << "the last frame stays";
}

TEST(TrayIcon, ABalloonIsShownForItsTimeout) {
  QWidget owner;
  TJOVTrayIcon tray(&owner);
  tray.SetVisible(true);
  tray.SetBalloonTitle(QStringLiteral("Plitkon"));
  tray.SetBalloonHint(QStringLiteral("Трек 1"));
  tray.SetBalloonFlags(TJOVTrayIcon::bfInfo);
  tray.SetBalloonTimeout(100);
  tray.ShowBalloonHint();
  EXPECT_TRUE(tray.BalloonShowing());
  QTRY_VERIFY_WITH_TIMEOUT(!tray.BalloonShowing(), 3000);
}

TEST(TrayIcon, MinimisingHidesTheOwnerOnlyWhenAskedAndAClickBringsItBackRestored) {
  QWidget owner;
  owner.setWindowTitle(QStringLiteral("Plitkon"));
  TJOVTrayIcon tray(&owner);
  owner.show();
  owner.showMinimized();
  // The window state can change after showMinimized returns, so the check is repeated while events
  // are processed.
  QTRY_VERIFY(tray.AppMinimized());
  // That something does not happen cannot be polled for, so the wait gives a late hide time to
  // show itself.
  QTest::qWait(50);
  EXPECT_TRUE(owner.isVisible()) << "without MinimizeToTray the owner only minimises";

  // The owner returns to normal first, so that the next showMinimized is a fresh change of state
  // made with the option on.
  owner.showNormal();
  QTRY_VERIFY(!tray.AppMinimized());
  tray.SetMinimizeToTray(true);
  owner.showMinimized();
  QTRY_VERIFY(!owner.isVisible());
  EXPECT_TRUE(tray.Visible());
  tray.ShowMainForm();
  EXPECT_TRUE(owner.isVisible());
  EXPECT_FALSE(owner.isMinimized());
}

TEST(TrayIcon, StartingMinimisedKeepsTheOwnerHidden) {
  QWidget owner;
  TJOVTrayIcon tray(&owner);
  owner.show();
  // The option is set before Loaded, which acts on it: the owner, already shown, is hidden and the
  // icon appears without the event loop running.
  tray.SetStartMinimized(true);
  tray.Loaded();
  EXPECT_FALSE(owner.isVisible());
  EXPECT_TRUE(tray.Visible());
}

TEST(TrayIcon, ThePopupMenuIsTheIconsMenu) {
  QWidget owner;
  TJOVTrayIcon tray(&owner);
  QMenu menu;
  tray.SetPopupMenu(&menu);
  EXPECT_EQ(tray.SystemIcon()->contextMenu(), &menu);
}

}  // namespace
