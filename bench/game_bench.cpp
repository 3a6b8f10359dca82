// The game's rules in a busy well: what a falling tick, a drop and a full-row removal cost.

#include <benchmark/benchmark.h>

#include "doubles/GameDoubles.h"

namespace {

using plitkon::GameKey;
using plitkon::testing::GameRig;

// Each timing builds a rig and starts a game before calling a single rule; the tick timing keeps
// one game across iterations and restarts it inside the measured loop when it stops running.
void BM_FallingTick(benchmark::State& state) {
  GameRig rig(20, 40, true, true);
  rig.game.NewGame();
  for (auto _ : state) {
    rig.game.FallingTick();
    if (!rig.S().running) rig.game.NewGame();
  }
}
BENCHMARK(BM_FallingTick);

void BM_DropWithFourRows(benchmark::State& state) {
  for (auto _ : state) {
    // A drop changes the well, so a fresh one is built for each iteration with the clock stopped.
    state.PauseTiming();
    GameRig rig(20, 40, true, true);
    rig.game.NewGame();
    const int last = rig.W().LastRow();
    for (int r = 0; r < 4; ++r) rig.FillRow(last - r, {1});
    rig.Place(3);
    for (int i = 0; i < plitkon::CellsPerFigure; ++i) rig.S().figure.x[i] = 1;
    state.ResumeTiming();
    rig.game.KeyDown(GameKey::Space, false);
    benchmark::DoNotOptimize(rig.S().score);
  }
}
BENCHMARK(BM_DropWithFourRows);

void BM_EscapeTestInAFullWell(benchmark::State& state) {
  GameRig rig(20, 40, true, false);
  rig.game.NewGame();
  // The column passed moves with the row: y = 39 gives 20, y = 40 gives 1.
  for (int y = plitkon::FirstRow + 2; y <= rig.W().LastRow(); ++y) rig.FillRow(y, {1 + y % 20});
  // Same formula as the loop's last pass, so the column matches the bottom row's.
  rig.S().sphereX = 1 + rig.W().LastRow() % 20;
  for (auto _ : state) benchmark::DoNotOptimize(rig.game.EscapeTest());
}
BENCHMARK(BM_EscapeTestInAFullWell);

}  // namespace
