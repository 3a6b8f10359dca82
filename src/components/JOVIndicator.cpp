#include "components/JOVIndicator.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr QRgb kBlack = qRgb(0, 0, 0);

// Classic look, lit and unlit, from the top zone down.
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kMaroon = qRgb(128, 0, 0);
constexpr QRgb kOlive = qRgb(128, 128, 0);
constexpr QRgb kGreen = qRgb(0, 128, 0);

// The bars start this far from the left edge; the analogue columns run this far from the top
// and stop this far above the bottom.
constexpr int kBarLeft = 4;
constexpr int kColumnTop = 5;
constexpr int kColumnBottomMargin = 5;
constexpr int kColumnZoneOffset = 4;

// numerator / denominator to the nearest integer, halves to the even neighbour. Every scale in
// the picture is a fraction of whole numbers, so computing it exactly keeps a level that falls
// on a half from landing on either side depending on how a double happened to round.
int RoundQuotient(int numerator, int denominator) {
  int quotient = numerator / denominator;
  int remainder = numerator % denominator;
  if (remainder < 0) {
    --quotient;
    remainder += denominator;
  }
  if (2 * remainder > denominator || (2 * remainder == denominator && (quotient & 1) != 0))
    ++quotient;
  return quotient;
}

// Rows (segments, or pixels for the analogue look) above the lit part of a bar, plus one:
// a larger level gives a smaller top.
int TopOf(int position, int rows) {
  return RoundQuotient((TJOVIndicator::kMaxPosition - position) * rows,
                       TJOVIndicator::kMaxPosition) + 1;
}

int SegmentCount(int height) { return (height - 3) / 3 - 2; }

int GradientComponent(int begin, int end, int segment, int segments) {
  return std::clamp(begin + RoundQuotient((segments - segment) * (end - begin), segments), 0, 255);
}

}  // namespace

namespace {

// "левый 40 %, правый 35 %": the two bars as a screen reader says them.
QString LevelsText(const TJOVIndicator& meter) {
  const auto percent = [](int level) { return QString::number(level * 100 / TJOVIndicator::kMaxPosition); };
  return QStringLiteral("левый ") + percent(meter.Position0()) + QStringLiteral(" %, правый ") +
         percent(meter.Position1()) + QStringLiteral(" %");
}

// What assistive technology learns of the meter: its name stays, its two levels are its value
// and its (read-only) text, so that a reader that shows text shows them. They are read when
// asked: a meter that changes thirty times a second must not send an event for every picture.
class IndicatorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  // A static text to the desktop's accessibility bus: Qt has no level-bar role, and its
  // "indicator" arrives there as an unknown role that readers pass over.
  explicit IndicatorAccessible(QWidget* meter) : QAccessibleWidget(meter, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Value ? Levels() : QAccessibleWidget::text(kind);
  }

  // QAccessibleTextInterface: the levels as a text nobody can select or edit.
  QString text(int startOffset, int endOffset) const override { return Levels().mid(startOffset, endOffset - startOffset); }
  int characterCount() const override { return int(Levels().size()); }
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return QString();
  }

 private:
  QString Levels() const { return LevelsText(static_cast<const TJOVIndicator&>(*widget())); }
};

QAccessibleInterface* IndicatorAccessibleFactory(const QString& className, QObject* object) {
  if (className == QLatin1String(TJOVIndicator::staticMetaObject.className()) && object && object->isWidgetType())
    return new IndicatorAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

}  // namespace

TJOVIndicator::TJOVIndicator(QWidget* owner) : QWidget(owner) {
  // Once per process, before the first meter is asked for.
  static const bool accessibleInstalled = (QAccessible::installFactory(IndicatorAccessibleFactory), true);
  (void)accessibleInstalled;
  // Every paint covers the whole control, so nothing need be erased under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // OnMouseMove reports every move over the control, not only moves with a button held.
  setMouseTracking(true);
  setAccessibleName(QStringLiteral("Индикатор уровня"));
  setAccessibleDescription(QStringLiteral("Уровень звука левого и правого каналов"));
  resize(kDefaultWidth, kDefaultHeight);
}

TJOVIndicator::~TJOVIndicator() = default;

void TJOVIndicator::SetPosition0(int value) { FPosition0 = std::clamp(value, 0, kMaxPosition); }

void TJOVIndicator::SetPosition1(int value) {
  FPosition1 = std::clamp(value, 0, kMaxPosition);
  repaint();
}

void TJOVIndicator::SetBeginColor(const QColor& color) {
  const QColor opaque = FromWindowsColor(ToWindowsColor(color));
  if (opaque == FBeginColor) return;
  FBeginColor = opaque;
  FR1 = static_cast<quint8>(opaque.red());
  FG1 = static_cast<quint8>(opaque.green());
  FB1 = static_cast<quint8>(opaque.blue());
  repaint();
}

void TJOVIndicator::SetEndColor(const QColor& color) {
  const QColor opaque = FromWindowsColor(ToWindowsColor(color));
  if (opaque == FEndColor) return;
  FEndColor = opaque;
  FR2 = static_cast<quint8>(opaque.red());
  FG2 = static_cast<quint8>(opaque.green());
  FB2 = static_cast<quint8>(opaque.blue());
  repaint();
}

void TJOVIndicator::SetModification(int value) {
  const auto look = static_cast<quint8>(std::clamp(value, int{Classic}, int{Analogue}));
  if (look == FModification) return;
  FModification = look;
  repaint();
}

QColor TJOVIndicator::FromWindowsColor(quint32 value) {
  return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

quint32 TJOVIndicator::ToWindowsColor(const QColor& color) {
  const QRgb rgb = color.rgb();
  return static_cast<quint32>(qRed(rgb)) | static_cast<quint32>(qGreen(rgb)) << 8 |
         static_cast<quint32>(qBlue(rgb)) << 16;
}

void TJOVIndicator::resizeEvent(QResizeEvent* event) {
  // The old picture is of no use at the new size; the next paint fills the new one.
  FIndicator = QImage(size(), QImage::Format_RGB32);
  QWidget::resizeEvent(event);
}

void TJOVIndicator::paintEvent(QPaintEvent*) {
  // A control painted before its first resize event still paints at its own size.
  if (FIndicator.size() != size()) FIndicator = QImage(size(), QImage::Format_RGB32);
  if (FIndicator.isNull()) return;
  DrawPicture();
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, FIndicator);
}

void TJOVIndicator::mousePressEvent(QMouseEvent* event) {
  emit OnMouseDown(event->button(), event->position().toPoint());
}

void TJOVIndicator::mouseMoveEvent(QMouseEvent* event) {
  emit OnMouseMove(event->position().toPoint());
}

void TJOVIndicator::mouseReleaseEvent(QMouseEvent* event) {
  emit OnMouseUp(event->button(), event->position().toPoint());
}

void TJOVIndicator::DrawPicture() {
  FIndicator.fill(kBlack);
  const int width = FIndicator.width();
  const int height = FIndicator.height();

  // The right bar is the left one moved by half the width less two, which leaves both bars
  // the same width and margins of four pixels on either side of an even-width control.
  const int x0 = kBarLeft;
  const int x1 = width / 2 - 1;
  const int shift = width / 2 - 2;
  // Too narrow a control has no room for a bar; draw none rather than one running backwards.
  if (x1 <= x0) return;

  if (FModification == Analogue) {
    const int rows = height - 10;
    const int red = RoundQuotient(5 * rows, kMaxPosition) + kColumnZoneOffset;
    const int yellow = RoundQuotient(15 * rows, kMaxPosition) + kColumnZoneOffset;
    DrawColumns(x0, x1, TopOf(FPosition0, rows), red, yellow);
    DrawColumns(x0 + shift, x1 + shift, TopOf(FPosition1, rows), red, yellow);
  } else {
    const int segments = SegmentCount(height);
    // A control too short for one segment shows only its black ground (and the gradient's
    // colour step, which divides by the segment count, is never needed).
    if (segments <= 0) return;
    DrawSegments(x0, x1, TopOf(FPosition0, segments), segments);
    DrawSegments(x0 + shift, x1 + shift, TopOf(FPosition1, segments), segments);
  }
}

// Segments from the top down, two pixels high with one black pixel between; the lit ones are
// those at or below the bar's top.
void TJOVIndicator::DrawSegments(int x0, int x1, int top, int segments) {
  const int red = RoundQuotient(5 * segments, kMaxPosition);
  const int yellow = RoundQuotient(15 * segments, kMaxPosition);
  for (int j = 1; j <= segments; ++j) {
    const bool lit = j >= top;
    QRgb colour;
    if (FModification == Classic) {
      if (j < red)
        colour = lit ? kRed : kMaroon;
      else if (j < yellow)
        colour = lit ? kYellow : kOlive;
      else
        colour = lit ? kLime : kGreen;
    } else {
      int r = GradientComponent(FR1, FR2, j, segments);
      int g = GradientComponent(FG1, FG2, j, segments);
      int b = GradientComponent(FB1, FB2, j, segments);
      if (!lit) {
        r /= 2;
        g /= 2;
        b /= 2;
      }
      colour = qRgb(r, g, b);
    }
    HorizontalLine(x0, x1, 3 * j + 2, colour);
    HorizontalLine(x0, x1, 3 * j + 3, colour);
  }
}

// Vertical lines mirrored about the bar's centre, brightest in the middle and darker toward
// the edges, as light falls on a rounded column: grey above the level, then red down to the
// row `red`, yellow down to `yellow` and green to the bottom. A level that starts below a zone
// leaves that zone out, and no piece runs past the bottom (on a control too short for the
// scale the zones would otherwise lie below it).
void TJOVIndicator::DrawColumns(int x0, int x1, int top, int red, int yellow) {
  const int half = (x1 - x0 - 1) / 2;
  const int centre = x0 + half;
  const int litFrom = top + kColumnZoneOffset;
  const int bottom = FIndicator.height() - kColumnBottomMargin;
  for (int k = 0; k <= half; ++k) {
    // Grey from 64 in the middle to 128 at the edges; lit from 255 down to 127. A bar one
    // pixel wide is all middle. Integer forms of 64 + k*64/half and 255 - 2*k*64/half, both
    // truncated; exact, so the edges reach 128 and 127 and not a rounding error either side.
    const int grey = half == 0 ? 64 : 64 + 64 * k / half;
    const int light = half == 0 ? 255 : 255 - (128 * k + half - 1) / half;
    for (const int x : {centre - k, centre + k}) {
      VerticalLine(x, kColumnTop, std::min(litFrom, bottom), qRgb(grey, grey, grey));
      VerticalLine(x, litFrom, std::min(red, bottom), qRgb(light, 0, 0));
      VerticalLine(x, std::max(litFrom, red), std::min(yellow, bottom), qRgb(light, light, 0));
      VerticalLine(x, std::max(litFrom, yellow), bottom, qRgb(0, light, 0));
      if (k == 0) break;  // the middle line is one line, not two
    }
  }
}

// Lines include their first point and stop before their last, and a line whose last point does
// not lie past its first draws nothing. Both clip to the picture.
void TJOVIndicator::HorizontalLine(int x0, int x1, int y, QRgb colour) {
  if (y < 0 || y >= FIndicator.height()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, FIndicator.width());
  if (x1 <= x0) return;
  auto* row = reinterpret_cast<QRgb*>(FIndicator.scanLine(y));
  std::fill(row + x0, row + x1, colour);
}

void TJOVIndicator::VerticalLine(int x, int y0, int y1, QRgb colour) {
  if (x < 0 || x >= FIndicator.width()) return;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, FIndicator.height());
  if (y1 <= y0) return;
  const qsizetype stride = FIndicator.bytesPerLine();
  uchar* pixel = FIndicator.scanLine(y0) + x * sizeof(QRgb);
  for (int y = y0; y < y1; ++y, pixel += stride) *reinterpret_cast<QRgb*>(pixel) = colour;
}
