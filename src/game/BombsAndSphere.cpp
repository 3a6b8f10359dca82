// Bombs that blast what they meet, and the sphere that roams the well in difficulty mode.

#include <algorithm>

#include "game/Game.h"

namespace plitkon {

// Destroys the filled cells the bomb overlaps, at two points each. The busy guard lives until the
// function returns, so commands arriving during the pauses are refused or put off.
void Game::ExplodeBomb() {
  auto busy = Animation();
  s_.keysEnabled = false;
  s_.landed = true;
  timers_.StopTimer(GameTimer::Falling);
  timers_.StopTimer(GameTimer::Sphere);
  int frame = ShortPause;
  if (sounds_.thunder) {
    frame = LongPause;
    Play(GameSound::Thunder, true);
  }
  Figure& f = s_.figure;
  Well& w = s_.well;
  // The cells the bomb met are fixed before the frames: those are the ones it destroys.
  bool hit[CellsPerFigure] = {};
  for (int i = 0; i < CellsPerFigure; ++i) hit[i] = f.InUse(i) && !w.Empty(f.x[i], f.y[i]);
  for (int stage = 0; stage < 2; ++stage) {
    for (int i = 0; i < CellsPerFigure; ++i)
      if (hit[i])
        w.SetCell(f.x[i], f.y[i], static_cast<std::uint8_t>(w.Cell(f.x[i], f.y[i]) + VanishStep));
    view_.DrawWell();
    AnimationPause(frame);
  }
  for (int i = 0; i < CellsPerFigure; ++i) {
    if (!hit[i]) continue;
    w.SetCell(f.x[i], f.y[i], 0);
    f.y[i] = 0;
    s_.score -= 2;
  }
  if (f.AnyInUse()) s_.landed = false;
  view_.ShowScore(s_.score);
  view_.DrawWell();
  AnimationPause(frame);
  // The guard is still held here, so a put-off Deactivated runs after these starts and can stop
  // the timers again.
  timers_.StartTimer(GameTimer::Falling);
  if (options_.difficulty) timers_.StartTimer(GameTimer::Sphere);
  else timers_.StopTimer(GameTimer::Sphere);
  s_.keysEnabled = true;
}

bool Game::SphereCheck() {
  if (s_.figure.Covers(s_.sphereX, s_.sphereY)) {
    EndGame();
    return false;
  }
  EscapeTest();
  return true;
}

// Walks a trial copy of the sphere's position: up when it can, otherwise sideways, turning at
// obstacles, never down. The falling figure is not considered. Reaching FirstRow refills the life.
bool Game::EscapeTest() {
  const Well& w = s_.well;
  int x = s_.sphereX, y = s_.sphereY, dir = 1, stuck = 0;
  while (y > FirstRow) {
    const int before = y;
    if (w.Empty(x, y - 1)) {
      --y;
    } else if (x + dir >= 1 && x + dir <= w.Width() && w.Empty(x + dir, y)) {
      x += dir;
    } else {
      dir = -dir;
    }
    stuck = (y == before) ? stuck + 1 : 0;
    // Two widths of steps without a rise cover the row in both directions: a well 10 wide gives up
    // after 20.
    if (stuck >= 2 * w.Width()) break;
  }
  s_.sphereTrapped = y > FirstRow;
  if (!s_.sphereTrapped) {
    s_.life = FullLife;
    view_.ShowLife(s_.life);
  }
  return !s_.sphereTrapped;
}

void Game::SphereMove() {
  if (!SphereCheck()) return;
  const Well& w = s_.well;
  const int below = s_.sphereY + 1;
  if (s_.sphereY < w.LastRow() && w.Empty(s_.sphereX, below) &&
      !s_.figure.Covers(s_.sphereX, below)) {
    // A count above zero means the sphere has just bounced and may have climbed, so it steps
    // sideways over the obstacle rather than dropping back.
    if (s_.sphereBounces > 0) SphereSideStep();
    else s_.sphereY = below;
  } else {
    SphereSideStep();
  }
  view_.DrawWell();
}

void Game::SphereSideStep() {
  const Well& w = s_.well;
  const Figure& f = s_.figure;
  const int old = s_.sphereX;
  auto reverse = [this] {
    s_.sphereDX = -s_.sphereDX;
    s_.sphereX += s_.sphereDX;
  };
  s_.sphereX += s_.sphereDX;
  if (s_.sphereX < 1 || s_.sphereX > w.Width()) reverse();
  if (!w.Empty(s_.sphereX, s_.sphereY) || f.Covers(s_.sphereX, s_.sphereY)) reverse();
  // At the right wall of a well 10 wide, x goes 10, 11 and back to 10. Two bounces keep facing the
  // wall and try to rise; the third resets the count and leaves sphereDX reversed, so the sphere
  // turns away.
  if (s_.sphereX == old && s_.sphereBounces < 2) {
    // Bounced: face the obstacle again and try to climb over it, at most twice in a row.
    s_.sphereDX = -s_.sphereDX;
    ++s_.sphereBounces;
    if (w.Empty(s_.sphereX, s_.sphereY + s_.sphereDY) && !f.Covers(s_.sphereX, s_.sphereY))
      s_.sphereY += s_.sphereDY;
  } else {
    s_.sphereBounces = 0;
  }
  s_.sphereX = std::clamp(s_.sphereX, 1, w.Width());
  s_.sphereY = std::clamp(s_.sphereY, 1, w.LastRow());
}

}  // namespace plitkon
