// Draws the well's built-in pictures: the fifteen cells BM1..BM15, and the masked pairs
// BOMB/BOMB0, SPHERE/SPHERE0, STOP/STOP0 and OVER/OVER0.
//
//   make_bitmaps <output folder>
//
// The game draws a masked pair with two raster operations: the mask with AND, then the
// picture with OR. So each mask is black exactly where its picture is opaque and white
// elsewhere, and the picture is pure black wherever its mask is white.

#include "BmpFile.h"
#include "Blocks.h"
#include "Fonts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

using namespace plitkon::tools;

namespace {

QString gOutput;

void save(const QString& name, const QImage& image) {
  const QString path = gOutput + "/" + name + ".bmp";
  if (!writeBmp(path, image)) {
    std::fprintf(stderr, "make_bitmaps: cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// Draws with anti-aliasing on a transparent canvas, then splits the result into an opaque
// picture and its 1-bit mask: a pixel at least half covered becomes opaque and keeps its
// un-premultiplied colour (a blend with black would leave a dark fringe on light
// backgrounds); every other pixel becomes black in the picture and white in the mask.
void saveMasked(const QString& name, int width, int height, const std::function<void(QPainter&)>& draw) {
  QImage canvas(width, height, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    draw(painter);
  }
  QImage picture(width, height, QImage::Format_RGB32);
  QImage mask(width, height, QImage::Format_Mono);
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QRgb c = canvas.pixel(x, y);  // Format_ARGB32 holds un-premultiplied colour
      const bool opaque = qAlpha(c) >= 128;
      picture.setPixel(x, y, opaque ? qRgb(qRed(c), qGreen(c), qBlue(c)) : qRgb(0, 0, 0));
      mask.setPixel(x, y, opaque ? 0 : 1);
    }
  }
  save(name, picture);
  save(name + "0", mask);
}

void drawBomb(QPainter& p) {
  // Body: a dark steel ball, lit from the top left so it still shows on a black well.
  // Centred on a pixel corner with a whole radius, so the outline has no single-pixel bumps.
  const QPointF centre(6.5, 8.5);
  const double radius = 5.5;
  QRadialGradient body(centre, radius, QPointF(4.7, 6.5));
  body.setColorAt(0.0, QColor(190, 194, 204));
  body.setColorAt(0.35, QColor(112, 116, 128));
  body.setColorAt(1.0, QColor(44, 46, 54));
  p.setPen(QPen(QColor(28, 28, 34), 0.8));
  p.setBrush(body);
  p.drawEllipse(centre, radius, radius);

  // Fuse socket on the upper right of the body.
  p.save();
  p.translate(10.4, 4.8);
  p.rotate(45);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 132, 96));
  p.drawRect(QRectF(-1.6, -1.2, 3.2, 2.4));
  p.restore();

  // Fuse: a short curled cord.
  QPainterPath fuse;
  fuse.moveTo(11.0, 4.2);
  fuse.cubicTo(11.6, 2.6, 12.4, 3.6, 12.6, 2.4);
  p.setPen(QPen(QColor(214, 180, 120), 1.1, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(fuse);

  // Spark: a small yellow star with a white-hot core.
  const QPointF spark(12.7, 2.0);
  QPainterPath star;
  for (int i = 0; i < 16; ++i) {
    const double angle = std::numbers::pi * i / 8.0;
    const double r = (i % 2 == 0) ? 2.3 : 0.9;
    const QPointF pt(spark.x() + r * std::cos(angle), spark.y() + r * std::sin(angle));
    if (i == 0)
      star.moveTo(pt);
    else
      star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 170, 30));
  p.drawPath(star);
  p.setBrush(QColor(255, 250, 190));
  p.drawEllipse(spark, 0.9, 0.9);
}

void drawSphere(QPainter& p) {
  // A polished pearl-blue ball with a sharp highlight, unlike any cell tone or the bomb.
  const QPointF centre(7.5, 7.5);
  const double radius = 6.9;
  QRadialGradient ball(centre, radius, QPointF(5.2, 4.8));
  ball.setColorAt(0.0, QColor(255, 255, 255));
  ball.setColorAt(0.22, QColor(206, 226, 250));
  ball.setColorAt(0.65, QColor(104, 142, 210));
  ball.setColorAt(1.0, QColor(36, 56, 120));
  p.setPen(QPen(QColor(24, 36, 84), 0.7));
  p.setBrush(ball);
  p.drawEllipse(centre, radius, radius);
  // Reflected light along the lower rim.
  p.setPen(QPen(QColor(150, 190, 240, 200), 0.9));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(2.2, 2.2, 10.6, 10.6), -20 * 16, -120 * 16);
}

QPolygonF octagon(QPointF centre, double radius) {
  QPolygonF shape;
  for (int i = 0; i < 8; ++i) {
    const double angle = std::numbers::pi / 8.0 + std::numbers::pi * i / 4.0;
    shape << QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
  }
  return shape;
}

void drawStop(QPainter& p) {
  const QPointF centre(33.5, 33.5);
  // Outer dark rim, white band, red plate: the look of a road sign.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(96, 10, 14));
  p.drawPolygon(octagon(centre, 33.4));
  p.setBrush(QColor(250, 250, 250));
  p.drawPolygon(octagon(centre, 31.6));
  QLinearGradient plate(QPointF(0, 4), QPointF(0, 63));
  plate.setColorAt(0.0, QColor(236, 52, 48));
  plate.setColorAt(1.0, QColor(168, 16, 20));
  p.setBrush(plate);
  p.drawPolygon(octagon(centre, 28.6));

  // The pause sign: two upright bars with a soft shadow.
  const QRectF left(21.5, 18.5, 9, 30);
  const QRectF right(36.5, 18.5, 9, 30);
  p.setBrush(QColor(110, 8, 10));
  p.drawRoundedRect(left.translated(1.5, 1.5), 2, 2);
  p.drawRoundedRect(right.translated(1.5, 1.5), 2, 2);
  p.setBrush(QColor(255, 255, 255));
  p.drawRoundedRect(left, 2, 2);
  p.drawRoundedRect(right, 2, 2);
}

void drawOver(QPainter& p) {
  const QRectF plateRect(0.5, 0.5, 121, 57);
  QLinearGradient plate(plateRect.topLeft(), plateRect.bottomLeft());
  plate.setColorAt(0.0, QColor(120, 24, 30));
  plate.setColorAt(1.0, QColor(52, 8, 14));
  p.setPen(QPen(QColor(40, 4, 8), 1.0));
  p.setBrush(plate);
  p.drawRoundedRect(plateRect, 9, 9);
  p.setPen(QPen(QColor(236, 196, 96), 2.0));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(plateRect.adjusted(2.5, 2.5, -2.5, -2.5), 7, 7);

  const QFont font = dejaVuSans(19, true);
  p.setFont(font);
  const QFontMetricsF metrics(font);
  const QString lines[2] = {QStringLiteral("КОНЕЦ"), QStringLiteral("ИГРЫ")};
  const double baselines[2] = {26.0, 48.0};
  for (int i = 0; i < 2; ++i) {
    const double x = std::round((122.0 - metrics.horizontalAdvance(lines[i])) / 2.0);
    p.setPen(QColor(30, 0, 4));
    p.drawText(QPointF(x + 1, baselines[i] + 1), lines[i]);
    p.setPen(QColor(255, 238, 170));
    p.drawText(QPointF(x, baselines[i]), lines[i]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bitmaps <output folder>\n");
    return 2;
  }
  gOutput = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(gOutput);

  for (int i = 0; i < int(kCellTones.size()); ++i) save(QString("BM%1").arg(i + 1), cellPicture(kCellTones[size_t(i)]));
  saveMasked("BOMB", 15, 15, drawBomb);
  saveMasked("SPHERE", 15, 15, drawSphere);
  saveMasked("STOP", 67, 67, drawStop);
  saveMasked("OVER", 122, 58, drawOver);
  return 0;
}
