/*
 * Paints the last picture it was given and turns left-button mouse input into signals, passing
 * each event on to QWidget as well.
 */
#include "game_window/WellImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace plitkon {

WellImage::WellImage(bool stretch, QWidget* parent) : QWidget(parent), stretch_(stretch) {
  // Qt no longer clears the background, so paintEvent has to cover the whole widget itself, hence
  // the black fills.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::PointingHandCursor);
  setContextMenuPolicy(Qt::CustomContextMenu);
}

void WellImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void WellImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (picture_.isNull()) {
    p.fillRect(rect(), Qt::black);
  } else if (stretch_) {
    p.drawImage(rect(), picture_);
  } else {
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, picture_);
  }
}

void WellImage::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit leftPressed(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

void WellImage::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) emit dragged(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

void WellImage::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
  // QWidget's default handler calls mousePressEvent, so a left double click emits leftPressed
  // right after doubleClicked.
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace plitkon
