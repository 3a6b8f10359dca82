// The well picture checked pixel by pixel at places whose colour the drawing rules fix.

#include <gtest/gtest.h>

#include "doubles/GameDoubles.h"
#include "game_window/WellRenderer.h"

namespace plitkon {
namespace {

using testing::GameRig;

// Renders wells and previews from a real game state and compares single pixels, or whole small
// squares, with colours worked out from the scheme, the background or the loaded pictures. Each
// test sets up a rig, changes its cells or state, draws into a QImage and reads it back with the
// alpha bits masked off. Expected values come from the same loaded pictures the renderer is given,
// so these tests check placement, masking and stretching, not the artwork. Cells are 15 pixels
// wide on a 16-pixel pitch.
class Renderer : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test reads pixels from pictures
  // that did not load.
  void SetUp() override { ASSERT_TRUE(pictures.Load()); }
  QImage Well(GameRig& rig, const WellLook& look, const QImage& background = {}) {
    QImage out;
    WellRenderer(pictures).RenderWell(rig.game.State(), look, background, out);
    return out;
  }
  // The mask drops alpha, which may differ between image formats even when the visible colour is
  // the same.
  static QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xffffffu; }
  static QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b) & 0xffffffu; }
  CellPictures pictures;
};

TEST_F(Renderer, TheGridRunsBetweenCellsButNeverAroundTheWell) {
  GameRig rig(10, 20);
  for (int scheme : {1, 2}) {
    const QImage img = Well(rig, {.scheme = scheme, .grid = true});
    const QRgb grid = SchemeOf(scheme).grid & 0xffffffu, back = SchemeOf(scheme).background & 0xffffffu;
    // Ten columns give 10 * 16 - 1 = 159 and twenty rows 20 * 16 - 1 = 319: the last cell has no
    // gap after it.
    EXPECT_EQ(img.size(), QSize(159, 319));
    EXPECT_EQ(At(img, 15, 100), grid);
    EXPECT_EQ(At(img, 143, 0), grid) << "the last of W - 1 vertical lines";
    EXPECT_EQ(At(img, 40, 303), grid) << "the last of H - 1 horizontal lines";
    EXPECT_EQ(At(img, 158, 100), back) << "no frame on the right";
    EXPECT_EQ(At(img, 40, 318), back) << "nor at the bottom";
    EXPECT_EQ(At(img, 0, 0), back);
  }
  const QImage plain = Well(rig, {.scheme = 2, .grid = false});
  EXPECT_EQ(At(plain, 15, 100), Rgb(0, 0, 0)) << "dark scheme without grid: black only";
}

TEST_F(Renderer, CellsAndTheirVanishingStagesUseTheirColoursPicture) {
  GameRig rig(10, 20);
  const int last = rig.W().LastRow();
  rig.W().SetCell(1, last, 7);
  // Adding 15 moves a cell one vanishing stage on and keeps its colour, so 7, 22 and 37 all draw
  // from picture 7.
  rig.W().SetCell(2, last, 7 + 15);
  rig.W().SetCell(3, last, 7 + 30);
  const QImage img = Well(rig, {.scheme = 1, .grid = false});
  const QImage& bm7 = pictures.cells[7];
  const int top = 16 * (last - FirstRow);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) ASSERT_EQ(At(img, x, top + y), bm7.pixel(x, y) & 0xffffffu);
  // The first stage stretches the picture's 8 x 8 centre from (3, 3) over a 9 x 9 square.
  EXPECT_EQ(At(img, 16 + 3, top + 3), bm7.pixel(3, 3) & 0xffffffu);
  // Eight source pixels, 3 to 10, cover nine targets, 3 to 11, so the last target shows source
  // pixel 10.
  EXPECT_EQ(At(img, 16 + 11, top + 11), bm7.pixel(10, 10) & 0xffffffu);
  EXPECT_EQ(At(img, 16 + 1, top + 1), Rgb(255, 255, 255)) << "the stage's rim is background";
  EXPECT_EQ(At(img, 32 + 7, top + 7), bm7.pixel(7, 7) & 0xffffffu) << "the centre dot";
  EXPECT_EQ(At(img, 32 + 5, top + 7), Rgb(255, 255, 255));
}

TEST_F(Renderer, TheSphereAndTheEndSignAreDrawnThroughTheirMasks) {
  GameRig rig(10, 20, true, false);
  rig.game.NewGame();
  // Takes the falling figure away from the bottom row, where every pixel is compared with the
  // sphere or the background.
  rig.S().figure.y.fill(0);
  const QImage back = [&] {
    QImage b(WellPictureSize(rig.W()), QImage::Format_RGB32);
    b.fill(qRgb(10, 200, 30));
    return b;
  }();
  const QImage img = Well(rig, {.scheme = 2, .grid = false, .background = true}, back);
  const int sx = 16 * 5, sy = 16 * (rig.W().LastRow() - FirstRow);
  bool sawShape = false;
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 15; ++x) {
      // Black in the mask means the picture shows; any other colour lets the background through.
      const bool opaque = (pictures.sphereMask.pixel(x, y) & 0xffffffu) == 0;
      const QRgb expected = opaque ? pictures.sphere.pixel(x, y) & 0xffffffu : Rgb(10, 200, 30);
      ASSERT_EQ(At(img, sx + x, sy + y), expected) << x << "," << y;
      sawShape = sawShape || opaque;
    }
  }
  // Without this, a mask with no black at all would pass the loop above on background alone.
  EXPECT_TRUE(sawShape);

  rig.game.EndGame();
  const QImage ended = Well(rig, {.scheme = 2, .grid = false, .background = true}, back);
  // Centred with halves rounded down: 37 / 2 = 18 and 261 / 2 = 130. The sign ends at row 187,
  // well above the sphere's row.
  const int ox = (159 - 122) / 2, oy = (319 - 58) / 2;
  int shape = 0;
  for (int y = 0; y < 58; ++y) {
    for (int x = 0; x < 122; ++x) {
      const bool opaque = (pictures.overMask.pixel(x, y) & 0xffffffu) == 0;
      const QRgb expected = opaque ? pictures.over.pixel(x, y) & 0xffffffu : Rgb(10, 200, 30);
      ASSERT_EQ(At(ended, ox + x, oy + y), expected) << x << "," << y;
      shape += opaque;
    }
  }
  EXPECT_GT(shape, 500);
  EXPECT_EQ(At(ended, 16 * 5 + 7, sy + 7), Rgb(10, 200, 30)) << "no sphere after the end";
}

TEST_F(Renderer, ThePreviewCopiesTheBackgroundFrom16PixelsDownAboveTheMiddleColumns) {
  GameRig rig(20, 20);
  rig.game.NewGame();
  QImage back(WellPictureSize(rig.W()), QImage::Format_RGB32);
  // The colour encodes the position. The copied area, x 112 to 222 and y 16 to 126, stays below
  // 256, so no two of its pixels match and a shifted copy shows.
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) back.setPixel(x, y, qRgb(x % 256, y % 256, 99));
  QImage preview;
  WellLook look{.scheme = 2, .grid = false, .background = true, .copyBackgroundToPreview = true,
                .showNext = false};
  WellRenderer(pictures).RenderNext(rig.game.State(), look, back, preview);
  EXPECT_EQ(preview.size(), QSize(111, 111));
  EXPECT_EQ(At(preview, 0, 0), At(back, 16 * (20 / 2 - 3), 16));
  EXPECT_EQ(At(preview, 110, 110), At(back, 16 * 7 + 110, 16 + 110));

  // The same preview image is drawn again, so the copied background must be gone: its corner is
  // expected black below.
  look.copyBackgroundToPreview = false;
  look.showNext = true;
  look.grid = true;
  rig.S().nextKind = 8;  // one cell at (5, 5): preview cell (32, 80)
  rig.S().nextColour = 3;
  WellRenderer(pictures).RenderNext(rig.game.State(), look, back, preview);
  EXPECT_EQ(At(preview, 32 + 7, 80 + 7), pictures.cells[3].pixel(7, 7) & 0xffffffu);
  // 95 = 5 * 16 + 15, the gap after the sixth preview column.
  EXPECT_EQ(At(preview, 95, 10), SchemeOf(2).grid & 0xffffffu);
  EXPECT_EQ(At(preview, 0, 0), Rgb(0, 0, 0));
}

}  // namespace
}  // namespace plitkon
