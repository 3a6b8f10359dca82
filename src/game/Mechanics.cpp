// Moving the falling figure: fall steps, shifts, turns, the drop, locking, the next figure,
// and full rows with their score and level.

#include <algorithm>
#include <array>
#include <cmath>

#include "game/Game.h"

namespace plitkon {

// Moves the figure down one row and tells the caller whether to go on stepping. An ordinary figure
// moves only if each cell has room below; blocked with a cell still in the hidden rows, it ends
// the game. A bomb is stopped by neither settled cells nor the floor: it steps on until all its
// cells are below the last row, and a step that overlaps a settled cell calls ExplodeBomb.
bool Game::FallStep() {
  if (s_.landed) return false;
  Figure& f = s_.figure;
  Well& w = s_.well;
  bool moved = false;
  if (!s_.IsBomb()) {
    bool canMove = true;
    bool aboveWell = false;
    for (int i = 0; i < CellsPerFigure; ++i) {
      if (!f.InUse(i)) continue;
      // The floor needs its own test, because cells outside the well read as empty.
      if (f.y[i] >= w.LastRow() || !w.Empty(f.x[i], f.y[i] + 1)) canMove = false;
      if (f.y[i] < FirstRow) aboveWell = true;
    }
    if (canMove) {
      for (int i = 0; i < CellsPerFigure; ++i)
        if (f.InUse(i)) ++f.y[i];
      moved = true;
    } else if (aboveWell) {
      EndGame();
    }
  } else {
    bool anyInside = false;
    for (int i = 0; i < CellsPerFigure; ++i)
      if (f.InUse(i) && f.y[i] <= w.LastRow()) anyInside = true;
    if (anyInside) {
      for (int i = 0; i < CellsPerFigure; ++i)
        if (f.InUse(i)) ++f.y[i];
      moved = true;
      for (int i = 0; i < CellsPerFigure; ++i) {
        if (f.InUse(i) && !w.Empty(f.x[i], f.y[i])) {
          ExplodeBomb();
          break;
        }
      }
    }
  }
  s_.landed = !moved;
  // With difficulty on, SphereCheck's answer replaces moved, so DropFigure goes on only while that
  // answer is true.
  if (moved && options_.difficulty) return SphereCheck();
  return moved;
}

void Game::ShiftFigure(int direction) {
  if (s_.landed) return;
  Figure& f = s_.figure;
  const Well& w = s_.well;
  // Every cell is tested before the first one moves, so a refused shift leaves the figure whole. A
  // bomb is held only by the side walls and may slide onto settled cells.
  for (int i = 0; i < CellsPerFigure; ++i) {
    if (!f.InUse(i)) continue;
    const int x = f.x[i] + direction;
    if (x < 1 || x > w.Width()) return;
    if (!s_.IsBomb() && !w.Empty(x, f.y[i])) return;
  }
  for (int i = 0; i < CellsPerFigure; ++i)
    if (f.InUse(i)) f.x[i] = static_cast<std::int8_t>(f.x[i] + direction);
  if (s_.IsBomb()) {
    // One overlapping cell is enough; the break keeps it to a single explosion per shift.
    for (int i = 0; i < CellsPerFigure; ++i) {
      if (f.InUse(i) && !w.Empty(f.x[i], f.y[i])) {
        ExplodeBomb();
        break;
      }
    }
  }
  view_.DrawWell();
  if (options_.difficulty) SphereCheck();
}

// Builds the turned figure in a copy and takes it over only if it fits; a bomb turns regardless of
// settled cells. The leftmost column and the lowest row stay where they were, unless the side
// walls push the figure back.
void Game::RotateFigure() {
  if (s_.landed) return;
  const Figure& f = s_.figure;
  const Well& w = s_.well;
  if (!f.AnyInUse()) return;

  int minX = MaxWidth + 1, maxY = 0;
  for (int i = 0; i < CellsPerFigure; ++i) {
    if (!f.InUse(i)) continue;
    minX = std::min<int>(minX, f.x[i]);
    maxY = std::max<int>(maxY, f.y[i]);
  }
  // A quarter turn anticlockwise inside a 5 x 5 box whose bottom-left corner is the
  // figure's; the box is read back row by row, so the slot order follows the new shape.
  std::array<std::array<bool, 5>, 5> box{};  // [row][column]
  for (int i = 0; i < CellsPerFigure; ++i) {
    if (!f.InUse(i)) continue;
    const int c = f.x[i] - minX, r = f.y[i] - maxY + 4;
    // An upright bar at column 5, rows 2 to 5, has c = 0 and r = 1 to 4. It fills box row 4,
    // columns 1 to 4, and ends up in columns 5 to 8 of row 5.
    box[4 - c][r] = true;  // (c, r) turns to (r, 4 - c)
  }
  Figure turned = f;
  // Zeroing the rows makes all slots spare, so only those filled below count as in use.
  turned.y.fill(0);
  int slot = 0, newMinX = 5;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (!box[r][c]) continue;
      turned.x[slot] = static_cast<std::int8_t>(c);
      // Figures start with their lowest cell in row 5 and never rise, so maxY is at least 5 and
      // the row here at least 1. A row of 0 would turn the cell into a spare slot.
      turned.y[slot] = static_cast<std::int8_t>(r + maxY - 4);
      newMinX = std::min(newMinX, c);
      ++slot;
    }
  }
  int left = MaxWidth, right = 0;
  for (int i = 0; i < slot; ++i) {
    turned.x[i] = static_cast<std::int8_t>(turned.x[i] - newMinX + minX);
    left = std::min<int>(left, turned.x[i]);
    right = std::max<int>(right, turned.x[i]);
  }
  // The only kick: back inside the side walls. Nothing moves up or down.
  int kick = 0;
  // In a well of width 10, a turned bar reaching column 12 gets a kick of -2.
  if (left < 1) kick = 1 - left;
  else if (right > w.Width()) kick = w.Width() - right;
  for (int i = 0; i < slot; ++i) turned.x[i] = static_cast<std::int8_t>(turned.x[i] + kick);

  bool accepted = s_.IsBomb();
  if (!accepted) {
    accepted = true;
    for (int i = 0; i < slot; ++i)
      if (turned.y[i] >= w.LastRow() || !w.Empty(turned.x[i], turned.y[i])) accepted = false;
  }
  if (accepted) s_.figure = turned;
  view_.DrawWell();
  if (options_.difficulty) SphereCheck();
}

void Game::DropFigure() {
  while (FallStep()) {
  }
  LockFigure();
  view_.DrawWell();
}

// Settles a fully visible figure, one point per cell, or uses up a bomb, and brings on the next
// figure. A figure with a cell still in the hidden rows is not written to the well. The row check
// runs in either case, and it is also what starts the falling timer again.
void Game::LockFigure() {
  Figure& f = s_.figure;
  bool allVisible = true;
  for (int i = 0; i < CellsPerFigure; ++i)
    if (f.InUse(i) && f.y[i] < FirstRow) allVisible = false;
  if (allVisible) {
    if (s_.IsBomb()) {
      --s_.bombs;
    } else {
      for (int i = 0; i < CellsPerFigure; ++i) {
        if (!f.InUse(i)) continue;
        s_.well.SetCell(f.x[i], f.y[i], static_cast<std::uint8_t>(s_.figureColour));
        ++s_.score;
      }
      Play(GameSound::Move, sounds_.falling && (!options_.difficulty || !s_.gameOver));
    }
    // Must come after the cells are written, since it overwrites figureColour.
    NextFigure();
    SpawnCurrent();
    view_.ShowScore(s_.score);
    // While landed is set, fall steps, shifts and turns return at once, so the new figure could
    // not move without this.
    s_.landed = false;
  }
  RemoveFullRows();
}

// Promotes the announced figure to the current one, draws a new one to announce and sets the
// falling interval back to the level's own. With difficulty on, each call that finds the sphere
// trapped costs a life.
void Game::NextFigure() {
  timers_.SetTimerInterval(GameTimer::Falling, LevelInterval(s_.level));
  s_.figureKind = s_.nextKind;
  s_.figureColour = s_.nextColour;
  s_.nextKind = random_.Uniform(1, s_.kindCount);
  s_.nextColour = random_.Uniform(1, ColourCount);
  if (options_.showNext) view_.DrawNext();
  if (s_.running && options_.difficulty) {
    if (s_.sphereTrapped) {
      Play(GameSound::Alarm, sounds_.alarm);
      --s_.life;
      AnimationPause(ShortPause);
    }
    view_.ShowLife(s_.life);
    if (s_.life <= 0) EndGame();
  }
}

void Game::RemoveFullRows() {
  // Kept in a named local so that it lives until the method returns, across all the pauses below.
  auto busy = Animation();
  // The pauses let window messages through, so a running timer could move things in the middle of
  // the animation.
  timers_.StopTimer(GameTimer::Falling);
  timers_.StopTimer(GameTimer::Sphere);
  Well& w = s_.well;
  bool anyRemoved = false;
  int k = 1;
  // Going from top to bottom needs no second look: when row 20 is removed, row 19 drops into it,
  // and that one was already dealt with.
  for (int y = FirstRow; y <= w.LastRow(); ++y) {
    bool full = true;
    for (int x = 1; x <= w.Width() && full; ++x) full = !w.Empty(x, y);
    if (!full) continue;

    // Each row shows three frames, two colour stages and a blank: 540 ms with the sound on, 180 ms
    // without.
    int frame = ShortPause;
    if (sounds_.vanish) {
      frame = LongPause;
      Play(GameSound::Vanish, true);
    }
    for (int stage = 0; stage < 2; ++stage) {
      // Colour 7 becomes 22, then 37; the highest code, 45, still fits a byte.
      for (int x = 1; x <= w.Width(); ++x)
        w.SetCell(x, y, static_cast<std::uint8_t>(w.Cell(x, y) + VanishStep));
      view_.DrawWell();
      AnimationPause(frame);
    }
    for (int x = 1; x <= w.Width(); ++x) w.SetCell(x, y, 0);
    view_.DrawWell();
    AnimationPause(frame);
    anyRemoved = true;

    bool anyMoved = false;
    // Upwards from the removed row, so each row is copied before it is overwritten. Row 1 has
    // nothing above it and is cleared separately.
    for (int r = y - 1; r >= 1; --r) {
      for (int x = 1; x <= w.Width(); ++x) {
        const std::uint8_t code = w.Cell(x, r);
        if (code != 0) anyMoved = true;
        w.SetCell(x, r + 1, code);
      }
    }
    for (int x = 1; x <= w.Width(); ++x) w.SetCell(x, 1, 0);

    // The sphere is not a cell of the well, so the copying above does not carry it along.
    if (s_.sphereY < y && w.Empty(s_.sphereX, s_.sphereY + 1)) ++s_.sphereY;
    view_.DrawWell();
    if (anyMoved) {
      AnimationPause(ShortPause);
      Play(GameSound::Move, sounds_.falling);
      AnimationPause(ShortPause);
    }

    // k grows with each row of the same pass: at width 10, three rows bring 20, 40 and 60 points,
    // apart from any level bonus.
    s_.score += 2 * w.Width() * k;
    ++k;
    ++s_.lines;
    view_.ShowLines(s_.lines);
    if (options_.bombs) {
      ++s_.bombs;
      if (s_.bombs > 1) view_.DrawNext();
    }
    // The tenth row raises the level and restarts the count. At the top level the count stays at 9
    // and no further bonus is given.
    if (s_.levelRows < 9) {
      ++s_.levelRows;
    } else if (s_.level < TopLevel) {
      s_.levelRows = 0;
      ++s_.level;
      // Ten per cent, rounded to the nearest with halves going to the even neighbour.
      s_.score += static_cast<int>(std::nearbyint(s_.score / 10.0));
      view_.ShowLevel(s_.level);
      view_.LevelRaised();
    }
    view_.ShowScore(s_.score);
  }
  // A game that has ended keeps its timers stopped.
  if (s_.running) {
    timers_.StartTimer(GameTimer::Falling);
    if (options_.difficulty) {
      timers_.StartTimer(GameTimer::Sphere);
      if (anyRemoved) EscapeTest();
    }
  }
}

}  // namespace plitkon
