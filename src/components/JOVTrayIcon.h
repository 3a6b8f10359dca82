#pragma once
// TJOVTrayIcon: the program's icon in the notification area, placed on a main window (its
// owner). It shows an icon with a tip, turns clicks on the icon into events, opens its popup
// menu on a right click, can run through a list of icons as an animation, shows balloon hints,
// and can hide the owner to the notification area when the owner is minimised.
//
// Built on QSystemTrayIcon, which registers the icon again by itself when the notification area
// comes back after a restart. The notification area reports clicks, not separate button
// presses and releases: a click gives OnMouseDown, OnClick (left button only) and OnMouseUp one
// after the other, at the pointer's position with the modifier keys held at that moment.
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

class QTimer;
class QWidget;

class TJOVTrayIcon : public QObject {
  Q_OBJECT

 public:
  enum TBalloonFlags { bfNone, bfInfo, bfWarning, bfError };
  Q_ENUM(TBalloonFlags)

  // What the notification area takes at most.
  static constexpr int kMaxHint = 127;
  static constexpr int kMaxBalloonHint = 255;
  static constexpr int kMaxBalloonTitle = 63;

  // The owner is the window the icon stands for (ShowMainForm, HideMainForm, minimising).
  explicit TJOVTrayIcon(QWidget* owner);
  ~TJOVTrayIcon() override;

  bool Animate() const { return FAnimate; }
  void SetAnimate(bool value);
  int AnimateInterval() const;
  void SetAnimateInterval(int milliseconds);
  QString Hint() const { return FHint; }
  void SetHint(const QString& value);
  QString BalloonHint() const { return FBalloonHint; }
  void SetBalloonHint(const QString& value);
  QString BalloonTitle() const { return FBalloonTitle; }
  void SetBalloonTitle(const QString& value);
  int BalloonTimeout() const { return FBalloonTimeout; }
  void SetBalloonTimeout(int milliseconds) { FBalloonTimeout = milliseconds; }
  TBalloonFlags BalloonFlags() const { return FBalloonFlags; }
  void SetBalloonFlags(TBalloonFlags value) { FBalloonFlags = value; }
  QIcon Icon() const { return FIcon; }
  void SetIcon(const QIcon& icon);
  QList<QIcon> Icons() const { return FIconList; }
  void SetIcons(const QList<QIcon>& icons);
  int IconIndex() const { return FIconIndex; }
  void SetIconIndex(int index);
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* menu);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  bool StartMinimized() const { return FStartMinimized; }
  void SetStartMinimized(bool value) { FStartMinimized = value; }
  bool MinimizeToTray() const { return FMinimizeToTray; }
  void SetMinimizeToTray(bool value) { FMinimizeToTray = value; }

  // The owner is minimised (follows its window state).
  bool AppMinimized() const { return FAppMinimized; }

  // Shows the current icon (and the tip) in the notification area.
  void Refresh();
  // The current icon becomes Icon, or the application's icon when Icon is empty.
  void SetDefaultIcon();
  // Shows BalloonTitle and BalloonHint with the icon of BalloonFlags for BalloonTimeout.
  void ShowBalloonHint();
  // Shows the owner: restored if it was minimised, maximised if it was maximised; then it is
  // raised and activated.
  void ShowMainForm();
  // Hides the owner (windows it owns go with it).
  void HideMainForm();
  // To be called once the owner has read its settings: with StartMinimized the owner stays
  // hidden and the icon is shown.
  void Loaded();

  // What the notification area shows now.
  QIcon CurrentIcon() const { return FCurrentIcon; }
  QString ShownHint() const;
  bool BalloonShowing() const { return FBalloonShowing; }
  QSystemTrayIcon* SystemIcon() const { return FData; }

 signals:
  void OnBalloonClick();
  void OnClick();
  void OnDblClick();
  void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
  void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
  void OnAnimate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);
  void ButtonClicked(Qt::MouseButton button);
  void AnimationTick();
  void MinimizeToTrayAction();
  void TakeListIcon();

  QPointer<QWidget> FOwner;
  bool FAnimate = false;
  QString FBalloonHint;
  QString FBalloonTitle;
  TBalloonFlags FBalloonFlags = bfNone;
  int FBalloonTimeout = 10000;
  bool FBalloonShowing = false;
  QIcon FCurrentIcon;
  QSystemTrayIcon* FData;
  QIcon FIcon;
  QList<QIcon> FIconList;
  QPointer<QMenu> FPopupMenu;
  QTimer* FTimer;
  QTimer* FBalloonTimer;
  QString FHint;
  int FIconIndex = 0;
  bool FVisible = false;
  bool FAppMinimized = false;
  bool FStartMinimized = false;
  bool FMinimizeToTray = false;
};
