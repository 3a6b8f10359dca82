// Draws the splash window's two logos and the application icon.
//
//   make_logos <resources folder>
//
// Writes logos/LOGO1.jpg (240 x 78, the name), logos/LOGO2.jpg (48 x 48, the emblem),
// icons/plitkon.png (256 x 256) and icons/plitkon-48.png (48 x 48), and the icon in the other
// sizes of the desktop's icon theme as icons/plitkon-<side>.png (16 to 128), each drawn at its
// own size rather than scaled down, so that the small ones stay sharp.
//
// JPEG has no transparency, so both logos sit on the same flat ink-blue ground
// (kLogoGround); the splash window fills its own background with that colour and the
// pictures blend into it.

#include "Blocks.h"
#include "Fonts.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <cstdlib>

using namespace plitkon::tools;

namespace {

const QColor kLogoGround(22, 30, 62);

void save(const QImage& image, const QString& path, const char* format, int quality) {
  if (!image.save(path, format, quality)) {
    std::fprintf(stderr, "make_logos: cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// The emblem: the Cyrillic letter П (for "Плиткон") built of five blocks, with a sixth
// block dropping into its opening. Drawn into a unit square scaled to `side`.
void paintEmblem(QPainter& p, QPointF origin, double side) {
  const double pitch = side / 3.0;
  const double gap = pitch * 0.08;
  auto cell = [&](double column, double row) {
    return QRectF(origin.x() + column * pitch + gap / 2, origin.y() + row * pitch + gap / 2, pitch - gap, pitch - gap);
  };
  paintBlock(p, cell(0, 0), kCellTones[0], 0.12);   // red
  paintBlock(p, cell(1, 0), kCellTones[3], 0.12);   // orange
  paintBlock(p, cell(2, 0), kCellTones[4], 0.12);   // yellow
  paintBlock(p, cell(0, 1), kCellTones[10], 0.12);  // azure
  paintBlock(p, cell(0, 2), kCellTones[9], 0.12);   // blue
  paintBlock(p, cell(2, 1), kCellTones[6], 0.12);   // green
  paintBlock(p, cell(2, 2), kCellTones[5], 0.12);   // yellow-green
  // The falling block sits a little high and narrower, as if still on its way down.
  const QRectF falling = cell(1, 1.55).adjusted(pitch * 0.08, 0, -pitch * 0.08, -pitch * 0.16);
  // Two fading trails above it tell that it moves.
  for (double at : {0.3, 0.7}) {
    const double x = falling.left() + falling.width() * at;
    QLinearGradient trail(QPointF(x, falling.top() - pitch * 0.55), QPointF(x, falling.top()));
    trail.setColorAt(0.0, QColor(190, 120, 220, 0));
    trail.setColorAt(1.0, QColor(190, 120, 220, 200));
    p.setPen(QPen(QBrush(trail), std::max(1.0, pitch * 0.07), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(x, falling.top() - pitch * 0.55), QPointF(x, falling.top() - pitch * 0.08));
  }
  paintBlock(p, falling, kCellTones[12], 0.12);  // purple
}

QImage logoName() {
  QImage image(240, 78, QImage::Format_RGB32);
  image.fill(kLogoGround);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

  // A faint glow behind the lettering.
  QRadialGradient glow(QPointF(120, 30), 120);
  glow.setColorAt(0.0, QColor(60, 78, 140));
  glow.setColorAt(1.0, kLogoGround);
  p.fillRect(QRectF(0, 0, 240, 62), glow);

  // The bottom row: the fifteen cell colours side by side at their size in the well.
  for (int i = 0; i < 15; ++i) paintBlock(p, QRectF(16 * i + 0.5, 62.5, 14, 14), kCellTones[size_t(i)], 0.0);

  // The name, each letter a different tone, with a dark outline and a drop shadow. The dot
  // of the "i" is a small block.
  const QFont font = dejaVuSans(48, true);
  const QFontMetricsF metrics(font);
  const QString letters[] = {"P", "l", QString(QChar(0x0131)), "t", "k", "o", "n"};  // U+0131: dotless i
  const int tones[] = {0, 3, 4, 6, 8, 11, 13};
  double width = 0;
  for (const QString& letter : letters) width += metrics.horizontalAdvance(letter);
  double x = (240.0 - width) / 2.0;
  const double baseline = 52.0;
  for (int i = 0; i < 7; ++i) {
    QPainterPath glyph;
    glyph.addText(QPointF(x, baseline), font, letters[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(6, 8, 20, 170));
    p.drawPath(glyph.translated(2.0, 2.0));
    const QColor tone = kCellTones[size_t(tones[i])];
    QLinearGradient fill(QPointF(0, baseline - 36), QPointF(0, baseline));
    fill.setColorAt(0.0, lighter(tone, 0.45));
    fill.setColorAt(0.55, tone);
    fill.setColorAt(1.0, darker(tone, 0.25));
    p.setPen(QPen(darker(tone, 0.7), 1.2));
    p.setBrush(fill);
    p.drawPath(glyph);
    if (i == 2) {
      const double stem = metrics.horizontalAdvance(letters[i]);
      paintBlock(p, QRectF(x + stem / 2 - 5.5, baseline - 47, 11, 11), kCellTones[1], 0.1);
    }
    x += metrics.horizontalAdvance(letters[i]);
  }
  return image;
}

QImage logoEmblem() {
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(kLogoGround);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paintEmblem(p, QPointF(1, 1), 46);
  return image;
}

QImage icon(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double margin = side * 0.04;
  paintEmblem(p, QPointF(margin, margin), side - 2 * margin);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_logos <resources folder>\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(root + "/logos");
  QDir().mkpath(root + "/icons");
  save(logoName(), root + "/logos/LOGO1.jpg", "JPG", 92);
  save(logoEmblem(), root + "/logos/LOGO2.jpg", "JPG", 95);
  save(icon(256), root + "/icons/plitkon.png", "PNG", -1);
  save(icon(48), root + "/icons/plitkon-48.png", "PNG", -1);
  for (int side : {16, 22, 24, 32, 64, 128})
    save(icon(side), root + QStringLiteral("/icons/plitkon-%1.png").arg(side), "PNG", -1);
  return 0;
}
