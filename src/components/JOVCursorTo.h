#pragma once
// TJOVCursorTo: glides the mouse pointer onto a control in a few steps, so that the user's
// eye follows it to the button a dialog wants pressed.
//
// A glide starts when Enabled becomes true (only while ToControl is set). Every 50 ms the
// pointer covers 1/n of the remaining way to the control's centre, n being the number of moves
// left (integer steps, truncated toward zero); the last move puts it exactly on the centre and
// fires OnMouseEnter. A glide of Count n therefore makes n moves and switches itself off on the
// tick after the last one. Count 0 or less makes a glide that ends without moving.
//
// The pointer is read and moved through two replaceable functions (QCursor::pos and
// QCursor::setPos by default), so the path can be followed where no real pointer exists.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QTimer;
class QWidget;

class TJOVCursorTo : public QObject {
  Q_OBJECT
  Q_PROPERTY(QWidget* ToControl READ ToControl WRITE SetToControl)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(int Count READ Count WRITE SetCount)

public:
  using PointerReader = std::function<QPoint()>;
  using PointerMover = std::function<void(const QPoint&)>;

  static constexpr int kDefaultCount = 10;
  static constexpr int kStepIntervalMs = 50;

  explicit TJOVCursorTo(QObject* owner = nullptr);
  ~TJOVCursorTo() override;

  QWidget* ToControl() const { return FToControl; }
  // A control destroyed while it is the target ends a running glide on the next tick.
  void SetToControl(QWidget* control) { FToControl = control; }

  bool Enabled() const { return FEnabled; }
  // No effect when the value does not change or while ToControl is not set.
  void SetEnabled(bool value);

  int Count() const { return FCount; }
  // Takes effect at the next start of a glide.
  void SetCount(int value) { FCount = value; }

  // Moves of the running glide still to come.
  int StepsLeft() const { return DCount; }

  // Where the glide ends: the centre of ToControl in screen coordinates.
  QPoint TargetPoint() const;

  // Replaces how the pointer is read and moved; an empty function restores the default.
  void SetPointerAccess(PointerReader reader, PointerMover mover);

signals:
  // The pointer has been put on the centre of ToControl.
  void OnMouseEnter();

private:
  void Step();

  QPointer<QWidget> FToControl;
  QTimer* FCursorTimer;
  bool FEnabled = false;
  int FCount = kDefaultCount;
  int DCount = 0;
  PointerReader FReadPointer;
  PointerMover FMovePointer;
};
