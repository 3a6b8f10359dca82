#pragma once
// The two window modes of the program and what the notification area offers around them.
//
// Standard mode (StartStandard true): the other windows are owned by the main window: they
// have no taskbar entries of their own and are minimised, hidden and restored with it.
// Own-window mode: every window is a top-level window of its own with its own taskbar entry,
// and "Поверх всех окон" is not offered.
//
// User-interface thread only.
#include <QList>
#include <functional>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class TJOVTrayIcon;

// The main window, registered by itself when it is created; null before and after.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// StartStandard as read at start.
bool StandardWindowMode();
// The owner a secondary window (playlist, message window) gets: the main window in standard
// mode, none in own-window mode.
QWidget* SecondaryWindowOwner();

// The caption of the main window for a text C: "Plitkon", or "Plitkon - " followed by C.
QString MainCaption(const QString& text);

// The windows the tray menu lists: the main window first, then every other window of the
// program with a non-empty caption that is shown (or hidden only because the main window it
// belongs to is hidden), ordered by caption.
QList<QWidget*> TrayWindowList(QWidget* mainWindow);
// The tray menu's opening. Does nothing while the start in the notification area lasts
// (TrayStart). Otherwise fills windows with one entry per listed window ("Главное окно",
// bold and default, for the main window; the caption shortened to 64 characters for the
// others); the "Окна" item is visible when it has entries, and aboutItem exactly when not.
// An entry brings its window forward and empties the list.
void FillTrayWindowMenu(QMenu* windows, QAction* aboutItem, QWidget* mainWindow);

// A click on the tray icon: shows the main window; the first click after a start in the
// notification area ends that start and calls showWindows.
void TrayIconClicked(TJOVTrayIcon* tray, const std::function<void()>& showWindows);
// "Минимизировать в трей": kept unchecked without a notification area; the icon follows.
void MinimizeToTrayToggled(QAction* item, TJOVTrayIcon* tray);
// "Не скрывать окна при минимизации": stores the mode for the next start (StartStandard, the
// inverse of the check mark) and says that it takes effect after a restart.
void NotHideToggled(bool checked);
