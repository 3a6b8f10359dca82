// The tray menu's window list and the tray icon's click, through the shell's functions and a
// stand-in main window (offscreen).
#include "components/JOVTrayIcon.h"
#include "settings_private_home.h"
#include "shell/SystemInfo.h"
#include "shell/WindowModes.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace {

class TrayMenu : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    // Startup() is shared by the whole process, so the flag is cleared before and after each test;
    // left set, it would keep FillTrayWindowMenu from building a list.
    Startup().TrayStart = false;
    main_.setWindowTitle(QStringLiteral("Plitkon"));
    main_.show();
    windowsItem_ = menu_.addMenu(QStringLiteral("Окна"));
    about_ = menu_.addAction(QStringLiteral("О программе"));
  }
  void TearDown() override {
    Startup().TrayStart = false;
    PrivateSettingsHome::TearDown();
  }
  // Gives the texts in menu order, so comparing them checks the order as well.
  QStringList Entries() const {
    QStringList texts;
    for (const QAction* entry : windowsItem_->actions())
      texts.append(entry->text());
    return texts;
  }

  QWidget main_;
  QMenu menu_;
  QMenu* windowsItem_ = nullptr;
  QAction* about_ = nullptr;
};

TEST_F(TrayMenu, ListsTheMainWindowBoldAndDefaultThenTheOtherShownWindows) {
  QWidget list;
  list.setWindowTitle(QStringLiteral("Список звуковых файлов"));
  list.show();
  QWidget scope;
  scope.setWindowTitle(QStringLiteral("Осциллограф"));
  scope.show();
  QWidget hidden;
  hidden.setWindowTitle(QStringLiteral("Скрытое"));
  QWidget untitled;
  untitled.show();

  // The hidden and the untitled window must be left out. The oscilloscope was made after the list
  // but comes before it, so the order is not that of creation. The main window gets a fixed text
  // instead of its title.
  FillTrayWindowMenu(windowsItem_, about_, &main_);
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Главное окно"), QStringLiteral("Осциллограф"),
                                    QStringLiteral("Список звуковых файлов")}));
  EXPECT_EQ(windowsItem_->defaultAction(), windowsItem_->actions().first());
  EXPECT_TRUE(windowsItem_->actions().first()->font().bold());
  EXPECT_TRUE(windowsItem_->menuAction()->isVisible());
  EXPECT_FALSE(about_->isVisible()) << "\"О программе\" shows only without a window list";
}

TEST_F(TrayMenu, LongCaptionsAreShortenedTo64Characters) {
  const QString exact = QString(64, u'b');
  QWidget longOne;
  longOne.setWindowTitle(QString(100, u'a'));
  longOne.show();
  QWidget exactOne;
  exactOne.setWindowTitle(exact);
  exactOne.show();
  FillTrayWindowMenu(windowsItem_, about_, &main_);
  // The 100 letters become 61 and three dots, 64 in all, while a caption of exactly 64 stays
  // whole.
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Главное окно"), QString(61, u'a') + QStringLiteral("..."), exact}));
}

TEST_F(TrayMenu, AWindowHiddenWithTheMainWindowIsStillListed) {
  QWidget owned(&main_, Qt::Window);
  owned.setWindowTitle(QStringLiteral("Список звуковых файлов"));
  owned.show();
  // The main window is hidden too and must keep its entry.
  main_.hide();
  FillTrayWindowMenu(windowsItem_, about_, &main_);
  EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Главное окно"), QStringLiteral("Список звуковых файлов")}));
}

TEST_F(TrayMenu, AnEntryBringsItsWindowForwardAndEmptiesTheList) {
  QWidget list;
  list.setWindowTitle(QStringLiteral("Список звуковых файлов"));
  // A minimised window still counts as shown and gets an entry.
  list.showMinimized();
  FillTrayWindowMenu(windowsItem_, about_, &main_);
  // Entry 0 is the main window, so 1 is the list.
  windowsItem_->actions().at(1)->trigger();
  EXPECT_FALSE(list.isMinimized());
  // Waiting runs the event loop, so the list may be emptied after trigger() has returned and not
  // while the entry is still being handled.
  QTRY_VERIFY(windowsItem_->isEmpty());
  EXPECT_FALSE(windowsItem_->menuAction()->isVisible());
  EXPECT_TRUE(about_->isVisible());
}

TEST_F(TrayMenu, NothingIsBuiltWhileTheStartInTheNotificationAreaLasts) {
  windowsItem_->menuAction()->setVisible(false);
  // With this flag set the fill returns without entries and leaves "О программе" visible.
  Startup().TrayStart = true;
  FillTrayWindowMenu(windowsItem_, about_, &main_);
  EXPECT_TRUE(windowsItem_->isEmpty());
  EXPECT_TRUE(about_->isVisible());

  // The first click on the icon ends it and shows the other windows.
  TJOVTrayIcon tray(&main_);
  // Hidden first, so that its being visible afterwards is the work of the click.
  main_.hide();
  int shown = 0;
  // The callback belongs to the click that ends the start in the notification area. The second
  // click finds TrayStart already false and must not call it again, so the counter stays at 1.
  TrayIconClicked(&tray, [&shown] { ++shown; });
  EXPECT_TRUE(main_.isVisible());
  EXPECT_FALSE(Startup().TrayStart);
  TrayIconClicked(&tray, [&shown] { ++shown; });
  EXPECT_EQ(shown, 1);
}

}  // namespace
