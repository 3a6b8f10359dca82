// Composing the well picture: a full 20 x 40 well over a background picture with the grid,
// the worst case of every falling tick.

#include <benchmark/benchmark.h>

#include "doubles/GameDoubles.h"
#include "game_window/WellRenderer.h"

namespace {

using namespace plitkon;

void BM_DrawFullWell(benchmark::State& state) {
  CellPictures pictures;
  if (!pictures.Load()) {
    state.SkipWithError("built-in pictures missing");
    return;
  }
  testing::GameRig rig(20, 40, true, true);
  rig.game.NewGame();
  for (int y = FirstRow; y <= rig.W().LastRow(); ++y)
    for (int x = 1; x <= 20; ++x) rig.W().SetCell(x, y, 1 + (x + y) % ColourCount);
  QImage gradient(64, 128, QImage::Format_RGB32);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 64; ++x) gradient.setPixel(x, y, qRgb(x * 4, 40, y * 2));
  const QImage background = StretchBackground(gradient, WellPictureSize(rig.W()));
  WellRenderer renderer(pictures);
  WellLook look;
  look.background = true;
  look.grid = true;
  QImage out;
  for (auto _ : state) {
    renderer.RenderWell(rig.game.State(), look, background, out);
    benchmark::DoNotOptimize(out.constBits());
  }
}
BENCHMARK(BM_DrawFullWell)->Unit(benchmark::kMicrosecond);

}  // namespace
