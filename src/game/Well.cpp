/*
 * Holds the start cells of the figure kinds and the operations on the grid and the figure that are
 * not inline. A new figure is made by SpawnCells, for a well of width 10, and then moved by
 * CentreFigure if the well is wider. Both rely on a row of 0 marking a spare slot.
 */
#include "game/Well.h"

#include <algorithm>

namespace plitkon {

namespace {

// Each pair is column, then row. Only the first cells pairs are used.
struct SpawnEntry {
  std::int8_t cells;
  std::int8_t xy[CellsPerFigure][2];
};

// Start cells of each kind in a well of width 10; every kind's lowest cell is in row 5,
// the last hidden row, so the first fall step brings the figure's bottom into view.
constexpr SpawnEntry kSpawnTable[KindCount] = {
    {4, {{5, 4}, {6, 4}, {5, 5}, {6, 5}}},
    {4, {{5, 4}, {4, 5}, {5, 5}, {6, 5}}},
    {4, {{5, 2}, {5, 3}, {5, 4}, {5, 5}}},
    {4, {{5, 3}, {6, 3}, {5, 4}, {5, 5}}},
    {4, {{5, 3}, {6, 3}, {6, 4}, {6, 5}}},
    {4, {{4, 4}, {5, 4}, {5, 5}, {6, 5}}},
    {4, {{5, 4}, {6, 4}, {5, 5}, {4, 5}}},
    {1, {{5, 5}}},
    {2, {{5, 4}, {5, 5}}},
    {3, {{5, 3}, {5, 4}, {5, 5}}},
    {3, {{5, 4}, {5, 5}, {6, 5}}},
    {5, {{5, 3}, {4, 4}, {5, 4}, {6, 4}, {5, 5}}},
    {5, {{5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}},
    {5, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {6, 2}}},
    {5, {{6, 2}, {6, 3}, {6, 4}, {6, 5}, {5, 2}}},
    {5, {{5, 3}, {6, 3}, {5, 4}, {5, 5}, {4, 5}}},
    {5, {{4, 3}, {5, 3}, {5, 4}, {5, 5}, {6, 5}}},
    {5, {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 4}}},
    {5, {{5, 4}, {6, 4}, {5, 5}, {4, 5}, {4, 4}}},
    {5, {{4, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}}},
    {5, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {6, 3}}},
    {5, {{6, 2}, {6, 3}, {6, 4}, {6, 5}, {5, 3}}},
    {5, {{4, 3}, {4, 4}, {4, 5}, {5, 5}, {6, 5}}},
    {5, {{5, 3}, {6, 3}, {5, 4}, {5, 5}, {4, 4}}},
    {5, {{4, 3}, {5, 3}, {5, 4}, {5, 5}, {6, 4}}},
};

}  // namespace

// Clamping keeps each index inside the fixed cell array, which is sized for the largest well: a
// width of 25 becomes 20.
Well::Well(int width, int height)
    : width_(std::clamp(width, MinWidth, MaxWidth)),
      height_(std::clamp(height, MinHeight, MaxHeight)) {}

void Well::SetCell(int x, int y, std::uint8_t code) {
  if (Inside(x, y)) cells_[Index(x, y)] = code;
}

bool Figure::Covers(int cx, int cy) const {
  // The slot must be in use, since a spare one still holds an old column.
  for (int i = 0; i < CellsPerFigure; ++i)
    if (InUse(i) && x[i] == cx && y[i] == cy) return true;
  return false;
}

bool Figure::AnyInUse() const {
  return std::any_of(y.begin(), y.end(), [](std::int8_t row) { return row > 0; });
}

void SpawnCells(int kind, Figure& figure) {
  // Clearing first frees slots left from a larger figure and makes an unknown kind yield an empty
  // figure.
  figure.y.fill(0);
  if (kind < 1 || kind > KindCount) return;
  const SpawnEntry& entry = kSpawnTable[kind - 1];
  for (int i = 0; i < entry.cells; ++i) {
    figure.x[i] = entry.xy[i][0];
    figure.y[i] = entry.xy[i][1];
  }
}

void CentreFigure(Figure& figure, int wellWidth) {
  if (wellWidth <= 10) return;
  // Whole-number division: width 20 moves column 5 to 10, width 12 moves it to 6, and width 11
  // moves nothing.
  const int offset = wellWidth / 2 - 5;
  for (int i = 0; i < CellsPerFigure; ++i)
    if (figure.InUse(i)) figure.x[i] = static_cast<std::int8_t>(figure.x[i] + offset);
}

}  // namespace plitkon
