// Keeping windows on the screen, bringing them forward, and their opacity.
#include "settings_private_home.h"

#include "shell/WindowPlacement.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

// The size is settled before the position: a rectangle larger than the area shrinks to it, a tiny
// one grows, and the result is then moved until all its edges lie inside.
TEST(FitRectIntoArea, KeepsARectangleInsideTheWorkArea) {
  struct Case {
    QRect rect;
    QRect workArea;
    QRect expected;
  };
  const QRect area(0, 0, 1000, 700);
  // Its right and bottom edges are those of the plain area, 48 + 952 = 1000 and 30 + 670 = 700, so
  // the two differ at the left and top alone.
  const QRect panelled(48, 30, 952, 670);  // a panel on the left, one at the top
  // Two rows traced: 20 x 10 grows to the least size of 100 x 50 and stays at 10,10. The 300 x 200
  // rectangle at 900,650 moves to 1000 - 300 = 700 and 700 - 200 = 500.
  const Case cases[] = {
      {{10, 10, 300, 200}, area, {10, 10, 300, 200}},
      {{-50, -20, 300, 200}, area, {0, 0, 300, 200}},
      {{10, 10, 20, 10}, area, {10, 10, 100, 50}},
      {{10, 10, 5000, 5000}, area, {0, 0, 1000, 700}},
      {{900, 650, 300, 200}, area, {700, 500, 300, 200}},
      {{0, 0, 300, 200}, panelled, {48, 30, 300, 200}},
      {{900, 650, 300, 200}, panelled, {700, 500, 300, 200}},
      {{10, 10, 5000, 5000}, panelled, {48, 30, 952, 670}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitRectIntoArea(c.rect, c.workArea), c.expected) << c.rect.x() << "," << c.rect.y();
}

// Takes a corner and a size and gives back a corner; unlike FitRectIntoArea it leaves the size
// alone.
TEST(PlaceInWorkArea, RaisesToTheTopLeftThenPullsBackFromTheBottomRight) {
  const QRect area(48, 0, 952, 700);
  // Each coordinate is raised by itself: x from 0 to the area's left edge at 48, y from -5 to 0.
  EXPECT_EQ(PlaceInWorkArea({0, -5}, {200, 100}, area), QPoint(48, 0));
  // The right edge of the area is 48 + 952 = 1000, which leaves x = 1000 - 200 = 800; the bottom
  // gives y = 700 - 100 = 600.
  EXPECT_EQ(PlaceInWorkArea({900, 650}, {200, 100}, area), QPoint(800, 600));
  EXPECT_EQ(PlaceInWorkArea({300, 200}, {200, 100}, area), QPoint(300, 200));
}

using StoredWindowPosition = PrivateSettingsHome;

TEST_F(StoredWindowPosition, IsReadCentredByDefaultAndKeptInsideTheWorkArea) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // Nothing is stored under the two keys yet, and the -1 defaults ask for the centre of the whole
  // screen, not of the work area. The height, 100, is passed before the width, 200.
  EXPECT_EQ(ReadWindowPosition(QStringLiteral("L"), QStringLiteral("T"), -1, 100, 200, -1),
            QPoint(screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2));
  WriteInteger(QStringLiteral("L"), 100000);
  WriteInteger(QStringLiteral("T"), 30);
  // The far too large left value is pulled back until the 200 pixels end at the right edge of the
  // work area. QRect::right() is the last column inside, hence the + 1. The top stays at 30 unless
  // a panel reaches lower.
  EXPECT_EQ(ReadWindowPosition(QStringLiteral("L"), QStringLiteral("T"), 0, 100, 200, 0),
            QPoint(work.right() + 1 - 200, std::max(30, work.top())));
}

TEST(CentreIfOffScreen, MovesOnlyAWindowThatLiesWhollyOutsideTheScreens) {
  QWidget window;
  window.resize(200, 100);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The centre is worked out from the frame, so title bar and borders count where the window has
  // them.
  const QPoint centre(screen.x() + (screen.width() - window.frameGeometry().width()) / 2,
                      screen.y() + (screen.height() - window.frameGeometry().height()) / 2);

  window.move(screen.topLeft() + QPoint(10, 10));
  // With false a window that is on the screen stays where it is; with true, below, it is centred
  // in any case.
  CentreIfOffScreen(&window, false);
  EXPECT_EQ(window.pos(), screen.topLeft() + QPoint(10, 10));
  CentreIfOffScreen(&window, true);
  EXPECT_EQ(window.pos(), centre);

  window.move(screen.right() + 5000, screen.bottom() + 5000);
  CentreIfOffScreen(&window, false);
  EXPECT_EQ(window.pos(), centre);
  // Here the window is off to the left while its top is still level with the screen, so being
  // outside in one direction is enough.
  window.move(screen.left() - 5000, screen.top());
  CentreIfOffScreen(&window, false);
  EXPECT_EQ(window.pos(), centre);
}

TEST(BringWindowToFront, RestoresAMinimisedWindowToTheStateItHad) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Окно"));
  // Both states are set together. Bringing the window forward must clear the minimised flag alone,
  // or a maximised window would come back at its normal size.
  window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
  BringWindowToFront(&window, true, true);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

  QWidget hidden;
  // A window that was never shown becomes visible even with both options off.
  BringWindowToFront(&hidden, false, false);
  EXPECT_TRUE(hidden.isVisible());
}

// Qt's own window opacity runs from 0.0 to 1.0, while these functions speak in 0 to 255 with 255
// as opaque. A new window starts at 255.
TEST(WindowOpacity, IsSetAndReadBackAsAlpha) {
  QWidget window;
  EXPECT_EQ(GetWindowOpacity(&window), 255);
  SetWindowOpacity(&window, 128, false);
  EXPECT_EQ(GetWindowOpacity(&window), 128);
  SetWindowOpacity(&window, 255, false);
  EXPECT_EQ(GetWindowOpacity(&window), 255);
  SetWindowOpacity(&window, 64, true);
  EXPECT_EQ(GetWindowOpacity(&window), 64);
}

using StoredOpacity = PrivateSettingsHome;

TEST_F(StoredOpacity, IsClampedAndAppliedOnlyWhereWindowsCanBeTranslucent) {
  QWidget window;
  // 10 lies below the least opacity a stored value may give, so it is applied as 64. Where
  // translucency is not available the call returns false and the window stays at 255.
  WriteInteger(QStringLiteral("Alpha"), 10);
  const bool applied = ApplyStoredOpacity(&window, QStringLiteral("Alpha"), 255);
  EXPECT_EQ(applied, WindowOpacityAvailable());
  EXPECT_EQ(GetWindowOpacity(&window), applied ? 64 : 255);
}

// What the window system lets the program do, where the private settings home keeps the
// places written.
using WindowSystemOffers = PrivateSettingsHome;

TEST_F(WindowSystemOffers, FollowThePlatformAndSayWhyAFeatureIsMissing) {
  const QString wayland = QStringLiteral("Недоступно в сеансе Wayland");
  const QString noCompositor = QStringLiteral("Нужен композитный оконный менеджер");
  struct Case {
    const char* platform;
    bool x11Compositing;
    bool place, onTop, translucent, pointer;
    QString reason;
  };
  // The compositing flag matters for xcb alone: offscreen lacks translucency although the flag is
  // true, and Wayland lacks everything whether it is true or false. Names such as "wayland-egl"
  // count as Wayland. The reason is empty exactly in the row where nothing is missing.
  const Case cases[] = {
      {"xcb", true, true, true, true, true, {}},
      {"xcb", false, true, true, false, true, noCompositor},
      {"offscreen", true, true, true, false, true, noCompositor},
      {"wayland", true, false, false, false, false, wayland},
      {"wayland-egl", false, false, false, false, false, wayland},
  };
  for (const Case& c : cases) {
    const WindowSystemAbilities got = AbilitiesOfPlatform(QString::fromLatin1(c.platform), c.x11Compositing);
    EXPECT_EQ(got.placeWindows, c.place) << c.platform;
    EXPECT_EQ(got.stayOnTop, c.onTop) << c.platform;
    EXPECT_EQ(got.translucency, c.translucent) << c.platform << " compositing " << c.x11Compositing;
    EXPECT_EQ(got.pointerPosition, c.pointer) << c.platform;
    EXPECT_EQ(got.unavailableReason, c.reason) << c.platform;
  }
  // The running platform's answers are the same rule's.
  const WindowSystemAbilities here = AbilitiesOfPlatform(QGuiApplication::platformName(), false);
  EXPECT_EQ(WindowsCanBePlaced(), here.placeWindows);
  EXPECT_EQ(StayOnTopAvailable(), here.stayOnTop);
  EXPECT_EQ(PointerPositionKnown(), here.pointerPosition);
}

TEST_F(WindowSystemOffers, AnItemOfAMissingFeatureIsDisabledWithItsReasonAndKeepsItsCheck) {
  QMenu menu;
  QAction* item = menu.addAction(QStringLiteral("Поверх всех окон"));
  item->setCheckable(true);
  item->setChecked(true);
  OfferWhereAvailable(item, false, QStringLiteral("Недоступно в сеансе Wayland"));
  EXPECT_FALSE(item->isEnabled());
  EXPECT_TRUE(item->isChecked()) << "the setting it stands for is written back unchanged";
  EXPECT_EQ(item->toolTip(), QStringLiteral("Недоступно в сеансе Wayland"));
  // QMenu does not show the tool tips of its items by default, so the reason would stay unseen
  // without this.
  EXPECT_TRUE(menu.toolTipsVisible());
  OfferWhereAvailable(item, true, QStringLiteral("Недоступно в сеансе Wayland"));
  EXPECT_TRUE(item->isEnabled());
  // An action without a tool tip of its own answers with its text, so the check asks just that the
  // reason is gone.
  EXPECT_NE(item->toolTip(), QStringLiteral("Недоступно в сеансе Wayland"));
}

TEST_F(WindowSystemOffers, KeepsTheLastRealPlaceWhereWindowsCannotBePlaced) {
  // These stand for the place stored in an earlier session where windows could be placed.
  WriteInteger(QStringLiteral("L"), 11);
  WriteInteger(QStringLiteral("T"), 22);
  WriteWindowPosition(QStringLiteral("L"), QStringLiteral("T"), QPoint(300, 400));
  // Where windows cannot be placed the write must leave the stored pair alone, or a position that
  // means nothing would replace the real one.
  const QPoint expected = WindowsCanBePlaced() ? QPoint(300, 400) : QPoint(11, 22);
  EXPECT_EQ(QPoint(ReadInteger(QStringLiteral("L"), 0), ReadInteger(QStringLiteral("T"), 0)), expected);
}

TEST_F(WindowSystemOffers, ARequestToComeForwardUsesTheTokenOnceAndLeavesNoneBehind) {
  // A token inherited from the session that started the tests would otherwise upset the check at
  // the end.
  qunsetenv("XDG_ACTIVATION_TOKEN");
  QWidget other;
  other.setWindowTitle(QStringLiteral("Другое"));
  other.show();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Окно"));
  window.show();
  // The other window is activated first, so that the request has to take the focus from it.
  other.activateWindow();
  BringWindowForwardOnRequest(&window, QStringLiteral("token-from-a-later-start"), 50);
  EXPECT_TRUE(window.isVisible());
  // Qt's Wayland plugin takes the token from here; the programs started later must not find it.
  EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
  // Activation arrives through the event loop, so it is waited for. On Wayland the compositor
  // decides, and the token here is made up, so nothing is asked there.
  if (WindowsCanBePlaced()) {
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
}

}  // namespace
