// The game window's look and size: colour scheme, scale, the normal and the minimal view,
// and its place at start-up.

#include <QAction>
#include <QFrame>
#include <QMenuBar>
#include <QScreen>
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
  // The frame is known only once the window manager has framed the window; until then the
  // client size alone is compared.
  const QSize outer = size() + (frameGeometry().size() - geometry().size());
  const QSize screenSize = screen()->geometry().size();
  if (outer.width() > screenSize.width() || outer.height() > screenSize.height())
    FitWindowToWell(picture);
  const bool listed = percent == 100 || percent == 150 || percent == 200;
  for (int p : {100, 150, 200}) Item(QStringLiteral("MIScale%1").arg(p))->setChecked(listed && p == percent);
  scale_ = listed ? percent : 100;
  if (SettingsWritable()) WriteInteger(QStringLiteral("Scale"), scale_);
}

void TMainForm::SetView(int view) {
  view_ = view > 2 || view < 1 ? 1 : view;
  if (view_ == oldView_) return;
  const bool visible = isVisible();
  const QPoint at = pos();
  if (visible) hide();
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
  flags.setFlag(Qt::WindowStaysOnTopHint, Item(QStringLiteral("MIStayOnTop"))->isChecked());
  setWindowFlags(flags);
  Item(normal ? QStringLiteral("MIViewNorm") : QStringLiteral("MIViewMin"))->setChecked(true);
  // The well keeps its size on the screen; the window grows or shrinks around it.
  FitWindowToWell(wellArea_.isEmpty() ? WellPictureSize(game_->State().well) : wellArea_);
  move(at);
  if (visible) show();
  oldView_ = view_;
}

void TMainForm::PlaceAtStartup() {
  move(ReadWindowPosition(QStringLiteral("Left"), QStringLiteral("Top"), -1, height(), width(), -1));
}

}  // namespace plitkon
