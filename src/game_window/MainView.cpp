// The game window's look and size: colour scheme, scale, the normal and the minimal view,
// and its place at start-up.

#include <QAction>
#include <QFrame>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <cmath>

#include "game_window/MainUnit.h"
#include "game_window/WellImage.h"
#include "shell/Settings.h"
#include "shell/WindowPlacement.h"

namespace plitkon {

namespace {

constexpr Qt::WindowFlags kNormalFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

// The menu's function keys; without a menu the game's key handler takes them over.
const char* const kShortcutItems[] = {"MINewGame", "MINewGamePro", "MIStop", "MIScores", "MIShowList"};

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

QMargins TMainForm::FrameMargins() {
  if (view_ != 1) return {};
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  // While the view changes, Qt's idea of the frame is still the old view's.
  if (isVisible() && !viewChanging_ && frame != client) {
    // The window manager has framed the window: its margins hold for the next placement too,
    // made while the window is hidden or frameless and the frame unknown.
    normalFrame_ = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                            frame.right() - client.right(), frame.bottom() - client.bottom());
    frameMeasured_ = true;
  } else if (!frameMeasured_) {
    // Never framed yet: a caption and thin borders as the style draws them; the place made
    // with them is made again once the real frame is known (PlaceOnceFramed).
    const int border = std::max(1, style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    normalFrame_ = QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border,
                            border, border);
  }
  return normalFrame_;
}

QRect TMainForm::WorkArea() const {
  const QScreen* on = screen();
  return on ? on->availableGeometry() : QRect();
}

void TMainForm::KeepInsideWorkArea() {
  const QRect work = WorkArea();
  if (work.isEmpty()) return;
  // Worked out from the client, which Qt knows for sure; its frame may still be the one of
  // the other view.
  const QMargins frame = FrameMargins();
  const QPoint at = geometry().topLeft() - QPoint(frame.left(), frame.top());
  const QPoint inside = PlaceFramedWindow(at, size(), frame, work).frameTopLeft;
  if (inside != at) setGeometry(QRect(geometry().topLeft() + (inside - at), size()));
}

void TMainForm::ApplyColourScheme(int scheme) {
  Item(scheme == 1 ? QStringLiteral("MIColorScheme1") : QStringLiteral("MIColorScheme2"))->setChecked(true);
  DrawNext();
  DrawWell();
}

void TMainForm::FitWindowToWell(QSize area) {
  wellArea_ = area;
  image1_->setFixedSize(area);
  const int bevel = 2 * panel1_->frameWidth();
  int width = area.width() + bevel;
  int height = area.height() + bevel;
  if (!panel2_->isHidden()) {
    width += panel2_->width();
    height = std::max(height, panel2_->minimumSizeHint().height());
  }
  if (!menuBar()->isHidden()) height += menuBar()->sizeHint().height();
  setFixedSize(width, height);
}

void TMainForm::ApplyScale(int percent) {
  percent = std::clamp(percent, 100, 200);
  const QSize picture = WellPictureSize(game_->State().well);
  FitWindowToWell(ScaledWellArea(picture, percent));
  // The whole window, frame included, must fit the work area, or it would hang over its edge
  // whatever its place.
  const QRect work = WorkArea();
  if (!work.isEmpty() && !PlaceFramedWindow(QPoint(), size(), FrameMargins(), work).fits)
    FitWindowToWell(picture);
  // It grew down and right from where it stood: back inside. At start-up the place comes
  // after this, from the stored position.
  if (isVisible()) KeepInsideWorkArea();
  const bool listed = percent == 100 || percent == 150 || percent == 200;
  for (int p : {100, 150, 200}) Item(QStringLiteral("MIScale%1").arg(p))->setChecked(listed && p == percent);
  scale_ = listed ? percent : 100;
  if (SettingsWritable()) WriteInteger(QStringLiteral("Scale"), scale_);
}

void TMainForm::SetView(int view) {
  const int wanted = view > 2 || view < 1 ? 1 : view;
  if (wanted == oldView_) {
    view_ = wanted;
    return;
  }
  // The keys go with the old native window; their releases would never be heard.
  game_->HeldKeysLost();
  dragArmed_ = false;
  placeWhenFramed_ = nullptr;  // placed already; from here on the view keeps the well's place
  const bool visible = isVisible();
  // Measured in the old view: where the well is on the screen, which the new view keeps.
  const QPoint well = image1_->mapToGlobal(QPoint(0, 0));
  FrameMargins();  // remembers the normal view's frame before it goes
  view_ = wanted;
  viewChanging_ = true;
  const bool normal = view_ == 1;
  panel1_->setFrameStyle(QFrame::Panel | (normal ? QFrame::Sunken : QFrame::Raised));
  panel1_->setLineWidth(normal ? 1 : 2);
  panel2_->setHidden(!normal);
  menuBar()->setHidden(!normal);
  for (const char* name : kShortcutItems) {
    QAction* item = Item(QString::fromLatin1(name));
    if (!item->property("designedShortcut").isValid())
      item->setProperty("designedShortcut", item->shortcut());
    if (normal) item->setShortcut(item->property("designedShortcut").value<QKeySequence>());
    else item->setShortcut({});
  }
  Qt::WindowFlags flags = normal ? kNormalFlags : (Qt::Window | Qt::FramelessWindowHint);
  flags.setFlag(Qt::WindowStaysOnTopHint, Item(QStringLiteral("MIStayOnTop"))->isChecked() && StayOnTopAvailable());
  if (visible && windowHandle()) {
    // The flags go to the window as it is. Re-creating it (as setWindowFlags does) would hide
    // it: Qt takes the activation away then and does not give it back on showing, though the
    // window keeps the keyboard, so the game would stand paused; and the window manager
    // places a re-shown window by its own rules, at times in the corner.
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
  } else {
    setWindowFlags(flags);
  }
  Item(normal ? QStringLiteral("MIViewNorm") : QStringLiteral("MIViewMin"))->setChecked(true);
  // The well keeps its size on the screen; the window grows or shrinks around it.
  FitWindowToWell(wellArea_.isEmpty() ? WellPictureSize(game_->State().well) : wellArea_);
  if (visible) {
    PlaceWellAt(well);
  }
  viewChanging_ = false;
  oldView_ = view_;
}

void TMainForm::PlaceWellAt(QPoint well) {
  // The client goes where the well stays; the frame, when it would leave the work area,
  // pulls the window back in. Placing the client (not the frame) lets the window manager
  // put it there exactly, whatever the frame it adds.
  const int bevel = panel1_->frameWidth();
  const QPoint wellInClient(bevel, bevel + (menuBar()->isHidden() ? 0 : menuBar()->sizeHint().height()));
  const QMargins frame = FrameMargins();
  QPoint client = well - wellInClient;
  const QRect work = WorkArea();
  if (!work.isEmpty()) {
    const QPoint framed = client - QPoint(frame.left(), frame.top());
    client += PlaceFramedWindow(framed, size(), frame, work).frameTopLeft - framed;
  }
  setGeometry(QRect(client, size()));
}

void TMainForm::PlaceAtStartup() {
  PlaceFromSettings();
  if (frameMeasured_) return;
  // Made again once the real frame is known, unless the window has been moved meanwhile.
  // Platforms differ in what a place given before the window exists means: the frame's
  // corner (X11) or the client's (offscreen).
  const QPoint placed = pos();
  placeWhenFramed_ = [this, placed] {
    if (frameGeometry().topLeft() == placed || geometry().topLeft() == placed) PlaceFromSettings();
  };
}

void TMainForm::PlaceFromSettings() {
  // The stored place is the frame's; the whole frame goes inside the work area.
  const QSize outer = size().grownBy(FrameMargins());
  move(ReadWindowPosition(QStringLiteral("Left"), QStringLiteral("Top"), -1, outer.height(),
                          outer.width(), -1));
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  PlaceOnceFramed();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  PlaceOnceFramed();
}

void TMainForm::PlaceOnceFramed() {
  // A place worked out with a guessed frame is worked out again with the real one, known once
  // the window is shown (some platforms) or once the window manager has framed and moved it
  // (X11).
  if (placeWhenFramed_ && isVisible() && (view_ != 1 || frameGeometry() != geometry())) {
    const auto again = std::move(placeWhenFramed_);
    placeWhenFramed_ = nullptr;
    again();
  }
}

}  // namespace plitkon
