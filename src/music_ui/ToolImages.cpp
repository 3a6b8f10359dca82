/*
 * Paints small toolbar pictures and packs each into a QIcon with a normal, a disabled and an
 * active pixmap. ToolIcon calls Render once per mode; Render prepares a transparent image and a
 * scaled painter, Draw finds the number in kPictures and calls its drawing function, and Render
 * then recolours the pixels for the mode. The drawing functions share one coordinate square and
 * start from the pen and brush that Draw sets. An unknown number comes back through the known flag
 * and ends in an empty icon.
 */
#include "music_ui/ToolImages.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

constexpr int kSize = 16;   // logical pixels
// Gives an image of 32 by 32 device pixels. Render uses the same factor for the painter and for
// the pixmap's device pixel ratio, so the icon still measures 16 by 16 logical pixels.
constexpr qreal kScale = 2;  // drawn at twice the size for screens that scale

const QColor kInk(0x1F, 0x4E, 0x8C);
const QColor kLight(0x6F, 0xB7, 0xF0);
const QColor kWarm(0xE8, 0xA3, 0x2E);

// Fills with the current brush and outlines with the current pen, so callers set both beforehand.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
  QPainterPath path(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  p.drawPath(path);
}

void Folder(QPainter& p) {
  p.setBrush(kWarm);
  QPainterPath path(QPointF(1.5, 4));
  path.lineTo(6, 4);
  path.lineTo(7.5, 5.5);
  path.lineTo(14.5, 5.5);
  path.lineTo(14.5, 13.5);
  path.lineTo(1.5, 13.5);
  path.closeSubpath();
  p.drawPath(path);
}

void Speaker(QPainter& p) {
  p.setBrush(kLight);
  QPainterPath path(QPointF(2, 6));
  path.lineTo(5, 6);
  path.lineTo(9, 2.5);
  path.lineTo(9, 13.5);
  path.lineTo(5, 10);
  path.lineTo(2, 10);
  path.closeSubpath();
  p.drawPath(path);
}

// One function per picture, each drawing on a 16 by 16 pixel square with the ink's pen and the
// light brush to start with.

void Open(QPainter& p) { Folder(p); }

void Add(QPainter& p) {
  Folder(p);
  // Set after Folder has drawn, so the folder keeps its ink outline and only the plus sign is
  // green.
  p.setPen(QPen(Qt::darkGreen, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(11, 7.5), QPointF(11, 13));
  p.drawLine(QPointF(8.2, 10.2), QPointF(13.8, 10.2));
}

void Save(QPainter& p) {
  p.drawRoundedRect(QRectF(2, 2, 12, 12), 1.5, 1.5);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 2, 7, 4.5));
  p.drawRect(QRectF(4.5, 9, 7, 5));
}

void Sort(QPainter& p) {
  // Four bars of growing length: the first ends at x 4 on height 3.5, the last at x 11.5 on height
  // 12.5.
  for (int i = 0; i < 4; ++i)
    p.drawLine(QPointF(2, 3.5 + i * 3), QPointF(4 + i * 2.5, 3.5 + i * 3));
  p.setBrush(kInk);
  Triangle(p, {12.5, 13.5}, {10, 9.5}, {15, 9.5});
  p.drawLine(QPointF(12.5, 2.5), QPointF(12.5, 10));
}

void ColorScheme(QPainter& p) {
  const QColor colours[4] = {QColor(0xD9, 0x3B, 0x3B), QColor(0x3B, 0xA5, 0x4A), kLight, kWarm};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(colours[i]);
    // The remainder picks the column and the integer quotient the row, so i = 3 lands at 8, 8 and
    // its circle ends at 14.
    p.drawEllipse(QRectF(1.5 + (i % 2) * 6.5, 1.5 + (i / 2) * 6.5, 6, 6));
  }
}

void Columns(QPainter& p) {
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.drawLine(QPointF(5.8, 2.5), QPointF(5.8, 13.5));
  p.drawLine(QPointF(10.2, 2.5), QPointF(10.2, 13.5));
}

void Scope(QPainter& p) {
  p.setBrush(QColor(0x10, 0x20, 0x10));
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  // The sine is zero at x 2.5, so the curve starts smoothly from this point. Its swing of 3.5
  // keeps it between 4.5 and 11.5, inside the dark box.
  QPainterPath wave(QPointF(2.5, 8));
  for (int x = 3; x <= 14; ++x)
    wave.lineTo(x, 8 - 3.5 * std::sin((x - 2.5) * 0.9));
  // drawPath would otherwise fill the area between the open curve and the line joining its ends.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x50, 0xF0, 0x60), 1.2));
  p.drawPath(wave);
}

void Server(QPainter& p) {
  p.setBrush(QColor(0x20, 0x28, 0x40));
  p.drawRect(QRectF(1.5, 2, 13, 9.5));
  p.drawLine(QPointF(8, 11.5), QPointF(8, 14));
  p.drawLine(QPointF(5, 14), QPointF(11, 14));
  p.setPen(QPen(kWarm, 1.2));
  p.drawPoint(QPointF(5, 5));
  p.drawPoint(QPointF(10, 8));
}

void Sound(QPainter& p) {
  Speaker(p);
  p.setBrush(Qt::NoBrush);
  // Angles count in sixteenths of a degree, anticlockwise from three o'clock: from -60 over 120
  // degrees gives the bulge on the right, away from the speaker.
  p.drawArc(QRectF(7, 4.5, 5, 7), -60 * 16, 120 * 16);
  p.drawArc(QRectF(7, 2, 8, 12), -60 * 16, 120 * 16);
}

void MuteOn(QPainter& p) {
  Speaker(p);
  p.setPen(QPen(QColor(0xC8, 0x20, 0x20), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
  p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
}

void Exit(QPainter& p) {
  p.setPen(QPen(QColor(0xC8, 0x20, 0x20), 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void Previous(QPainter& p) {
  p.setBrush(kInk);
  p.drawRect(QRectF(3, 3.5, 1.8, 9));
  Triangle(p, {13, 3.5}, {13, 12.5}, {5.5, 8});
}

void Next(QPainter& p) {
  p.setBrush(kInk);
  p.drawRect(QRectF(11.2, 3.5, 1.8, 9));
  Triangle(p, {3, 3.5}, {3, 12.5}, {10.5, 8});
}

void Begin(QPainter& p) {
  p.setBrush(kInk);
  p.drawRect(QRectF(2, 3.5, 1.8, 9));
  Triangle(p, {9, 3.5}, {9, 12.5}, {4.5, 8});
  Triangle(p, {14, 3.5}, {14, 12.5}, {9.5, 8});
}

void Play(QPainter& p) {
  p.setBrush(QColor(0x2E, 0x9E, 0x3E));
  Triangle(p, {4, 2.5}, {4, 13.5}, {13.5, 8});
}

void Pause(QPainter& p) {
  p.setBrush(kInk);
  p.drawRect(QRectF(4, 3, 2.8, 10));
  p.drawRect(QRectF(9.2, 3, 2.8, 10));
}

void Random(QPainter& p) {
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(2, 4.5), QPointF(5, 4.5));
  p.drawLine(QPointF(5, 4.5), QPointF(10, 11.5));
  p.drawLine(QPointF(10, 11.5), QPointF(13, 11.5));
  p.drawLine(QPointF(2, 11.5), QPointF(5, 11.5));
  p.drawLine(QPointF(5, 11.5), QPointF(10, 4.5));
  p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
  // The heads start at x 12.5 and the lines end at 13, so each head covers its line's end.
  p.setBrush(kInk);
  Triangle(p, {15, 4.5}, {12.5, 2.5}, {12.5, 6.5});
  Triangle(p, {15, 11.5}, {12.5, 9.5}, {12.5, 13.5});
}

void History(QPainter& p) {
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.drawLine(QPointF(8, 8), QPointF(8, 4));
  p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void Query(QPainter& p) {
  p.setBrush(kWarm);
  QPainterPath tag(QPointF(1.5, 6));
  tag.lineTo(6, 1.5);
  tag.lineTo(14.5, 1.5);
  tag.lineTo(14.5, 10.5);
  tag.lineTo(6, 10.5);
  tag.closeSubpath();
  p.drawPath(tag);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(5, 4.5, 3, 3));
  p.drawLine(QPointF(9, 13.5), QPointF(14.5, 13.5));
}

void Edit(QPainter& p) {
  p.setBrush(kWarm);
  QPainterPath pencil(QPointF(2, 14));
  pencil.lineTo(3, 10.5);
  pencil.lineTo(11, 2.5);
  pencil.lineTo(13.5, 5);
  pencil.lineTo(5.5, 13);
  pencil.closeSubpath();
  p.drawPath(pencil);
}

void OneClick(QPainter& p) {
  p.setBrush(Qt::white);
  QPainterPath arrow(QPointF(4, 2));
  arrow.lineTo(4, 13);
  arrow.lineTo(6.8, 10.5);
  arrow.lineTo(8.8, 14.5);
  arrow.lineTo(10.6, 13.6);
  arrow.lineTo(8.6, 9.8);
  arrow.lineTo(12, 9.5);
  arrow.closeSubpath();
  p.drawPath(arrow);
  p.setPen(QPen(kWarm, 1.2));
  // Three quarters of a circle, anticlockwise from three o'clock to six, leaving the lower right
  // open.
  p.drawArc(QRectF(9.5, 1, 5, 5), 0, 270 * 16);
}

void Favorites(QPainter& p) {
  p.setBrush(QColor(0xF2, 0xC8, 0x1D));
  QPainterPath star;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, alternating between radius 7 and 3. With y pointing down, -90
    // degrees is the top: i = 0 gives the tip at 8, 1.5 and i = 5 the notch at 8, 11.5.
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? 7 : 3;
    const QPointF point(8 + r * std::cos(angle), 8.5 + r * std::sin(angle));
    // Without moveTo for the first point, the path would begin at 0, 0.
    i == 0 ? star.moveTo(point) : star.lineTo(point);
  }
  star.closeSubpath();
  p.drawPath(star);
}

// Pairs numbers with functions because the numbers have gaps and cannot serve as an index. Two
// numbers may share a drawing, as kImageSound and kImageMuteOff do.
constexpr struct {
  int image;
  void (*draw)(QPainter&);
} kPictures[] = {
    {kImageOpen, Open},         {kImageAdd, Add},           {kImageSave, Save},
    {kImageSort, Sort},         {kImageColorScheme, ColorScheme}, {kImageColumns, Columns},
    {kImageScope, Scope},       {kImageServer, Server},     {kImageSound, Sound},
    {kImageMuteOff, Sound},     {kImageMuteOn, MuteOn},     {kImageExit, Exit},
    {kImagePrevious, Previous}, {kImageNext, Next},         {kImageBegin, Begin},
    {kImagePlay, Play},         {kImagePause, Pause},       {kImageRandom, Random},
    {kImageHistory, History},   {kImageQuery, Query},       {kImageEdit, Edit},
    {kImageOneClick, OneClick}, {kImageFavorites, Favorites},
};

// Draws picture n in the normal state; false for an unknown number.
bool Draw(QPainter& p, int n) {
  // The drawing functions rely on this state; the body in Save, for one, takes both its outline
  // and its fill from here.
  p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kLight);
  for (const auto& picture : kPictures)
    if (picture.image == n) {
      picture.draw(p);
      return true;
    }
  return false;
}

QPixmap Render(int n, QIcon::Mode mode, bool& known) {
  QImage image(int(kSize * kScale), int(kSize * kScale), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The braces end this painter before the pixels are changed below: an image takes only one
    // active painter at a time.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    known = Draw(p, n);
  }
  if (mode == QIcon::Disabled) {
    // Grey, and fainter: the list of disabled pictures.
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        // An opaque kLight pixel becomes grey 167 with alpha 127; a fully transparent one stays
        // transparent.
        const int grey = qGray(line[x]);
        const int alpha = qAlpha(line[x]) / 2;
        line[x] = qPremultiply(qRgba(grey, grey, grey, alpha));
      }
    }
  } else if (mode == QIcon::Active) {
    // Lit: every colour a step towards white.
    QPainter p(&image);
    // SourceAtop keeps the alpha already there, so the empty surroundings stay transparent. At 70
    // of 255, a red value of 31 rises to about 92.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(image.rect(), QColor(255, 255, 255, 70));
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(kScale);
  return pixmap;
}

}  // namespace

QIcon ToolIcon(int image) {
  QIcon icon;
  bool known = false;
  for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
    const QPixmap pixmap = Render(image, mode, known);
    // Already settled in the first pass, so no blank pixmap ever reaches the icon.
    if (!known)
      return {};
    icon.addPixmap(pixmap, mode);
  }
  return icon;
}
