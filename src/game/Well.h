#pragma once
// The well: a grid of byte cells with hidden rows above the visible part, and the falling
// figure's five cell slots. Plain data and the spawn table; no timing, no drawing.

#include <array>
#include <cstdint>

namespace plitkon {

inline constexpr int CellsPerFigure = 5;
inline constexpr int ColourCount = 15;
inline constexpr int KindCount = 25;      // all figure kinds; the standard set is 1..7
inline constexpr int StandardKinds = 7;
inline constexpr int BaseInterval = 840;  // ms, falling interval before any level
inline constexpr int LevelStep = 60;      // ms less per level; also the fast-fall interval
inline constexpr int LongPause = 180;     // ms, animation frame with its sound on
inline constexpr int ShortPause = 60;     // ms, animation frame without sound, and small waits

inline constexpr int HiddenRows = 5;
inline constexpr int FirstRow = HiddenRows + 1;  // top visible row
inline constexpr int MinWidth = 10, MaxWidth = 20;
inline constexpr int MinHeight = 20, MaxHeight = 40;
inline constexpr int MaxRows = MaxHeight + HiddenRows;

// Cell codes: 0 empty, 1..15 a settled colour, +15 and +30 the two vanishing stages.
inline constexpr std::uint8_t VanishStep = 15;

// Requires: 10 <= width <= 20 and 20 <= height <= 40 (the constructor clamps).
class Well {
 public:
  Well(int width = MinWidth, int height = MinHeight);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int LastRow() const { return height_ + HiddenRows; }

  bool Inside(int x, int y) const { return x >= 1 && x <= width_ && y >= 1 && y <= LastRow(); }
  // Reads outside the well give 0, so every test can treat the outside as empty.
  std::uint8_t Cell(int x, int y) const { return Inside(x, y) ? cells_[Index(x, y)] : 0; }
  bool Empty(int x, int y) const { return Cell(x, y) == 0; }
  // Writes outside the well are dropped; the game never makes one (the tests check that).
  void SetCell(int x, int y, std::uint8_t code);
  void Clear() { cells_.fill(0); }

 private:
  static int Index(int x, int y) { return (x - 1) * MaxRows + (y - 1); }
  int width_;
  int height_;
  std::array<std::uint8_t, MaxWidth * MaxRows> cells_{};
};

// The falling figure: five slots; a slot is in use while its row is above 0. A spare
// slot's column is stale and means nothing.
struct Figure {
  std::array<std::int8_t, CellsPerFigure> x{};
  std::array<std::int8_t, CellsPerFigure> y{};

  bool InUse(int slot) const { return y[slot] > 0; }
  bool Covers(int cx, int cy) const;
  bool AnyInUse() const;
};

// The kind's start cells in a well of width 10; kinds outside 1..25 leave every slot spare.
// Spare slots keep their columns.
void SpawnCells(int kind, Figure& figure);

// Moves a freshly spawned figure to the middle of a wider well.
void CentreFigure(Figure& figure, int wellWidth);

}  // namespace plitkon
