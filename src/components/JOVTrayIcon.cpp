/*
 * Drives one QSystemTrayIcon from stored properties and turns its activation reports into the
 * class's mouse and click signals. The picture goes through FCurrentIcon, filled either from FIcon
 * or from the list entry at FIconIndex, and Refresh hands it on together with the tip. The frame
 * timer runs only while animation is on, the icon is visible and the list is not empty; the
 * setters of these three keep that condition. An event filter on the owner notices minimising and
 * can swap the window for the icon.
 */
#include "components/JOVTrayIcon.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <algorithm>

TJOVTrayIcon::TJOVTrayIcon(QWidget* owner)
    : QObject(owner),
      FOwner(owner),
      FData(new QSystemTrayIcon(this)),
      FTimer(new QTimer(this)),
      FBalloonTimer(new QTimer(this)) {
  FTimer->setInterval(1000);
  connect(FTimer, &QTimer::timeout, this, &TJOVTrayIcon::AnimationTick);
  FBalloonTimer->setSingleShot(true);
  // QSystemTrayIcon reports a click on the message but not its disappearance, so the flag ends
  // when this timer runs out.
  connect(FBalloonTimer, &QTimer::timeout, this, [this] { FBalloonShowing = false; });
  connect(FData, &QSystemTrayIcon::activated, this, &TJOVTrayIcon::Activated);
  connect(FData, &QSystemTrayIcon::messageClicked, this, [this] {
    FBalloonShowing = false;
    FBalloonTimer->stop();
    emit OnBalloonClick();
  });
  SetHint(QGuiApplication::applicationDisplayName());
  if (owner)
    owner->installEventFilter(this);
  Refresh();
}

TJOVTrayIcon::~TJOVTrayIcon() {
  if (FOwner)
    FOwner->removeEventFilter(this);
  FData->hide();
}

void TJOVTrayIcon::SetAnimate(bool value) {
  if (FAnimate == value)
    return;
  FAnimate = value;
  if (!FIconList.isEmpty() && FVisible) {
    if (value)
      FTimer->start();
    else
      FTimer->stop();
  }
  // The frame on screen when the animation stops becomes Icon, so a later SetDefaultIcon keeps it
  // instead of going back to the earlier icon.
  if (!value && !FCurrentIcon.isNull())
    FIcon = FCurrentIcon;
}

int TJOVTrayIcon::AnimateInterval() const { return FTimer->interval(); }

void TJOVTrayIcon::SetAnimateInterval(int milliseconds) { FTimer->setInterval(milliseconds); }

void TJOVTrayIcon::SetHint(const QString& value) {
  if (FHint == value)
    return;
  FHint = value;
  Refresh();
}

QString TJOVTrayIcon::ShownHint() const { return FData->toolTip(); }

void TJOVTrayIcon::SetBalloonHint(const QString& value) { FBalloonHint = value.left(kMaxBalloonHint); }

void TJOVTrayIcon::SetBalloonTitle(const QString& value) { FBalloonTitle = value.left(kMaxBalloonTitle); }

void TJOVTrayIcon::SetIcon(const QIcon& icon) {
  FIcon = icon;
  FCurrentIcon = icon;
  Refresh();
}

void TJOVTrayIcon::SetIcons(const QList<QIcon>& icons) {
  FIconList = icons;
  if (FIconList.isEmpty()) {
    FTimer->stop();
    SetDefaultIcon();
    return;
  }
  TakeListIcon();
  Refresh();
  if (FAnimate && FVisible)
    FTimer->start();
}

void TJOVTrayIcon::SetIconIndex(int index) {
  if (FIconIndex == index)
    return;
  FIconIndex = index;
  TakeListIcon();
  Refresh();
}

void TJOVTrayIcon::TakeListIcon() {
  // An index outside the list leaves the current icon as it is, so an index set before the list is
  // filled takes effect in SetIcons.
  if (FIconIndex >= 0 && FIconIndex < FIconList.size())
    FCurrentIcon = FIconList.at(FIconIndex);
}

void TJOVTrayIcon::SetPopupMenu(QMenu* menu) {
  FPopupMenu = menu;
  FData->setContextMenu(menu);
}

void TJOVTrayIcon::SetVisible(bool value) {
  if (FVisible == value)
    return;
  FVisible = value;
  // Without animation, showing or hiding puts Icon back, even over a frame chosen with
  // SetIconIndex. During an animation the current frame is kept.
  if (!FAnimate || FCurrentIcon.isNull())
    SetDefaultIcon();
  FData->setVisible(value);
  if (FAnimate && !FIconList.isEmpty()) {
    if (value)
      FTimer->start();
    else
      FTimer->stop();
  }
}

void TJOVTrayIcon::Refresh() {
  // Only the copy handed to the system is cut to kMaxHint; Hint() still returns the full text,
  // whereas balloon texts are cut when stored.
  FData->setToolTip(FHint.left(kMaxHint));
  if (!FCurrentIcon.isNull())
    FData->setIcon(FCurrentIcon);
}

void TJOVTrayIcon::SetDefaultIcon() {
  FCurrentIcon = FIcon.isNull() ? QGuiApplication::windowIcon() : FIcon;
  Refresh();
}

void TJOVTrayIcon::ShowBalloonHint() {
  // Indexed by TBalloonFlags, so the entries must stay in the order of that enum: bfWarning is 2
  // and picks Warning.
  static const QSystemTrayIcon::MessageIcon icons[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                       QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
  FData->showMessage(FBalloonTitle, FBalloonHint, icons[FBalloonFlags], FBalloonTimeout);
  FBalloonShowing = true;
  FBalloonTimer->start(std::max(0, FBalloonTimeout));
}

void TJOVTrayIcon::ShowMainForm() {
  QWidget* form = FOwner;
  if (!form || !form->isWindow())
    return;
  const Qt::WindowStates state = form->windowState();
  if (state & Qt::WindowMinimized) {
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    form->setWindowState(state & ~Qt::WindowMinimized);
    form->show();
  } else if (state & Qt::WindowMaximized) {
    form->showMaximized();
  } else {
    form->show();
  }
  form->raise();
  form->activateWindow();
}

void TJOVTrayIcon::HideMainForm() {
  if (FOwner && FOwner->isWindow())
    FOwner->hide();
}

void TJOVTrayIcon::Loaded() {
  if (FStartMinimized)
    MinimizeToTrayAction();
}

void TJOVTrayIcon::MinimizeToTrayAction() {
  HideMainForm();
  SetVisible(true);
}

bool TJOVTrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FOwner && event->type() == QEvent::WindowStateChange) {
    FAppMinimized = FOwner->windowState().testFlag(Qt::WindowMinimized);
    // Not from inside the state change: the window system is still busy with the minimising.
    if (FAppMinimized && FMinimizeToTray)
      QTimer::singleShot(0, this, [this] {
        // The owner may have been restored or destroyed before this queued call runs, so its state
        // is read again.
        if (FOwner && FOwner->windowState().testFlag(Qt::WindowMinimized))
          MinimizeToTrayAction();
      });
  }
  return QObject::eventFilter(watched, event);
}

void TJOVTrayIcon::ButtonClicked(Qt::MouseButton button) {
  const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  const QPoint position = QCursor::pos();
  emit OnMouseDown(button, modifiers, position);
  if (button == Qt::LeftButton)
    emit OnClick();
  emit OnMouseUp(button, modifiers, position);
}

void TJOVTrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      ButtonClicked(Qt::LeftButton);
      break;
    case QSystemTrayIcon::MiddleClick:
      ButtonClicked(Qt::MiddleButton);
      break;
    case QSystemTrayIcon::Context:
      // The popup menu opens by itself (it is the icon's context menu).
      ButtonClicked(Qt::RightButton);
      break;
    case QSystemTrayIcon::DoubleClick:
      emit OnDblClick();
      break;
    case QSystemTrayIcon::Unknown:
      break;
  }
}

void TJOVTrayIcon::AnimationTick() {
  emit OnAnimate();
  // With three icons the index runs 0, 1, 2 and then 0 again. OnAnimate comes first, so a handler
  // can still change the list or the index before this test.
  if (!FIconList.isEmpty() && FIconIndex < FIconList.size() - 1)
    SetIconIndex(FIconIndex + 1);
  else
    SetIconIndex(0);
}
