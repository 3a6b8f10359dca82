#pragma once
// TJOVALabel: a label that looks and behaves like a hyperlink: a pointing-hand cursor, bold text
// in NoActiveColor, and, while the pointer is over it, ActiveColor with an underline.
// DefaultSetting false keeps the look unchanged on hover (the owner styles it from the
// OnMouseEnter / OnMouseLeave signals instead); the signals fire in either case, after the
// look has changed.
#include <QColor>
#include <QLabel>

class TJOVALabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(bool DefaultSetting READ DefaultSetting WRITE SetDefaultSetting)
  Q_PROPERTY(QColor ActiveColor READ ActiveColor WRITE SetActiveColor)
  Q_PROPERTY(QColor NoActiveColor READ NoActiveColor WRITE SetNoActiveColor)

public:
  explicit TJOVALabel(QWidget* owner = nullptr);
  explicit TJOVALabel(const QString& text, QWidget* owner = nullptr);

  bool DefaultSetting() const { return FDefaultSetting; }
  void SetDefaultSetting(bool value) { FDefaultSetting = value; }

  QColor ActiveColor() const { return FActiveColor; }
  void SetActiveColor(const QColor& color);

  QColor NoActiveColor() const { return FNoActiveColor; }
  void SetNoActiveColor(const QColor& color);

  // Whether the hover look (ActiveColor and underline) is shown now.
  bool ShowsActiveLook() const { return FActiveLook; }

signals:
  void OnMouseEnter();
  void OnMouseLeave();

protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void ApplyLook(bool active);

  bool FDefaultSetting = true;
  QColor FActiveColor{0, 0, 255};    // blue
  QColor FNoActiveColor{0, 0, 128};  // navy
  bool FActiveLook = false;
};
