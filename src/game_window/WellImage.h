#pragma once
// An image control: shows a picture stretched to its size (the well) or as it is (the
// preview), and reports the mouse so the window can be dragged by it.

#include <QImage>
#include <QWidget>

namespace plitkon {

class WellImage : public QWidget {
  Q_OBJECT
 public:
  explicit WellImage(bool stretch, QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }

 signals:
  void leftPressed(QPoint at);
  void dragged(QPoint at);  // the pointer moved with the left button held
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool stretch_;
  QImage picture_;
};

}  // namespace plitkon
