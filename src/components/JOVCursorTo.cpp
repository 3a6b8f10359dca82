#include "components/JOVCursorTo.h"

#include <QCursor>
#include <QTimer>
#include <QWidget>

namespace {
QPoint ReadRealPointer() { return QCursor::pos(); }
void MoveRealPointer(const QPoint& to) { QCursor::setPos(to); }
}  // namespace

TJOVCursorTo::TJOVCursorTo(QObject* owner)
    : QObject(owner),
      FCursorTimer(new QTimer(this)),
      FReadPointer(ReadRealPointer),
      FMovePointer(MoveRealPointer) {
  // A precise timer: the coarse one may fire a few milliseconds early and the glide is meant
  // to take its full time.
  FCursorTimer->setTimerType(Qt::PreciseTimer);
  FCursorTimer->setInterval(kStepIntervalMs);
  connect(FCursorTimer, &QTimer::timeout, this, &TJOVCursorTo::Step);
}

// The timer is a child and goes with this object.
TJOVCursorTo::~TJOVCursorTo() = default;

void TJOVCursorTo::SetEnabled(bool value) {
  if (value == FEnabled || FToControl.isNull()) return;
  FEnabled = value;
  if (value) {
    DCount = FCount;
    FCursorTimer->start();
  } else {
    FCursorTimer->stop();
  }
}

QPoint TJOVCursorTo::TargetPoint() const {
  if (FToControl.isNull()) return {};
  return FToControl->mapToGlobal(QPoint(FToControl->width() / 2, FToControl->height() / 2));
}

void TJOVCursorTo::SetPointerAccess(PointerReader reader, PointerMover mover) {
  FReadPointer = reader ? std::move(reader) : PointerReader(ReadRealPointer);
  FMovePointer = mover ? std::move(mover) : PointerMover(MoveRealPointer);
}

void TJOVCursorTo::Step() {
  if (DCount <= 0 || FToControl.isNull()) {
    // Switched off directly: SetEnabled refuses to act once the target is gone.
    FEnabled = false;
    FCursorTimer->stop();
    return;
  }
  const QPoint target = TargetPoint();
  if (DCount < 2) {
    FMovePointer(target);
    --DCount;
    emit OnMouseEnter();
    return;
  }
  const QPoint current = FReadPointer();
  // Integer division truncates toward zero on both axes, as the step rule wants.
  const QPoint step((target.x() - current.x()) / DCount, (target.y() - current.y()) / DCount);
  FMovePointer(current + step);
  --DCount;
}
