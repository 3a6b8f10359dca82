/*
 * Answers which window is the main one and who owns the others, and drives the tray menu and icon
 * from that. Two start-up flags steer it: StartStandard picks the owner of secondary windows, and
 * TrayStart keeps the tray menu from being filled until TrayIconClicked clears it.
 * FillTrayWindowMenu builds its entries from TrayWindowList, and a chosen entry raises its window
 * and then swaps the list back for the about item.
 */
#include "shell/WindowModes.h"

#include "components/JOVTrayIcon.h"
#include "shell/AllMsgUnit.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"
#include "shell/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Turns null by itself when the window is destroyed, so MainWindow() never hands out a dangling
// pointer.
QPointer<QWidget> gMainWindow;

constexpr int kListedCaption = 64;

bool listable(const QWidget* window) {
  if (!window->isWindow() || window->windowTitle().isEmpty())
    return false;
  // Compared as the exact type, which keeps popups, tooltips and splash screens out of the list.
  const Qt::WindowType type = window->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

}  // namespace

void SetMainWindow(QWidget* window) { gMainWindow = window; }

QWidget* MainWindow() { return gMainWindow; }

bool StandardWindowMode() { return Startup().StartStandard; }

QWidget* SecondaryWindowOwner() { return StandardWindowMode() ? MainWindow() : nullptr; }

QString MainCaption(const QString& text) {
  return text.isEmpty() ? kProgramName : kProgramName + QStringLiteral(" - ") + text;
}

QList<QWidget*> TrayWindowList(QWidget* mainWindow) {
  QList<QWidget*> others;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == mainWindow || !listable(window))
      continue;
    const bool withMain = mainWindow && mainWindow->isAncestorOf(window) && window->isVisibleTo(mainWindow);
    if (window->isVisible() || withMain)
      others.append(window);
  }
  std::sort(others.begin(), others.end(), [](const QWidget* a, const QWidget* b) {
    return QString::localeAwareCompare(a->windowTitle(), b->windowTitle()) < 0;
  });
  // Added after the sort so that it stays first whatever its caption; the caption and visibility
  // checks do not apply to it.
  if (mainWindow)
    others.prepend(mainWindow);
  return others;
}

void FillTrayWindowMenu(QMenu* windows, QAction* aboutItem, QWidget* mainWindow) {
  if (Startup().TrayStart)
    return;
  windows->clear();
  for (QWidget* window : TrayWindowList(mainWindow)) {
    const bool isMain = window == mainWindow;
    QAction* entry = windows->addAction(isMain ? QStringLiteral("Главное окно")
                                               : ShortenText(window->windowTitle(), kListedCaption));
    if (isMain) {
      QFont bold = entry->font();
      bold.setBold(true);
      entry->setFont(bold);
      windows->setDefaultAction(entry);
    }
    // The window may be destroyed while the menu is open; the entry then skips it and still
    // empties the list.
    QPointer<QWidget> target = window;
    // With the menu as context object, the connection ends with the menu. aboutItem is captured as
    // a plain pointer and has to live at least as long.
    QObject::connect(entry, &QAction::triggered, windows, [windows, aboutItem, target, isMain] {
      if (target) {
        BringWindowToFront(target, true, true);
        if (isMain)
          target->setFocus();
      }
      // The entry that runs this belongs to the list: empty it once the entry is done.
      QTimer::singleShot(0, windows, [windows, aboutItem] {
        windows->clear();
        windows->menuAction()->setVisible(false);
        aboutItem->setVisible(true);
      });
    });
  }
  const bool listed = !windows->isEmpty();
  windows->menuAction()->setVisible(listed);
  aboutItem->setVisible(!listed);
}

void TrayIconClicked(TJOVTrayIcon* tray, const std::function<void()>& showWindows) {
  tray->ShowMainForm();
  if (Startup().TrayStart) {
    // Cleared before the callback, so code run by showWindows already sees the start as over, and
    // later clicks do not call it again.
    Startup().TrayStart = false;
    if (showWindows)
      showWindows();
  }
}

void MinimizeToTrayToggled(QAction* item, TJOVTrayIcon* tray) {
  if (!DesktopShellRuns())
    item->setChecked(false);
  // Read back from the item, so a check mark removed above reaches the icon as false.
  tray->SetMinimizeToTray(item->isChecked());
}

// Startup() is not assigned here, so StandardWindowMode() does not switch modes under windows that
// already have their owners.
void NotHideToggled(bool checked) {
  if (SettingsWritable()) {
    WriteBool(QStringLiteral("StartStandard"), !checked);
    SyncSettingsStore();
  }
  ShowRestartNeeded();
}
