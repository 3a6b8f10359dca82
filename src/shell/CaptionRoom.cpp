#include "shell/CaptionRoom.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

int CaptionWidth(const QWidget* window) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  const QFontMetrics metrics(font);
  // A title bar's buttons are about as wide as the bar is high, and the bar at least a line
  // of the caption's font high.
  const int bar = std::max(metrics.height() + 6,
                           window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
  return metrics.horizontalAdvance(window->windowTitle()) + 4 * bar + 2 * metrics.averageCharWidth();
}

void MakeRoomForCaption(QWidget* window) {
  const int width = CaptionWidth(window);
  // A layout that fixes the window's size takes no notice of the window's minimum width, only
  // of its items: a vertical box gets a strut across it.
  if (auto* box = qobject_cast<QBoxLayout*>(window->layout());
      box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
    const QMargins margins = box->contentsMargins();
    box->addStrut(width - margins.left() - margins.right());
  } else {
    window->setMinimumWidth(std::max(window->minimumWidth(), width));
  }
}
