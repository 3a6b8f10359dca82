#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

#include <array>

class QPainter;

namespace plitkon::tools {

// The main tones of the fifteen cell colours, colour 1 first: red, pink, light orange,
// orange, yellow, yellow-green, green, aquamarine, sky blue, blue, azure, blue-violet,
// purple, magenta, rose. The logos and the icon reuse them so that they match the well.
extern const std::array<QColor, 15> kCellTones;

QColor lighter(const QColor& c, double towardsWhite);
QColor darker(const QColor& c, double towardsBlack);

// The 15 x 15 cell picture of one tone as an 8-bit indexed image: a two-pixel bevel, light
// on the top and left, dark on the bottom and right, around a gently shaded face. The
// vanishing animation shows only the 9 x 9 centre and then the 3 x 3 dot, so the face
// keeps the pure tone there.
QImage cellPicture(const QColor& tone);

// A bevelled block of any size drawn with anti-aliasing, in the same style as the cell
// pictures, for the logos and the icon. `rounding` is the corner radius as a share of the
// block's side.
void paintBlock(QPainter& painter, const QRectF& rect, const QColor& tone, double rounding = 0.08);

}  // namespace plitkon::tools
