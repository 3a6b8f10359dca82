/*
 * A depth counter makes nested modal dialogs act as one: the first begin takes the stay-on-top
 * flag from the visible windows that have it and remembers them, and the last end gives it back to
 * exactly those.
 */
#include "shell/ModalBracket.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {

int gDepth = 0;
// Guarded pointers, because a lowered window may be destroyed before the outermost bracket ends.
std::vector<QPointer<QWidget>> gLowered;

void SetOnTop(QWidget* window, bool onTop) {
  const bool visible = window->isVisible();
  const QRect geometry = window->geometry();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  // Changing a window's flags hides it; bring it back where it was, without taking focus.
  if (visible) {
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setGeometry(geometry);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
}

}  // namespace

void BeginModalDialog() {
  if (gDepth++ > 0) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      gLowered.emplace_back(window);
      SetOnTop(window, false);
    }
  }
}

void EndModalDialog() {
  // An end without a begin is ignored, so the depth cannot fall below zero.
  if (gDepth == 0 || --gDepth > 0) return;
  for (const QPointer<QWidget>& window : gLowered)
    if (window) SetOnTop(window, true);
  gLowered.clear();
  QApplication::processEvents();
}

bool NoModalOpen() { return gDepth == 0; }
