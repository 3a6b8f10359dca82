// The history sub-menu and the tool-bar width of the playlist window.
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "shell/MenuHelpers.h"

namespace {

// Checks the menu of recent entries and the width given to a tool bar. BuildHistoryMenu is called
// repeatedly on the same menu and must replace the old contents, number the entries and end with a
// separator and a clear entry; Texts flattens the result into strings, with "-" for a separator.
// FitToolBarWidth is measured on a shown window, because the real geometry of the controls is
// compared.
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) texts << (action->isSeparator() ? "-" : action->text());
  return texts;
}

TEST(HistoryMenu, AnEmptyHistoryDisablesTheItemWithoutAClearEntry) {
  QMenu menu;
  // Filled first, so the empty call has something to remove.
  BuildHistoryMenu(&menu, {QStringLiteral("a")}, [] {}, [](int) {});
  BuildHistoryMenu(&menu, {}, [] {}, [](int) {});
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_FALSE(menu.menuAction()->isEnabled());
}

TEST(HistoryMenu, ListsTheTextsInOrderThenAClearEntry) {
  QMenu menu;
  int chosen = -1;
  int cleared = 0;
  // This entry must be gone after the second call, which replaces the contents instead of adding
  // to them.
  BuildHistoryMenu(&menu, {QStringLiteral("old")}, [] {}, [](int) {});
  BuildHistoryMenu(
      &menu, {QStringLiteral("/музыка/один"), QStringLiteral("/два"), QStringLiteral("три")},
      [&] { ++cleared; }, [&](int index) { chosen = index; });
  EXPECT_EQ(Texts(menu), (QStringList{QStringLiteral("/музыка/один"), QStringLiteral("/два"),
                                      QStringLiteral("три"), "-", QStringLiteral("Очистить")}));
  EXPECT_TRUE(menu.menuAction()->isEnabled());
  EXPECT_EQ(menu.actions().at(1)->data().toInt(), 1);
  // Positions 0 to 2 are the texts, 3 is the separator and 4 the clear entry, so position 2
  // reports index 2.
  menu.actions().at(2)->trigger();
  EXPECT_EQ(chosen, 2);
  menu.actions().at(4)->trigger();
  EXPECT_EQ(cleared, 1);
}

// Choosing an entry may rebuild the menu from inside its own handler.
TEST(HistoryMenu, AnEntryMayRebuildTheMenu) {
  QMenu menu;
  // A named std::function taken by reference, so that the handler can pass itself on to the menu
  // it builds.
  std::function<void(int)> rebuild = [&](int index) {
    BuildHistoryMenu(&menu, {QString::number(index + 10)}, [] {}, rebuild);
  };
  BuildHistoryMenu(&menu, {QStringLiteral("a"), QStringLiteral("b")}, [] {}, rebuild);
  // Index 1 gives the new text "11", from 1 + 10. The action being triggered belongs to the menu
  // that its own handler replaces, so it must not be destroyed before the handler returns.
  menu.actions().at(1)->trigger();
  // Runs pending deferred deletions, so the texts are read once nothing is waiting to be removed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Texts(menu), (QStringList{QStringLiteral("11"), "-", QStringLiteral("Очистить")}));
}

TEST(ToolBarWidth, ArrowWidthFollowsTheResolution) {
  // The values agree with 14 scaled from 96, rounded, less one: 14 * 144 / 96 - 1 = 20, and for
  // 120, 18 - 1 = 17.
  EXPECT_EQ(DropDownArrowWidth(96), 13);
  EXPECT_EQ(DropDownArrowWidth(120), 17);  // 17.5 rounds to 18
  EXPECT_EQ(DropDownArrowWidth(144), 20);
}

TEST(ToolBarWidth, FitsTheButtonsAndFixesTheHeight) {
  QWidget window;
  auto* bar = new QToolBar(&window);
  bar->setMovable(false);
  for (int i = 0; i < 3; ++i) bar->addAction(QStringLiteral("К%1").arg(i));
  auto* dropDown = new QToolButton;
  // This mode gives the button a separate arrow part, which the computed width has to leave room
  // for.
  dropDown->setPopupMode(QToolButton::MenuButtonPopup);
  dropDown->setMenu(new QMenu(dropDown));
  bar->addWidget(dropDown);
  FitToolBarWidth(bar);
  // Much wider than the bar needs, so the window does not limit it and the width seen is the one
  // that was fitted.
  window.resize(600, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(bar->maximumWidth(), bar->width());
  EXPECT_EQ(bar->minimumHeight(), bar->maximumHeight());
  // Wide enough: every control shows, none went to the overflow menu, and only a little room
  // is left over.
  int rightmost = 0;
  for (QAction* action : bar->actions()) {
    QWidget* control = bar->widgetForAction(action);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    // The furthest right edge counts; a bar too narrow would hide controls, one too wide would
    // fail the limit of 20 below.
    rightmost = std::max(rightmost, control->geometry().right());
  }
  EXPECT_LE(rightmost, bar->width());
  EXPECT_LE(bar->width() - rightmost, 20);
}

TEST(ToolBarWidth, AnEmptyBarIsTwentyEightWide) {
  QToolBar bar;
  bar.setMovable(false);
  FitToolBarWidth(&bar);
  EXPECT_EQ(bar.maximumWidth(), 28);
}

}  // namespace
