#include "shell/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>

int SwallowAltKey(int key) { return key == Qt::Key_Alt ? 0 : key; }

TKeyPreview::TKeyPreview(QWidget* form, Handler onKeyDown)
    : QObject(form), FForm(form), FOnKeyDown(std::move(onKeyDown)) {
  // Key events go to the focused control; only an application-wide filter sees them before
  // any control of the window does.
  qApp->installEventFilter(this);
}

TKeyPreview::~TKeyPreview() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TKeyPreview::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != FForm) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  // Only the Alt key itself goes; text typed through an input method comes with key code 0.
  if (key.key() != 0 && SwallowAltKey(key.key()) == 0) return true;
  if (type != QEvent::KeyPress || !FOnKeyDown) return false;
  return FOnKeyDown(key, watched);
}
