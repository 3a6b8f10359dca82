#include "shell/MenuHelpers.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

QAction* AddNamedItem(QMenu* menu, const char* name, const char* caption) {
  QAction* item = menu->addAction(QString::fromUtf8(caption));
  item->setObjectName(QString::fromLatin1(name));
  return item;
}

void BuildHistoryMenu(QMenu* menu, const QStringList& texts, std::function<void()> onClear,
                      std::function<void(int index)> onItem, const QIcon& clearIcon) {
  // Deleting an action inside its own triggered signal would pull it out from under Qt.
  const QList<QAction*> old = menu->actions();
  for (QAction* action : old) {
    menu->removeAction(action);
    if (action->parent() == menu) action->deleteLater();
  }
  for (int index = 0; index < texts.size(); ++index) {
    auto* item = new QAction(texts.at(index), menu);
    item->setData(index);
    QObject::connect(item, &QAction::triggered, menu, [onItem, index] {
      if (onItem) onItem(index);
    });
    menu->addAction(item);
  }
  menu->menuAction()->setEnabled(!texts.isEmpty());
  menu->setEnabled(!texts.isEmpty());
  if (texts.isEmpty()) return;
  auto* separator = new QAction(menu);
  separator->setSeparator(true);
  menu->addAction(separator);
  auto* clear = new QAction(clearIcon, QStringLiteral("Очистить"), menu);
  QObject::connect(clear, &QAction::triggered, menu, [onClear] {
    if (onClear) onClear();
  });
  menu->addAction(clear);
}

int DropDownArrowWidth(int pixelsPerInch) {
  return static_cast<int>(std::lround(pixelsPerInch * 14 / 96.0)) - 1;
}

namespace {

// A control's width: the laid-out one once the bar is on screen, before that the width the
// bar's layout will give it.
int ControlWidth(const QWidget* control) {
  return control->isVisible() ? control->width() : control->sizeHint().width();
}

// The width of a plain button of the bar: what a tool button with the bar's icon size asks for.
int ButtonWidth(const QToolBar* toolBar) {
  QToolButton probe;
  probe.setIconSize(toolBar->iconSize());
  probe.setToolButtonStyle(toolBar->toolButtonStyle());
  return probe.sizeHint().width();
}

}  // namespace

void FitToolBarWidth(QToolBar* toolBar) {
  const int arrow = DropDownArrowWidth(toolBar->logicalDpiX());
  const int buttonWidth = ButtonWidth(toolBar);
  QStyle* style = toolBar->style();
  // The bar's border: its frame and the margin around its items, on both sides.
  const int border = style->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, toolBar) +
                     style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, toolBar);
  const int spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, toolBar);
  int needed = 2 * border;
  if (toolBar->isMovable())
    needed += style->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, toolBar) + spacing;
  int shown = 0;
  for (QAction* action : toolBar->actions()) {
    QWidget* control = toolBar->widgetForAction(action);
    if (control == nullptr || !action->isVisible()) continue;
    if (shown++ > 0) needed += spacing;
    const auto* button = qobject_cast<const QToolButton*>(control);
    const int width = ControlWidth(control);
    if (button != nullptr && button->popupMode() == QToolButton::MenuButtonPopup &&
        width < arrow + buttonWidth)
      needed += arrow + buttonWidth;
    else
      needed += width;
  }
  const int width = needed >= 23 ? needed + 5 : 28;
  const int height = toolBar->isVisible() ? toolBar->height() : toolBar->sizeHint().height();
  toolBar->setFixedHeight(height);
  toolBar->setMaximumWidth(width);
  toolBar->resize(width, height);
}
