#include "Blocks.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace plitkon::tools {

const std::array<QColor, 15> kCellTones = {
    QColor(218, 30, 36),    // red
    QColor(255, 150, 190),  // pink
    QColor(255, 196, 110),  // light orange
    QColor(248, 128, 16),   // orange
    QColor(246, 224, 30),   // yellow
    QColor(160, 210, 40),   // yellow-green
    QColor(34, 168, 54),    // green
    QColor(70, 222, 178),   // aquamarine
    QColor(120, 198, 248),  // sky blue
    QColor(34, 58, 214),    // blue
    QColor(0, 132, 255),    // azure
    QColor(124, 66, 226),   // blue-violet
    QColor(136, 32, 156),   // purple
    QColor(232, 36, 222),   // magenta
    QColor(228, 44, 112),   // rose
};

QColor lighter(const QColor& c, double t) {
  auto mix = [t](int v) { return int(std::lround(v + (255 - v) * t)); };
  return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

QColor darker(const QColor& c, double t) {
  auto mix = [t](int v) { return int(std::lround(v * (1.0 - t))); };
  return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

QImage cellPicture(const QColor& tone) {
  constexpr int kSide = 15;
  constexpr int kLast = kSide - 1;
  QImage rgb(kSide, kSide, QImage::Format_RGB32);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int ring = std::min({x, y, kLast - x, kLast - y});
      QColor c;
      if (ring < 2) {
        // Corners are split along the anti-diagonal, as a light falling from the top left
        // would split them.
        const int side = x + y - kLast;
        if (side < 0)
          c = lighter(tone, ring == 0 ? 0.55 : 0.28);
        else if (side > 0)
          c = darker(tone, ring == 0 ? 0.55 : 0.30);
        else
          c = tone;
      } else {
        // A faint sheen from the top left; the centre stays the plain tone.
        const double t = double(x + y - 4) / 20.0;  // 0 at the face's top left, 1 at its bottom right
        c = t < 0.5 ? lighter(tone, 0.16 * (0.5 - t)) : darker(tone, 0.12 * (t - 0.5));
      }
      rgb.setPixel(x, y, c.rgb());
    }
  }
  // Few enough distinct colours for a palette; keep first-seen order so the table is stable.
  QList<QRgb> table;
  std::array<int, kSide * kSide> indices{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const QRgb c = rgb.pixel(x, y);
      qsizetype i = table.indexOf(c);
      if (i < 0) {
        table.append(c);
        i = table.size() - 1;
      }
      indices[size_t(y * kSide + x)] = int(i);
    }
  }
  QImage indexed(kSide, kSide, QImage::Format_Indexed8);
  indexed.setColorTable(table);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) indexed.setPixel(x, y, uint(indices[size_t(y * kSide + x)]));
  return indexed;
}

void paintBlock(QPainter& painter, const QRectF& rect, const QColor& tone, double rounding) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(rect.width(), rect.height());
  const double radius = side * rounding;
  const double bevel = std::max(1.0, side * 0.14);

  QPainterPath outline;
  outline.addRoundedRect(rect, radius, radius);
  painter.setClipPath(outline, Qt::IntersectClip);

  // Light half (top and left) and dark half (bottom and right), split along the
  // anti-diagonal like the small cell pictures.
  painter.setPen(Qt::NoPen);
  painter.setBrush(darker(tone, 0.45));
  painter.drawRect(rect);
  QPolygonF lightHalf;
  lightHalf << rect.topLeft() << rect.topRight() << rect.bottomLeft();
  painter.setBrush(lighter(tone, 0.45));
  painter.drawPolygon(lightHalf);

  const QRectF face = rect.adjusted(bevel, bevel, -bevel, -bevel);
  QLinearGradient sheen(face.topLeft(), face.bottomRight());
  sheen.setColorAt(0.0, lighter(tone, 0.18));
  sheen.setColorAt(0.5, tone);
  sheen.setColorAt(1.0, darker(tone, 0.10));
  painter.setBrush(sheen);
  painter.drawRoundedRect(face, radius * 0.5, radius * 0.5);

  // A soft dark rim keeps neighbouring blocks apart on light backgrounds.
  painter.setClipping(false);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(darker(tone, 0.65), std::max(0.6, side * 0.02)));
  painter.drawPath(outline);
  painter.restore();
}

}  // namespace plitkon::tools
