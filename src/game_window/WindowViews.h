#pragma once
// The game window's views and place: the normal view (menu, well and side panel) and the
// minimal one (the well alone, without a frame), the well's scale, the window fitted around
// the well and kept inside the work area with its frame, the place it was left at, and the
// drag of the window by its well.
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QFrame;
class QMainWindow;
class QWidget;

namespace plitkon {

class Game;
class TGameMenus;
class WellImage;

// The well's area on the screen at a scale: the picture stretched, rounded half to even.
QSize ScaledWellArea(QSize picture, int percent);

// A window of the client size inside the frame margins: where its frame goes so that all of
// it lies inside the work area (kept where it is when it does), and whether it fits at all.
struct FramedPlace {
  QPoint frameTopLeft;
  bool fits = true;
};
FramedPlace PlaceFramedWindow(QPoint frameTopLeft, QSize client, QMargins frame, QRect workArea);

// The parts of the window a view shows, hides or sizes.
struct ViewParts {
  QMainWindow& form;
  QFrame& wellPanel;
  QWidget& sidePanel;
  WellImage& well;
};

class TWindowViews : public QObject {
  Q_OBJECT
 public:
  // The menus' marks of the view, the scale and "Поверх всех окон" are read and set here.
  TWindowViews(const ViewParts& parts, Game& game, TGameMenus& menus);

  // 1 normal, 2 minimal; anything else is the normal view.
  void SetView(int view);
  int View() const { return view_; }
  // 100..200 percent; what the menu does not list is stored as 100.
  void ApplyScale(int percent);
  int Scale() const { return scale_; }
  void SetStayOnTop(bool on);
  // The stored view and scale, then the stored place.
  void RestoreAtStart();
  void SaveSettings() const;
  // The window has moved or been shown: a place made with a guessed frame is made again.
  void PlaceOnceFramed();

 private:
  void Drag(QPoint at);
  // The frame of the normal view: as the window manager drew it when known, else as last
  // seen, else estimated; none in the minimal view.
  QMargins FrameMargins();
  QRect WorkArea() const;
  void KeepInsideWorkArea();
  void FitWindowToWell(QSize area);
  void PlaceWellAt(QPoint well);
  void PlaceAtStartup();
  void PlaceFromSettings();

  QMainWindow& form_;
  QFrame& wellPanel_;
  QWidget& sidePanel_;
  WellImage& well_;
  Game& game_;
  TGameMenus& menus_;

  int view_ = 1;
  int oldView_ = 0;
  int scale_ = 100;
  QSize wellArea_;
  QPoint dragOrigin_;
  // A press on the well was seen in this view. A double click changes the view under the held
  // button, and the moves Qt reports while the window settles are no drag.
  bool dragArmed_ = false;
  bool viewChanging_ = false;  // SetView is at work
  // A place made with a guessed frame, to be made again once the real frame is known.
  std::function<void()> placeWhenFramed_;
  QMargins normalFrame_;
  bool frameMeasured_ = false;
};

}  // namespace plitkon
