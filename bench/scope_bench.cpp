// The oscilloscope's renderer: one frame of every style on a loud and on a silent sample
// picture, and its steps alone: traces, zoom, filter, fade and the copy into the picture. The
// picture keeps its previous frames as it does in the window, so the figures are those of a
// running animation.
#include "music_ui/ScopeRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using plitkon::ScopeRenderer;
using plitkon::ScopeStyle;

ScopeStyle StyleArg(const benchmark::State& state) {
  return plitkon::ScopeStyleAt(static_cast<int>(state.range(0)));
}

ScopeRenderer::Samples Picture(bool loud) {
  ScopeRenderer::Samples data;
  for (int i = 0; i < ScopeRenderer::kColumns; ++i) {
    // Two tones of about full scale, as a loud track gives.
    const double a = loud ? 120 * std::sin(i / 9.0) : 0;
    const double b = loud ? 110 * std::sin(i / 13.0 + 1) : 0;
    data[4 * i] = static_cast<std::uint8_t>(128 + std::abs(a));
    data[4 * i + 1] = static_cast<std::uint8_t>(128 - std::abs(a));
    data[4 * i + 2] = static_cast<std::uint8_t>(128 + std::abs(b));
    data[4 * i + 3] = static_cast<std::uint8_t>(128 - std::abs(b));
  }
  return data;
}

// Thirty frames first, so that the picture holds what a running animation leaves in it.
void Animate(ScopeRenderer& renderer, ScopeStyle style, const ScopeRenderer::Samples& data) {
  for (int frame = 0; frame < 30; ++frame) renderer.DrawFrame(style, data);
}

void Frame(benchmark::State& state) {
  const ScopeStyle style = StyleArg(state);
  const bool loud = state.range(1) != 0;
  ScopeRenderer renderer(plitkon::DefaultScopeRandom());
  const ScopeRenderer::Samples data = Picture(loud);
  Animate(renderer, style, data);
  for (auto _ : state) {
    renderer.DrawFrame(style, data);
    benchmark::DoNotOptimize(renderer.Image().constBits());
  }
  state.SetLabel(loud ? "loud" : "silent");
}
BENCHMARK(Frame)->ArgsProduct({benchmark::CreateDenseRange(0, 15, 1), {1, 0}})
    ->Unit(benchmark::kMicrosecond);

void FilterOnly(benchmark::State& state) {
  const ScopeStyle style = StyleArg(state);
  ScopeRenderer renderer(plitkon::DefaultScopeRandom());
  Animate(renderer, style, Picture(true));
  for (auto _ : state) {
    renderer.Filter(style);
    benchmark::DoNotOptimize(renderer.Buffer());
  }
}
BENCHMARK(FilterOnly)->DenseRange(2, 15, 1)->Unit(benchmark::kMicrosecond);

// The drawing step alone (both channels' traces into the pixel buffer), where the lines cost.
void TraceOnly(benchmark::State& state) {
  const ScopeStyle style = StyleArg(state);
  const bool loud = state.range(1) != 0;
  ScopeRenderer renderer(plitkon::DefaultScopeRandom());
  const ScopeRenderer::Samples data = Picture(loud);
  Animate(renderer, style, data);
  for (auto _ : state) {
    for (int c = 0; c < 2; ++c) renderer.DrawTrace(style, c, data);
    benchmark::DoNotOptimize(renderer.Buffer());
  }
  state.SetLabel(loud ? "loud" : "silent");
}
BENCHMARK(TraceOnly)->ArgsProduct({benchmark::CreateDenseRange(2, 15, 1), {1, 0}})
    ->Unit(benchmark::kMicrosecond);

void ZoomOnly(benchmark::State& state) {
  ScopeRenderer renderer(plitkon::DefaultScopeRandom());
  Animate(renderer, ScopeStyle::RadialFlame2, Picture(true));
  for (auto _ : state) {
    renderer.Zoom();
    benchmark::DoNotOptimize(renderer.Buffer());
  }
}
BENCHMARK(ZoomOnly)->Unit(benchmark::kMicrosecond);

void FadeOnly(benchmark::State& state) {
  ScopeRenderer renderer(plitkon::DefaultScopeRandom());
  for (auto _ : state) {
    renderer.Fade(StyleArg(state));
    benchmark::DoNotOptimize(renderer.Buffer());
  }
}
BENCHMARK(FadeOnly)->Arg(2)->Arg(6)->Unit(benchmark::kMicrosecond);

void BufferToImage(benchmark::State& state) {
  ScopeRenderer renderer(plitkon::DefaultScopeRandom());
  for (auto _ : state) {
    renderer.BufferToImage();
    benchmark::DoNotOptimize(renderer.Image().constBits());
  }
}
BENCHMARK(BufferToImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
