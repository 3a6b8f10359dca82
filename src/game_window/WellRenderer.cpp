/*
 * Draws the well and the preview by writing pixels straight into 32-bit images. CellPictures
 * supplies the bitmaps, which must have loaded before anything is rendered, and the blit helpers
 * rely on their being Format_RGB32. Each render repaints its whole image in layers, background
 * first, then grid, then figures, so later layers cover earlier ones and nothing remains from the
 * previous frame. The caller keeps the output image, which is reused while its size and format
 * fit.
 */
#include "game_window/WellRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace plitkon {

namespace {

// Straight copies and AND/OR masks on 32-bit pixels: a full 20 x 40 well is about nine
// hundred small blits a frame, which a general painter does several times slower.
void Blit(QImage& dst, int dx, int dy, const QImage& src, int sx, int sy, int w, int h) {
  // Only the destination is clipped; the source rectangle must lie inside src. With dx = -3 and w
  // = 15, x0 is 3 and the last 12 pixels of each row are copied to the left edge.
  for (int row = 0; row < h; ++row) {
    const int ty = dy + row;
    if (ty < 0 || ty >= dst.height()) continue;
    const int x0 = std::max(0, -dx), x1 = std::min(w, dst.width() - dx);
    if (x1 <= x0) continue;
    auto* to = reinterpret_cast<QRgb*>(dst.scanLine(ty)) + dx + x0;
    const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(sy + row)) + sx + x0;
    std::memcpy(to, from, sizeof(QRgb) * static_cast<size_t>(x1 - x0));
  }
}

// The mask must be at least as large as the picture, which LoadPicture ensures by its size check.
void BlitMasked(QImage& dst, int dx, int dy, const QImage& picture, const QImage& mask) {
  for (int row = 0; row < picture.height(); ++row) {
    const int ty = dy + row;
    if (ty < 0 || ty >= dst.height()) continue;
    auto* to = reinterpret_cast<QRgb*>(dst.scanLine(ty));
    const auto* pic = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
    const auto* msk = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
    for (int col = 0; col < picture.width(); ++col) {
      const int tx = dx + col;
      if (tx < 0 || tx >= dst.width()) continue;
      // White in the mask keeps the pixel below and black clears it, then the picture is added
      // with OR. The picture has to be black where the mask is white, or the two colours would
      // mix.
      to[tx] = 0xff000000u | ((to[tx] & msk[col]) | pic[col]);
    }
  }
}

// Stretches the source rectangle [sx, sx + sw) x [sy, sy + sh) onto [dx, dx + dw) x ...
void StretchBlit(QImage& dst, int dx, int dy, int dw, int dh, const QImage& src, int sx, int sy,
                 int sw, int sh) {
  // Nothing is clipped here, so both rectangles must fit. Integer division picks the nearest
  // source pixel at or before: stretching 8 columns to 9 takes 0, 0, 1, 2, 3, 4, 5, 6, 7.
  for (int row = 0; row < dh; ++row) {
    auto* to = reinterpret_cast<QRgb*>(dst.scanLine(dy + row)) + dx;
    const auto* from = reinterpret_cast<const QRgb*>(src.constScanLine(sy + row * sh / dh)) + sx;
    for (int col = 0; col < dw; ++col) to[col] = from[col * sw / dw];
  }
}

void Fill(QImage& img, QRgb colour) { img.fill(colour); }

void DrawGrid(QImage& img, QRgb colour) {
  // Lines run between cells, with none at the outer edge. A well 10 cells wide is 159 pixels, 159
  // / 16 = 9, so the vertical lines stand at x = 15, 31 and so on up to 143.
  for (int k = 1; k <= img.width() / CellPitch; ++k) {
    const int x = CellPitch * k - 1;
    for (int y = 0; y < img.height(); ++y) reinterpret_cast<QRgb*>(img.scanLine(y))[x] = colour;
  }
  for (int k = 1; k <= img.height() / CellPitch; ++k) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(CellPitch * k - 1));
    std::fill(line, line + img.width(), colour);
  }
}

QImage LoadPicture(const QString& name, QSize size) {
  QImage img(QStringLiteral(":/bitmaps/%1.bmp").arg(name));
  // A missing resource gives a null image of size 0 by 0, so this one test catches it along with a
  // wrong size.
  if (img.size() != size) return {};
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

bool CellPictures::Load() {
  const QSize cell(CellSize, CellSize);
  bool ok = true;
  auto load = [&ok](QImage& into, const QString& name, QSize size) {
    into = LoadPicture(name, size);
    // Loading goes on after a failure, and the result stays false from then on.
    ok = ok && !into.isNull();
  };
  // Colours count from 1, as cell codes do, so cells[0] stays null and must not be drawn.
  for (int c = 1; c <= ColourCount; ++c) load(cells[c], QStringLiteral("BM%1").arg(c), cell);
  load(bomb, QStringLiteral("BOMB"), cell);
  load(bombMask, QStringLiteral("BOMB0"), cell);
  load(sphere, QStringLiteral("SPHERE"), cell);
  load(sphereMask, QStringLiteral("SPHERE0"), cell);
  load(stop, QStringLiteral("STOP"), QSize(67, 67));
  load(stopMask, QStringLiteral("STOP0"), QSize(67, 67));
  load(over, QStringLiteral("OVER"), QSize(122, 58));
  load(overMask, QStringLiteral("OVER0"), QSize(122, 58));
  return ok;
}

SchemeColours SchemeOf(int scheme) {
  if (scheme == 1) return {qRgb(196, 196, 196), qRgb(255, 255, 255)};
  return {qRgb(64, 64, 64), qRgb(0, 0, 0)};
}

QSize WellPictureSize(const Well& well) {
  // The last cell has no grid line after it, hence the minus one: 10 by 20 cells make 159 by 319
  // pixels.
  return {CellPitch * well.Width() - 1, CellPitch * well.Height() - 1};
}

QImage StretchBackground(const QImage& picture, QSize size) {
  QImage out(size, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (picture.isNull()) return out;
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(QPoint(0, 0), size), picture);
  return out;
}

void WellRenderer::RenderWell(const GameState& s, const WellLook& look, const QImage& background,
                              QImage& out) const {
  const Well& w = s.well;
  const QSize size = WellPictureSize(w);
  if (out.size() != size || out.format() != QImage::Format_RGB32)
    out = QImage(size, QImage::Format_RGB32);
  const SchemeColours colours = SchemeOf(look.scheme);

  // A background of another size, an empty one included, falls back to the scheme's colour, since
  // Blit would read outside it.
  if (look.background && background.size() == size) Blit(out, 0, 0, background, 0, 0, size.width(), size.height());
  else Fill(out, colours.background);
  if (look.grid) DrawGrid(out, colours.grid);

  // Cells count from 1 across and from FirstRow down, so cell (3, FirstRow + 2) starts at pixel
  // 32, 32.
  auto origin = [](int x, int y) { return QPoint(CellPitch * (x - 1), CellPitch * (y - FirstRow)); };
  auto visible = [&w](int x, int y) { return x >= 1 && x <= w.Width() && y >= FirstRow && y <= w.LastRow(); };

  // A bomb is drawn through a mask and would let the sphere show around it, so the sphere is left
  // out under one. Plain cells are opaque and simply cover it.
  if (look.difficulty && s.running && visible(s.sphereX, s.sphereY) &&
      !(s.IsBomb() && s.figure.Covers(s.sphereX, s.sphereY))) {
    const QPoint at = origin(s.sphereX, s.sphereY);
    BlitMasked(out, at.x(), at.y(), pictures_.sphere, pictures_.sphereMask);
  }

  // Keeps the index inside the loaded pictures; a colour of 0 would otherwise pick the null
  // cells[0].
  const int colour = std::clamp(s.figureColour, 1, ColourCount);
  for (int i = 0; i < CellsPerFigure; ++i) {
    if (!s.figure.InUse(i)) continue;
    const int x = s.figure.x[i], y = s.figure.y[i];
    // The range is tested first, so the well is not asked about a cell outside it. Parts of a
    // figure still above FirstRow are skipped.
    if (!visible(x, y) || !w.Empty(x, y)) continue;
    const QPoint at = origin(x, y);
    if (s.IsBomb()) BlitMasked(out, at.x(), at.y(), pictures_.bomb, pictures_.bombMask);
    else Blit(out, at.x(), at.y(), pictures_.cells[colour], 0, 0, CellSize, CellSize);
  }

  for (int x = 1; x <= w.Width(); ++x) {
    for (int y = FirstRow; y <= w.LastRow(); ++y) {
      // The code holds both colour and stage of vanishing. With 15 colours, colour 4 is 4 when
      // whole, 19 in the first stage and 34 in the second; above 45 nothing is drawn.
      const int code = w.Cell(x, y);
      if (code == 0) continue;
      const QPoint at = origin(x, y);
      if (code <= ColourCount) {
        Blit(out, at.x(), at.y(), pictures_.cells[code], 0, 0, CellSize, CellSize);
      } else if (code <= 2 * ColourCount) {
        // First stage: the picture's centre, a little reduced.
        StretchBlit(out, at.x() + 3, at.y() + 3, 9, 9, pictures_.cells[code - ColourCount], 3, 3, 8, 8);
      } else if (code <= 3 * ColourCount) {
        // Just the middle 3 by 3 pixels are left, with 6 on each side: 6 + 3 + 6 = 15.
        Blit(out, at.x() + 6, at.y() + 6, pictures_.cells[code - 2 * ColourCount], 6, 6, 3, 3);
      }
    }
  }

  if (s.gameOver) {
    // In a picture narrower than the sign the offset is negative and BlitMasked cuts off both
    // ends.
    BlitMasked(out, (size.width() - pictures_.over.width()) / 2,
               (size.height() - pictures_.over.height()) / 2, pictures_.over, pictures_.overMask);
  }
}

void WellRenderer::RenderNext(const GameState& s, const WellLook& look, const QImage& background,
                              QImage& out) const {
  if (out.size() != QSize(PreviewSize, PreviewSize) || out.format() != QImage::Format_RGB32)
    out = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
  const SchemeColours colours = SchemeOf(look.scheme);
  // Picks the part of the background around the well's middle, one row down. A well 10 wide gives
  // 16 * (5 - 3) = 32, so the preview's 7 columns show the well's columns 3 to 9.
  const int sx = CellPitch * (s.well.Width() / 2 - 3), sy = CellPitch;
  if (look.copyBackgroundToPreview && look.background && !background.isNull() &&
      sx + PreviewSize <= background.width() && sy + PreviewSize <= background.height()) {
    Blit(out, 0, 0, background, sx, sy, PreviewSize, PreviewSize);
  } else {
    Fill(out, colours.background);
  }
  if (look.grid) DrawGrid(out, colours.grid);
  // Background and grid are already drawn, so leaving here shows an empty preview and wipes the
  // earlier figure.
  if (!s.running || !look.showNext) return;
  Figure next;
  SpawnCells(s.nextKind, next);
  const bool bomb = s.bombs >= 2;
  const int colour = std::clamp(s.nextColour, 1, ColourCount);
  for (int i = 0; i < CellsPerFigure; ++i) {
    if (!next.InUse(i)) continue;
    // Spawn column 3 becomes the preview's left column, matching the shift used for the background
    // with a well 10 or 11 wide.
    const int px = CellPitch * (next.x[i] - 3), py = CellPitch * next.y[i];
    if (bomb) BlitMasked(out, px, py, pictures_.bomb, pictures_.bombMask);
    else Blit(out, px, py, pictures_.cells[colour], 0, 0, CellSize, CellSize);
  }
}

void WellRenderer::DrawPauseSign(QImage& shown) const {
  // The mask code treats each pixel as 32 bits, so any other format is converted first. The sign
  // is drawn into the caller's image itself and lasts until that image is rendered again.
  if (shown.format() != QImage::Format_RGB32) shown = shown.convertToFormat(QImage::Format_RGB32);
  BlitMasked(shown, (shown.width() - pictures_.stop.width()) / 2,
             (shown.height() - pictures_.stop.height()) / 2, pictures_.stop, pictures_.stopMask);
}

}  // namespace plitkon
