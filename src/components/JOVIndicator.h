#pragma once
// TJOVIndicator: two sound levels side by side as vertical bars, in one of three looks:
//   Classic  - segments in green, yellow and red (dark when unlit);
//   Gradient - segments whose colour runs from BeginColor at the bottom to EndColor at the top
//              (half brightness when unlit);
//   Analogue - shaded columns, grey above the level and lit green, yellow and red below it.
//
// Levels run 0..128. A host that updates both bars sets Position0 first and Position1 second:
// only Position1 repaints, so one picture shows both. The colour and look setters repaint too,
// but only when the value changes. Repainting is synchronous (QWidget::repaint), not merely
// scheduled, so a level is on screen when its setter returns.
//
// The picture is drawn into an off-screen image of exactly the control's size and copied onto
// the control in one step; the control never has its background erased first.
//
// Colours are QColors; FromWindowsColor/ToWindowsColor convert the 0x00BBGGRR integers in
// which the program keeps colours in its settings and colour-scheme tables.
#include <QColor>
#include <QImage>
#include <QWidget>

class TJOVIndicator : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Position0 READ Position0 WRITE SetPosition0)
  Q_PROPERTY(int Position1 READ Position1 WRITE SetPosition1)
  Q_PROPERTY(QColor BeginColor READ BeginColor WRITE SetBeginColor)
  Q_PROPERTY(QColor EndColor READ EndColor WRITE SetEndColor)
  Q_PROPERTY(int Modification READ Modification WRITE SetModification)

public:
  // The values of Modification.
  enum Look : int { Classic = 0, Gradient = 1, Analogue = 2 };
  Q_ENUM(Look)

  static constexpr int kMaxPosition = 128;
  static constexpr int kDefaultWidth = 32;
  static constexpr int kDefaultHeight = 128;

  explicit TJOVIndicator(QWidget* owner = nullptr);
  ~TJOVIndicator() override;

  int Position0() const { return FPosition0; }
  // Level of the left bar, limited to 0..128. Does not repaint.
  void SetPosition0(int value);

  int Position1() const { return FPosition1; }
  // Level of the right bar, limited to 0..128. Always repaints.
  void SetPosition1(int value);

  // Colour of the bottom gradient segment; the alpha channel is ignored.
  QColor BeginColor() const { return FBeginColor; }
  void SetBeginColor(const QColor& color);

  // Colour the gradient runs toward at the top; the alpha channel is ignored.
  QColor EndColor() const { return FEndColor; }
  void SetEndColor(const QColor& color);

  int Modification() const { return FModification; }
  // One of Look; values outside 0..2 are limited to that range.
  void SetModification(int value);

  // 0x00BBGGRR <-> QColor. The top byte of a Windows colour is not a colour and is ignored.
  static QColor FromWindowsColor(quint32 value);
  static quint32 ToWindowsColor(const QColor& color);

signals:
  void OnMouseDown(Qt::MouseButton button, const QPoint& position);
  void OnMouseMove(const QPoint& position);
  void OnMouseUp(Qt::MouseButton button, const QPoint& position);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void DrawPicture();
  void DrawSegments(int x0, int x1, int top, int segments);
  void DrawColumns(int x0, int x1, int top, int red, int yellow);
  void HorizontalLine(int x0, int x1, int y, QRgb colour);
  void VerticalLine(int x, int y0, int y1, QRgb colour);

  quint8 FR1 = 255, FR2 = 255;
  quint8 FG1 = 0, FG2 = 255;
  quint8 FB1 = 0, FB2 = 0;
  quint8 FModification = Classic;
  int FPosition0 = 0;
  int FPosition1 = 0;
  QColor FBeginColor{255, 0, 0};    // red
  QColor FEndColor{255, 255, 0};    // yellow
  QImage FIndicator;
};
