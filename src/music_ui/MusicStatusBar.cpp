/*
 * Lays a progress bar over the first of four labels and turns clicks on it into a share of the
 * track. ShowProgress and ClearProgress both write the three clock labels through SetTimes, and
 * neither shows or hides the bar, which is left to the caller. The bar is in no layout, so
 * resizeEvent has to place it.
 */
#include "music_ui/MusicStatusBar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

#include "music_ui/ListAppearance.h"

namespace {

constexpr int kDesignedWidths[4] = {472, 48, 48, 78};
constexpr int kMinimumTotalsWidth = 100;

}  // namespace

TMusicStatusBar::TMusicStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBar1"));
  setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setTextInteractionFlags(Qt::NoTextInteraction);
    if (i > 0) {
      panels_[i]->setFixedWidth(kDesignedWidths[i]);
      panels_[i]->setAlignment(Qt::AlignCenter);
    }
    // Only the totals stretch; the permanent widgets keep to the right and temporary messages
    // don't cover them.
    if (i == 0)
      addWidget(panels_[i], 1);
    else
      addPermanentWidget(panels_[i]);
  }
  // The progress bar lies over the totals' panel; the totals show when it is hidden.
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setAccessibleName(QStringLiteral("Позиция воспроизведения"));
  progress_->setTextVisible(false);
  progress_->setCursor(Qt::PointingHandCursor);
  progress_->setRange(0, 1);
  progress_->setValue(0);
  // Clicks on the bar reach eventFilter only through this.
  progress_->installEventFilter(this);
  ClearProgress();
}

// An index out of range gives the nearest panel: 7 gives the last.
QLabel* TMusicStatusBar::Panel(int index) const { return panels_[std::clamp(index, 0, 3)]; }

void TMusicStatusBar::ShowProgress(int lengthMs, int positionMs, const QString& hint) {
  // Qt draws a 0 to 0 range as a busy bar, so an unknown length still gets a maximum of 1.
  progress_->setRange(0, std::max(1, lengthMs));
  progress_->setValue(std::clamp(positionMs, 0, std::max(1, lengthMs)));
  progress_->setToolTip(hint);
  SetTimes(positionMs, std::max(0, lengthMs - positionMs), lengthMs);
}

void TMusicStatusBar::SetTimes(int elapsedMs, int remainingMs, int totalMs) {
  // A reader hears what each bare time is.
  static const char* const kNames[3] = {"Прошло", "Осталось", "Длительность"};
  const int times[3] = {elapsedMs, remainingMs, totalMs};
  for (int i = 0; i < 3; ++i) {
    const QString text = ClockText(times[i]);
    panels_[i + 1]->setText(text);
    panels_[i + 1]->setAccessibleName(QString::fromUtf8(kNames[i]) + u' ' + text);
  }
}

void TMusicStatusBar::ClearProgress() {
  SetTimes(0, 0, 0);
  progress_->setValue(0);
  progress_->setToolTip(QString());
}

void TMusicStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  if (width() != oldSizeW_) {
    oldSizeW_ = width();
    const int others = kDesignedWidths[1] + kDesignedWidths[2] + kDesignedWidths[3];
    // The fixed panels take 48 + 48 + 78 = 174, so a width of 200 leaves a minimum of 26, and 274
    // or more the full 100.
    panels_[0]->setMinimumWidth(std::min(kMinimumTotalsWidth, std::max(0, width() - others)));
  }
  progress_->setGeometry(panels_[0]->geometry());
}

bool TMusicStatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == progress_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The width check prevents a division by zero; x = 50 on a 200 wide bar gives 0.25, and a
    // release outside it is clamped.
    if (mouse->button() == Qt::LeftButton && progress_->width() > 0)
      emit ProgressClicked(std::clamp(mouse->position().x() / progress_->width(), 0.0, 1.0));
  }
  return QStatusBar::eventFilter(watched, event);
}
