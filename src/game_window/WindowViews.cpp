#include "game_window/WindowViews.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "game/Game.h"
#include "game_window/GameMenus.h"
#include "game_window/WellImage.h"
#include "game_window/WellRenderer.h"
#include "shell/Settings.h"
#include "shell/WindowPlacement.h"

namespace plitkon {

namespace {

constexpr Qt::WindowFlags kNormalFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

}  // namespace

QSize ScaledWellArea(QSize picture, int percent) {
  // Halves go to the even neighbour: 159 x 319 at 150 % gives 238 x 478.
  return {static_cast<int>(std::nearbyint(picture.width() * percent / 100.0)),
          static_cast<int>(std::nearbyint(picture.height() * percent / 100.0))};
}

FramedPlace PlaceFramedWindow(QPoint frameTopLeft, QSize client, QMargins frame, QRect workArea) {
  const QSize outer = client.grownBy(frame);
  QPoint at = PlaceInWorkArea(frameTopLeft, outer, workArea);
  // Too large to fit: the caption stays on the screen, where the window can be taken.
  at.setX(std::max(at.x(), workArea.left()));
  at.setY(std::max(at.y(), workArea.top()));
  return {at, outer.width() <= workArea.width() && outer.height() <= workArea.height()};
}

TWindowViews::TWindowViews(const ViewParts& parts, Game& game, TGameMenus& menus)
    : QObject(&parts.form),
      form_(parts.form),
      wellPanel_(parts.wellPanel),
      sidePanel_(parts.sidePanel),
      well_(parts.well),
      game_(game),
      menus_(menus) {
  connect(&well_, &WellImage::leftPressed, this, [this](QPoint at) {
    dragOrigin_ = at;
    dragArmed_ = true;
  });
  connect(&well_, &WellImage::dragged, this, &TWindowViews::Drag);
  connect(&well_, &WellImage::doubleClicked, this, [this] { SetView(view_ + 1); });
}

void TWindowViews::Drag(QPoint at) {
  if (!dragArmed_) return;
  // The window system's own move follows the pointer on X11 as on Wayland, where a client
  // cannot place its window at all; a small tremble of a click is no drag yet.
  if ((at - dragOrigin_).manhattanLength() < QApplication::startDragDistance()) return;
  if (form_.windowHandle() && form_.windowHandle()->startSystemMove()) {
    dragArmed_ = false;
    return;
  }
  const QRect screen = form_.screen()->geometry();
  const QSize outer = form_.frameGeometry().size();
  QPoint to = form_.pos() + at - dragOrigin_;
  to.setX(std::clamp(to.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - outer.width())));
  to.setY(std::clamp(to.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - outer.height())));
  form_.move(to);
}

QMargins TWindowViews::FrameMargins() {
  if (view_ != 1) return {};
  const QRect frame = form_.frameGeometry();
  const QRect client = form_.geometry();
  // While the view changes, Qt's idea of the frame is still the old view's.
  if (form_.isVisible() && !viewChanging_ && frame != client) {
    // The window manager has framed the window: its margins hold for the next placement too,
    // made while the window is hidden or frameless and the frame unknown.
    normalFrame_ = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
    frameMeasured_ = true;
  } else if (!frameMeasured_) {
    // Never framed yet: a caption and thin borders as the style draws them; the place made
    // with them is made again once the real frame is known (PlaceOnceFramed).
    const QStyle* style = form_.style();
    const int border = std::max(1, style->pixelMetric(QStyle::PM_DefaultFrameWidth));
    normalFrame_ = QMargins(border, style->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border);
  }
  return normalFrame_;
}

QRect TWindowViews::WorkArea() const {
  const QScreen* on = form_.screen();
  return on ? on->availableGeometry() : QRect();
}

void TWindowViews::KeepInsideWorkArea() {
  const QRect work = WorkArea();
  if (work.isEmpty()) return;
  // Worked out from the client, which Qt knows for sure; its frame may still be the one of
  // the other view.
  const QMargins frame = FrameMargins();
  const QRect client = form_.geometry();
  const QPoint at = client.topLeft() - QPoint(frame.left(), frame.top());
  const QPoint inside = PlaceFramedWindow(at, client.size(), frame, work).frameTopLeft;
  if (inside != at) form_.setGeometry(QRect(client.topLeft() + (inside - at), client.size()));
}

void TWindowViews::FitWindowToWell(QSize area) {
  wellArea_ = area;
  well_.setFixedSize(area);
  const int bevel = 2 * wellPanel_.frameWidth();
  int width = area.width() + bevel;
  int height = area.height() + bevel;
  if (!sidePanel_.isHidden()) {
    width += sidePanel_.width();
    height = std::max(height, sidePanel_.minimumSizeHint().height());
  }
  if (!form_.menuBar()->isHidden()) height += form_.menuBar()->sizeHint().height();
  form_.setFixedSize(width, height);
}

void TWindowViews::ApplyScale(int percent) {
  percent = std::clamp(percent, 100, 200);
  const QSize picture = WellPictureSize(game_.State().well);
  FitWindowToWell(ScaledWellArea(picture, percent));
  // The whole window, frame included, must fit the work area, or it would hang over its edge
  // whatever its place.
  const QRect work = WorkArea();
  if (!work.isEmpty() && !PlaceFramedWindow(QPoint(), form_.size(), FrameMargins(), work).fits)
    FitWindowToWell(picture);
  // It grew down and right from where it stood: back inside. At start-up the place comes
  // after this, from the stored position.
  if (form_.isVisible()) KeepInsideWorkArea();
  const bool listed = percent == 100 || percent == 150 || percent == 200;
  for (int p : {100, 150, 200}) menus_.Check(QStringLiteral("MIScale%1").arg(p), listed && p == percent);
  scale_ = listed ? percent : 100;
  if (SettingsWritable()) WriteInteger(QStringLiteral("Scale"), scale_);
}

void TWindowViews::SetView(int view) {
  const int wanted = view > 2 || view < 1 ? 1 : view;
  if (wanted == oldView_) {
    view_ = wanted;
    return;
  }
  // The keys go with the old native window; their releases would never be heard.
  game_.HeldKeysLost();
  dragArmed_ = false;
  placeWhenFramed_ = nullptr;  // placed already; from here on the view keeps the well's place
  const bool visible = form_.isVisible();
  // Measured in the old view: where the well is on the screen, which the new view keeps.
  const QPoint well = well_.mapToGlobal(QPoint(0, 0));
  FrameMargins();  // remembers the normal view's frame before it goes
  view_ = wanted;
  viewChanging_ = true;
  const bool normal = view_ == 1;
  wellPanel_.setFrameStyle(QFrame::Panel | (normal ? QFrame::Sunken : QFrame::Raised));
  wellPanel_.setLineWidth(normal ? 1 : 2);
  sidePanel_.setHidden(!normal);
  form_.menuBar()->setHidden(!normal);
  menus_.SetFunctionKeysActive(normal);
  Qt::WindowFlags flags = normal ? kNormalFlags : (Qt::Window | Qt::FramelessWindowHint);
  flags.setFlag(Qt::WindowStaysOnTopHint, menus_.Checked(QStringLiteral("MIStayOnTop")) && StayOnTopAvailable());
  if (visible && form_.windowHandle()) {
    // The flags go to the window as it is. Re-creating it (as setWindowFlags does) would hide
    // it: Qt takes the activation away then and does not give it back on showing, though the
    // window keeps the keyboard, so the game would stand paused; and the window manager
    // places a re-shown window by its own rules, at times in the corner.
    form_.overrideWindowFlags(flags);
    form_.windowHandle()->setFlags(flags);
  } else {
    form_.setWindowFlags(flags);
  }
  menus_.Check(normal ? QStringLiteral("MIViewNorm") : QStringLiteral("MIViewMin"));
  // The well keeps its size on the screen; the window grows or shrinks around it.
  FitWindowToWell(wellArea_.isEmpty() ? WellPictureSize(game_.State().well) : wellArea_);
  if (visible) PlaceWellAt(well);
  viewChanging_ = false;
  oldView_ = view_;
}

void TWindowViews::SetStayOnTop(bool on) {
  // Where the hint does nothing the stored choice is kept for the sessions that have it.
  if (!StayOnTopAvailable()) return;
  const bool visible = form_.isVisible();
  form_.setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) form_.show();
}

void TWindowViews::PlaceWellAt(QPoint well) {
  // The client goes where the well stays; the frame, when it would leave the work area,
  // pulls the window back in. Placing the client (not the frame) lets the window manager
  // put it there exactly, whatever the frame it adds.
  const int bevel = wellPanel_.frameWidth();
  const QMenuBar* bar = form_.menuBar();
  const QPoint wellInClient(bevel, bevel + (bar->isHidden() ? 0 : bar->sizeHint().height()));
  const QMargins frame = FrameMargins();
  QPoint client = well - wellInClient;
  const QRect work = WorkArea();
  if (!work.isEmpty()) {
    const QPoint framed = client - QPoint(frame.left(), frame.top());
    client += PlaceFramedWindow(framed, form_.size(), frame, work).frameTopLeft - framed;
  }
  form_.setGeometry(QRect(client, form_.size()));
}

void TWindowViews::RestoreAtStart() {
  const int view = ReadIntegerInRange(QStringLiteral("View"), 1, 1, 2);
  menus_.Check(QStringLiteral("MIViewNorm"));
  oldView_ = 1;
  view_ = 1;
  if (view == 2) SetView(2);
  ApplyScale(ReadInteger(QStringLiteral("Scale"), 100));
  PlaceAtStartup();
}

void TWindowViews::SaveSettings() const {
  WriteWindowPosition(QStringLiteral("Left"), QStringLiteral("Top"), form_.frameGeometry().topLeft());
  WriteInteger(QStringLiteral("View"), view_);
}

void TWindowViews::PlaceAtStartup() {
  PlaceFromSettings();
  if (frameMeasured_) return;
  // Made again once the real frame is known, unless the window has been moved meanwhile.
  // Platforms differ in what a place given before the window exists means: the frame's
  // corner (X11) or the client's (offscreen).
  const QPoint placed = form_.pos();
  placeWhenFramed_ = [this, placed] {
    if (form_.frameGeometry().topLeft() == placed || form_.geometry().topLeft() == placed) PlaceFromSettings();
  };
}

void TWindowViews::PlaceFromSettings() {
  // The stored place is the frame's; the whole frame goes inside the work area.
  const QSize outer = form_.size().grownBy(FrameMargins());
  form_.move(ReadWindowPosition(QStringLiteral("Left"), QStringLiteral("Top"), -1, outer.height(),
                                outer.width(), -1));
}

void TWindowViews::PlaceOnceFramed() {
  // A place worked out with a guessed frame is worked out again with the real one, known once
  // the window is shown (some platforms) or once the window manager has framed and moved it
  // (X11).
  if (placeWhenFramed_ && form_.isVisible() && (view_ != 1 || form_.frameGeometry() != form_.geometry())) {
    const auto again = std::move(placeWhenFramed_);
    placeWhenFramed_ = nullptr;
    again();
  }
}

}  // namespace plitkon
