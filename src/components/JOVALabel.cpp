/*
 * Both hover looks go through ApplyLook, which records the current one in FActiveLook so the
 * colour setters know whether to restyle at once.
 */
#include "components/JOVALabel.h"

#include <QEnterEvent>
#include <QPalette>

TJOVALabel::TJOVALabel(QWidget* owner) : TJOVALabel(QString(), owner) {}

TJOVALabel::TJOVALabel(const QString& text, QWidget* owner) : QLabel(text, owner) {
  setCursor(Qt::PointingHandCursor);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  // Without this call the text would keep the inherited palette colour until the first hover
  // ended.
  ApplyLook(false);
}

void TJOVALabel::SetActiveColor(const QColor& color) {
  // Set while the normal look shows, the colour is only stored, and the next ApplyLook(true) uses
  // it.
  FActiveColor = color;
  if (FActiveLook) ApplyLook(true);
}

void TJOVALabel::SetNoActiveColor(const QColor& color) {
  FNoActiveColor = color;
  if (!FActiveLook) ApplyLook(false);
}

void TJOVALabel::enterEvent(QEnterEvent* event) {
  if (FDefaultSetting) ApplyLook(true);
  QLabel::enterEvent(event);
  emit OnMouseEnter();
}

void TJOVALabel::leaveEvent(QEvent* event) {
  // The normal look comes back even when DefaultSetting was switched off during the hover.
  if (FActiveLook || FDefaultSetting) ApplyLook(false);
  QLabel::leaveEvent(event);
  emit OnMouseLeave();
}

void TJOVALabel::ApplyLook(bool active) {
  FActiveLook = active;
  // Editing copies of the current palette and font keeps their other settings, such as bold.
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, active ? FActiveColor : FNoActiveColor);
  setPalette(colours);
  QFont look = font();
  look.setUnderline(active);
  setFont(look);
}
