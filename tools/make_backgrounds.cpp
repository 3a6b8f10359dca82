// Paints the demo background pictures of the well into data/Picture.
//
//   make_backgrounds <picture folder>
//
// Pictures are 320 x 640, the size of the tallest well, so they never need enlarging.
// They are kept calm and rather dark: the coloured cells must stay the brightest thing on
// the screen. Smooth pictures are JPEG; pictures of flat shapes are PNG, which keeps them
// both small and crisp. 001.jpg is the file the program shows by default.

#include "Synth.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace plitkon::tools;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 640;

QString gOutput;

QImage canvas() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// A faint grain hides the banding of smooth gradients after JPEG compression.
void addGrain(QImage& image, uint32_t seed, int amount) {
  Noise noise(seed);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int d = int(std::lround(noise.white() * amount));
      auto clampByte = [](int v) { return std::clamp(v, 0, 255); };
      line[x] = qRgb(clampByte(qRed(line[x]) + d), clampByte(qGreen(line[x]) + d), clampByte(qBlue(line[x]) + d));
    }
  }
}

void save(const QImage& image, const QString& name) {
  const QString path = gOutput + "/" + name;
  const bool jpeg = name.endsWith(".jpg");
  if (!image.save(path, jpeg ? "JPG" : "PNG", jpeg ? 84 : -1)) {
    std::fprintf(stderr, "make_backgrounds: cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A ridge line across the picture from a few sines of random phase.
QPainterPath ridge(Noise& noise, double base, double height, double roughness) {
  const double phase1 = noise.uniform() * 2 * kPi;
  const double phase2 = noise.uniform() * 2 * kPi;
  const double phase3 = noise.uniform() * 2 * kPi;
  QPainterPath path(QPointF(0, kHeight));
  for (int x = 0; x <= kWidth; x += 2) {
    const double u = double(x) / kWidth;
    const double y = base - height * (0.55 * std::sin(2 * kPi * 0.8 * u + phase1) + 0.3 * std::sin(2 * kPi * 1.9 * u + phase2) +
                                      roughness * std::sin(2 * kPi * 5.3 * u + phase3));
    path.lineTo(x, y);
  }
  path.lineTo(kWidth, kHeight);
  path.closeSubpath();
  return path;
}

// Rolling hills under an evening sky: the default background.
QImage hills() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 400);
  sky.setColorAt(0.0, QColor(22, 34, 74));
  sky.setColorAt(0.55, QColor(70, 78, 130));
  sky.setColorAt(1.0, QColor(190, 130, 120));
  p.fillRect(image.rect(), sky);
  QRadialGradient sun(QPointF(210, 330), 110);
  // Many stops approximate a smooth fall-off; a plain linear ramp would show a ring.
  sun.setColorAt(0.0, QColor(255, 220, 180, 210));
  sun.setColorAt(0.08, QColor(255, 200, 160, 150));
  sun.setColorAt(0.25, QColor(255, 180, 150, 90));
  sun.setColorAt(0.5, QColor(255, 170, 145, 40));
  sun.setColorAt(0.75, QColor(255, 165, 140, 12));
  sun.setColorAt(1.0, QColor(255, 160, 140, 0));
  p.fillRect(image.rect(), sun);

  Noise noise(1001);
  const QColor far(112, 104, 140);
  const QColor near(24, 40, 44);
  const int layers = 5;
  for (int i = 0; i < layers; ++i) {
    const double t = double(i) / (layers - 1);
    const QColor tone = mix(far, near, t);
    QLinearGradient shade(0, 330 + 60 * i, 0, kHeight);
    shade.setColorAt(0.0, tone);
    shade.setColorAt(1.0, tone.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(ridge(noise, 360 + 62 * i, 26 + 8 * i, 0.12));
  }
  p.end();
  addGrain(image, 1002, 2);
  return image;
}

// A quiet night sky: a slight nebula and a few hundred stars.
QImage stars() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0.0, QColor(4, 6, 18));
  sky.setColorAt(0.6, QColor(12, 14, 40));
  sky.setColorAt(1.0, QColor(20, 16, 44));
  p.fillRect(image.rect(), sky);

  Noise noise(2001);
  // The nebula: many wide, very faint clouds along a diagonal band.
  for (int i = 0; i < 40; ++i) {
    const double u = noise.uniform();
    const QPointF centre(kWidth * (0.1 + 0.8 * u) + 60 * noise.white(), kHeight * (0.85 - 0.7 * u) + 80 * noise.white());
    const double radius = 60 + 90 * noise.uniform();
    QRadialGradient cloud(centre, radius);
    const QColor tone = i % 3 == 0 ? QColor(120, 70, 150) : QColor(50, 90, 160);
    cloud.setColorAt(0.0, QColor(tone.red(), tone.green(), tone.blue(), 16));
    cloud.setColorAt(1.0, QColor(tone.red(), tone.green(), tone.blue(), 0));
    p.fillRect(image.rect(), cloud);
  }
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 420; ++i) {
    const QPointF at(noise.uniform() * kWidth, noise.uniform() * kHeight);
    const double brightness = std::pow(noise.uniform(), 3.0);  // mostly faint stars
    const double hue = noise.uniform();
    const QColor tone = hue < 0.3 ? QColor(200, 210, 255) : hue < 0.5 ? QColor(255, 230, 200) : QColor(240, 240, 240);
    const double radius = 0.4 + 1.0 * brightness;
    if (brightness > 0.5) {
      QRadialGradient halo(at, radius * 5);
      halo.setColorAt(0.0, QColor(tone.red(), tone.green(), tone.blue(), 70));
      halo.setColorAt(1.0, QColor(tone.red(), tone.green(), tone.blue(), 0));
      p.setBrush(halo);
      p.drawEllipse(at, radius * 5, radius * 5);
    }
    p.setBrush(QColor(tone.red(), tone.green(), tone.blue(), int(60 + 195 * brightness)));
    p.drawEllipse(at, radius, radius);
  }
  p.end();
  addGrain(image, 2002, 1);
  return image;
}

// A mosaic of soft tiles in slate and teal, a nod to the game's own cells.
QImage mosaic() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(image.rect(), QColor(30, 40, 48));
  Noise noise(3001);
  const QColor palette[] = {QColor(52, 74, 86), QColor(46, 66, 80), QColor(58, 82, 90), QColor(64, 76, 98),
                            QColor(44, 78, 78)};
  const int tile = 32;
  for (int row = 0; row < kHeight / tile; ++row) {
    for (int column = 0; column < kWidth / tile; ++column) {
      // Each tile is a raised square with a slightly lighter centre, like a worn glazed tile.
      const QColor tone = palette[int(noise.uniform() * 5)];
      const QRectF r(column * tile + 2, row * tile + 2, tile - 4, tile - 4);
      p.setPen(Qt::NoPen);
      p.setBrush(tone);
      p.drawRoundedRect(r, 5, 5);
      p.setBrush(tone.lighter(112));
      p.drawRoundedRect(r.adjusted(5, 5, -5, -5), 3, 3);
    }
  }
  p.end();
  return image;
}

// Long waves of a calm sea, lighter towards the horizon at the top.
QImage waves() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sea(0, 0, 0, kHeight);
  sea.setColorAt(0.0, QColor(120, 160, 180));
  sea.setColorAt(0.15, QColor(50, 100, 130));
  sea.setColorAt(1.0, QColor(8, 30, 54));
  p.fillRect(image.rect(), sea);
  Noise noise(4001);
  for (int i = 0; i < 34; ++i) {
    const double y0 = 70 + i * 17.0 + 4 * noise.white();
    const double amplitude = 3 + 0.25 * i;
    const double wavelength = 90 + 4 * i;
    const double phase = noise.uniform() * 2 * kPi;
    QPainterPath crest;
    for (int x = -4; x <= kWidth + 4; x += 2) {
      const double y = y0 + amplitude * std::sin(2 * kPi * x / wavelength + phase);
      if (x == -4)
        crest.moveTo(x, y);
      else
        crest.lineTo(x, y);
    }
    const int alpha = 30 + i;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 210, 230, alpha), 1.2 + 0.06 * i));
    p.drawPath(crest);
    p.setPen(QPen(QColor(0, 10, 30, alpha), 2.0 + 0.1 * i));
    p.drawPath(crest.translated(0, 3 + 0.15 * i));
  }
  p.end();
  addGrain(image, 4002, 2);
  return image;
}

// Honeycomb of muted violet and rose hexagons.
QImage honeycomb() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(image.rect(), QColor(36, 28, 44));
  Noise noise(5001);
  const QColor palette[] = {QColor(70, 52, 86), QColor(82, 56, 84), QColor(60, 50, 84), QColor(92, 62, 90),
                            QColor(66, 58, 96)};
  const double radius = 22.0;
  const double dx = radius * std::sqrt(3.0);
  const double dy = radius * 1.5;
  for (int row = -1; row * dy < kHeight + radius; ++row) {
    for (int column = -1; column * dx < kWidth + dx; ++column) {
      const QPointF centre(column * dx + (row % 2 ? dx / 2 : 0), row * dy);
      QPolygonF hexagon;
      for (int k = 0; k < 6; ++k) {
        const double angle = kPi / 6 + kPi * k / 3;
        hexagon << centre + QPointF((radius - 2) * std::cos(angle), (radius - 2) * std::sin(angle));
      }
      // A slow fade from top to bottom under the random choice keeps the whole calm.
      const QColor tone = palette[int(noise.uniform() * 5)].darker(100 + int(40.0 * centre.y() / kHeight));
      p.setPen(Qt::NoPen);
      p.setBrush(tone);
      p.drawPolygon(hexagon);
    }
  }
  p.end();
  return image;
}

// Soft round lights out of focus on a warm dark ground.
QImage bokeh() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ground(0, 0, kWidth, kHeight);
  ground.setColorAt(0.0, QColor(46, 24, 30));
  ground.setColorAt(1.0, QColor(16, 12, 26));
  p.fillRect(image.rect(), ground);
  Noise noise(6001);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 46; ++i) {
    const QPointF centre(noise.uniform() * kWidth, noise.uniform() * kHeight);
    const double radius = 14 + 40 * noise.uniform();
    const double hue = noise.uniform();
    const QColor tone = hue < 0.4 ? QColor(255, 180, 110) : hue < 0.7 ? QColor(255, 130, 150) : QColor(140, 150, 255);
    QRadialGradient light(centre, radius);
    light.setColorAt(0.0, QColor(tone.red(), tone.green(), tone.blue(), 26));
    light.setColorAt(0.85, QColor(tone.red(), tone.green(), tone.blue(), 34));
    light.setColorAt(1.0, QColor(tone.red(), tone.green(), tone.blue(), 0));
    p.setBrush(light);
    p.drawEllipse(centre, radius, radius);
  }
  p.end();
  addGrain(image, 6002, 2);
  return image;
}

// Flat layered mountains under the moon, like a paper cut-out.
QImage mountains() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The sky in a few flat bands rather than a gradient: crisp and small as PNG.
  const QColor bands[] = {QColor(24, 36, 62), QColor(30, 46, 74), QColor(38, 58, 86), QColor(50, 72, 98)};
  for (int i = 0; i < 4; ++i) p.fillRect(QRect(0, i * 90, kWidth, 90), bands[i]);
  p.fillRect(QRect(0, 360, kWidth, kHeight - 360), bands[3]);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 90, 116));
  p.drawEllipse(QPointF(86, 120), 44, 44);
  p.setBrush(QColor(226, 226, 206));
  p.drawEllipse(QPointF(86, 120), 26, 26);

  Noise noise(7001);
  const QColor layers[] = {QColor(64, 82, 108), QColor(50, 66, 90), QColor(38, 52, 72), QColor(28, 38, 54),
                           QColor(18, 26, 38)};
  for (int i = 0; i < 5; ++i) {
    QPainterPath range(QPointF(0, kHeight));
    double y = 300 + 66 * i;
    range.lineTo(0, y);
    for (double x = 0; x < kWidth;) {
      const double step = 24 + 40 * noise.uniform();
      x = std::min<double>(kWidth, x + step);
      y = 300 + 66 * i + (noise.uniform() - 0.5) * (110 - 12 * i);
      range.lineTo(x, y);
    }
    range.lineTo(kWidth, kHeight);
    range.closeSubpath();
    p.setBrush(layers[i]);
    p.drawPath(range);
  }
  p.end();
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_backgrounds <picture folder>\n");
    return 2;
  }
  gOutput = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(gOutput);
  save(hills(), "001.jpg");
  save(stars(), "002.jpg");
  save(mosaic(), "003.png");
  save(waves(), "004.jpg");
  save(honeycomb(), "005.png");
  save(bokeh(), "006.jpg");
  save(mountains(), "007.png");
  return 0;
}
