#pragma once
// Helpers for the menus and tool bars of the music windows.
#include <QIcon>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;
class QToolBar;

// A new item at the end of the menu, with the object name the window finds it by; the caption
// is UTF-8.
QAction* AddNamedItem(QMenu* menu, const char* name, const char* caption);

// Fills the sub-menu with one entry per text, in order; an entry calls onItem with its index
// (from 0, also kept as the entry's data). With at least one entry the menu is enabled and a
// separator and "Очистить" (with clearIcon, calling onClear) follow; without, it is disabled.
// The previous entries are removed first; they are deleted once control returns to the event
// loop, so an entry's own handler may rebuild the menu.
void BuildHistoryMenu(QMenu* menu, const QStringList& texts, std::function<void()> onClear,
                      std::function<void(int index)> onItem, const QIcon& clearIcon = QIcon());

// The width of the drop-down arrow of a tool button at the given screen resolution.
int DropDownArrowWidth(int pixelsPerInch);

// Sizes the tool bar to the controls it shows: the width they need (drop-down buttons that are
// too narrow for their arrow counted as wide enough) plus 5, or 28 when they need less than
// 23; it becomes the bar's width and maximum width, and its current height is fixed.
void FitToolBarWidth(QToolBar* toolBar);
