// Starting, pausing and ending a game, and the game's answer to keys, buttons, timer ticks
// and the window's activation.
//
// The row and explosion animations block in GameTimers::Pause while the window handles its
// messages, and those messages may be clicks, keys or ticks. None of them may touch the
// game half-way through an animation (a second row removal, a drop onto a half-removed row,
// a new game under a running explosion), so every entry checks Busy(): moves are refused,
// as the keyboard is during an explosion anyway, and commands that must not be lost (a new
// game, a level, pause, the end tick, activation changes) run as soon as the animation is
// over.

#include "game/Game.h"

namespace plitkon {

const char* SoundResourceName(GameSound sound) {
  switch (sound) {
    case GameSound::Begin: return "RBEGIN";
    case GameSound::Tick: return "RTICK";
    case GameSound::Move: return "RMOVE";
    case GameSound::Vanish: return "RVANISH";
    case GameSound::Thunder: return "RTHUNDER";
    case GameSound::Alarm: return "RALARM";
    case GameSound::Death: return "RDEATH";
    case GameSound::End: return "REND";
  }
  return "";
}

int LevelInterval(int level) { return BaseInterval - level * LevelStep; }

Game::Game(int width, int height, GameView& view, GameSounds& sounds, GameTimers& timers,
           RandomSource& random)
    : view_(view), soundOut_(sounds), timers_(timers), random_(random) {
  s_.well = Well(width, height);
  s_.sphereY = s_.well.LastRow();
}

void Game::Play(GameSound sound, bool allowed) {
  if (allowed) soundOut_.PlayGameSound(sound);
}

void Game::AnimationPause(int ms) {
  auto busy = Animation();
  timers_.Pause(ms);
}

bool Game::PutOff(Deferred what, int argument) {
  if (!Busy()) return false;
  deferred_.push_back({what, argument});
  return true;
}

void Game::RunDeferred() {
  while (!deferred_.empty() && !Busy()) {
    const DeferredCall call = deferred_.front();
    deferred_.erase(deferred_.begin());
    switch (call.what) {
      case Deferred::NewGame: NewGame(); break;
      case Deferred::NewGamePro: NewGamePro(); break;
      case Deferred::SetLevel: SetLevel(call.argument); break;
      case Deferred::PauseCommand: PauseCommand(); break;
      case Deferred::EndTick: EndTick(); break;
      case Deferred::Deactivated: Deactivated(); break;
      case Deferred::Activated: Activated(); break;
    }
  }
}

void Game::SpawnCurrent() {
  SpawnCells(s_.figureKind, s_.figure);
  CentreFigure(s_.figure, s_.well.Width());
}

void Game::RestoreLevelInterval() {
  timers_.SetTimerInterval(GameTimer::Falling, LevelInterval(s_.level));
}

void Game::StartSphereIfDifficult() {
  if (options_.difficulty) timers_.StartTimer(GameTimer::Sphere);
  else timers_.StopTimer(GameTimer::Sphere);
}

void Game::NewGame() {
  if (PutOff(Deferred::NewGame)) return;
  auto entry = Entry();
  // The table of the game that just ended is still to come and offers its result.
  if (!timers_.TimerActive(GameTimer::End)) endedScore_.reset();
  s_.score = 0;
  s_.level = 1;
  s_.lines = 0;
  view_.ShowScore(s_.score);
  view_.ShowLevel(s_.level);
  view_.ShowLines(s_.lines);
  s_.levelRows = 0;
  s_.keysEnabled = true;

  s_.sphereX = 6;
  s_.sphereY = s_.well.LastRow();
  s_.sphereDX = 1;
  s_.sphereDY = -1;
  s_.sphereBounces = 0;
  s_.sphereTrapped = false;
  s_.life = FullLife;
  s_.bombs = 0;
  view_.ShowLife(s_.life);

  timers_.SetTimerInterval(GameTimer::Falling, BaseInterval);
  timers_.SetTimerInterval(GameTimer::Sphere, BaseInterval / 2);
  StartSphereIfDifficult();
  view_.SetLifeVisible(options_.difficulty);

  s_.well.Clear();
  s_.kindCount = options_.additionalFigures ? KindCount : StandardKinds;
  s_.figureKind = random_.Uniform(1, s_.kindCount);
  s_.nextKind = random_.Uniform(1, s_.kindCount);
  s_.figureColour = random_.Uniform(1, ColourCount);
  s_.nextColour = random_.Uniform(1, ColourCount);
  SpawnCurrent();
  s_.landed = false;

  Play(GameSound::Begin, sounds_.begin);
  s_.running = true;
  s_.gameOver = false;
  view_.DrawNext();
  ResumeGame();
}

void Game::NewGamePro() {
  if (PutOff(Deferred::NewGamePro)) return;
  auto entry = Entry();
  NewGame();
  SetLevel(ProLevel);
}

void Game::SetLevel(int level) {
  if (PutOff(Deferred::SetLevel, level)) return;
  s_.level = level;
  view_.ShowLevel(level);
  RestoreLevelInterval();
}

void Game::TogglePause() {
  const bool wasFalling = timers_.TimerActive(GameTimer::Falling);
  if (wasFalling) timers_.StopTimer(GameTimer::Falling);
  else timers_.StartTimer(GameTimer::Falling);
  view_.SetPauseCaption(wasFalling);
  if (options_.difficulty) {
    if (wasFalling) timers_.StopTimer(GameTimer::Sphere);
    else timers_.StartTimer(GameTimer::Sphere);
  }
}

void Game::ResumeGame() {
  timers_.StartTimer(GameTimer::Falling);
  view_.SetPauseCaption(false);
  StartSphereIfDifficult();
}

void Game::PauseCommand() {
  if (PutOff(Deferred::PauseCommand)) return;
  if (s_.running) TogglePause();
}

void Game::EndGame() {
  Play(GameSound::Death, options_.difficulty && sounds_.falling);
  view_.ShowLife(0);
  timers_.StopTimer(GameTimer::Sphere);
  timers_.StopTimer(GameTimer::Falling);
  timersWereOn_ = false;
  HeldKeysLost();
  s_.running = false;
  s_.gameOver = true;
  endedScore_ = s_.score;
  view_.DrawNext();
  timers_.StartTimer(GameTimer::End);
}

void Game::EndTick() {
  if (PutOff(Deferred::EndTick)) return;
  timers_.StopTimer(GameTimer::End);
  Play(GameSound::End, sounds_.end);
  view_.ShowHighScores(true);
  // A game started before the table came: the old result had its one chance.
  if (s_.running) endedScore_.reset();
}

void Game::FallingTick() {
  if (Busy() || view_.FallingHeld()) return;
  auto entry = Entry();
  if (!FallStep()) LockFigure();
  else Play(GameSound::Tick, sounds_.tick);
  view_.DrawWell();
}

void Game::ShiftTick() {
  if (shiftDirection_ == 0) {
    timers_.StopTimer(GameTimer::Shift);
    return;
  }
  if (Busy() || !s_.running) return;
  auto entry = Entry();
  ShiftFigure(shiftDirection_);
}

void Game::SphereTick() {
  if (Busy() || !s_.running || !options_.difficulty) return;
  auto entry = Entry();
  SphereMove();
}

void Game::HeldKeysLost() {
  timers_.StopTimer(GameTimer::Shift);
  shiftDirection_ = 0;
  if (fastHeld_ && s_.running) RestoreLevelInterval();
  fastHeld_ = false;
}

void Game::Deactivated() {
  // At once, even during an animation: the keys' releases go to the other window.
  HeldKeysLost();
  if (PutOff(Deferred::Deactivated)) return;
  timersWereOn_ = timers_.TimerActive(GameTimer::Falling);
  timers_.StopTimer(GameTimer::Falling);
  timers_.StopTimer(GameTimer::Sphere);
  if (timersWereOn_) view_.DrawPausePicture();
}

void Game::Activated() {
  if (PutOff(Deferred::Activated)) return;
  if (timersWereOn_) timers_.StartTimer(GameTimer::Falling);
  else timers_.StopTimer(GameTimer::Falling);
  if (options_.difficulty) {
    if (timersWereOn_) timers_.StartTimer(GameTimer::Sphere);
    else timers_.StopTimer(GameTimer::Sphere);
  }
  if (timersWereOn_) view_.DrawWell();
}

void Game::KeyDown(GameKey key, bool menuless) {
  // The keyboard is locked while an animation runs, as it is during an explosion.
  if (Busy()) return;
  auto entry = Entry();
  // The function keys are the menu's commands: they act as the menu does in the normal view
  // and do not count as a game key, or F2 could never continue a game.
  const bool command = key == GameKey::F1 || key == GameKey::F2 || key == GameKey::F3 ||
                       key == GameKey::F5 || key == GameKey::F6;
  if (s_.running && s_.keysEnabled && !command) {
    ResumeGame();  // any key continues a paused game
    switch (key) {
      case GameKey::Space: DropFigure(); break;
      case GameKey::Left:
      case GameKey::Right:
        shiftDirection_ = key == GameKey::Left ? -1 : 1;
        ShiftFigure(shiftDirection_);
        timers_.StartTimer(GameTimer::Shift);
        break;
      case GameKey::Up: RotateFigure(); break;
      case GameKey::Down:
        fastHeld_ = true;
        timers_.SetTimerInterval(GameTimer::Falling, LevelStep);
        break;
      case GameKey::G:
      case GameKey::H:
      case GameKey::P: TogglePause(); break;
      default: break;
    }
  }
  if (!menuless) return;
  switch (key) {
    case GameKey::F1: NewGame(); break;
    case GameKey::F2: if (s_.running) TogglePause(); break;
    case GameKey::F3: view_.ShowHighScores(false); break;
    case GameKey::F5: view_.TogglePlaylist(); break;
    case GameKey::F6: NewGamePro(); break;
    default: break;
  }
}

void Game::KeyUp(GameKey key) {
  if (key == GameKey::Down) {
    fastHeld_ = false;
    if (s_.running) RestoreLevelInterval();
  }
  if (key == GameKey::Left || key == GameKey::Right) {
    timers_.StopTimer(GameTimer::Shift);
    shiftDirection_ = 0;
  }
}

void Game::ShiftButtonDown(int direction) {
  if (Busy() || !s_.running) return;
  auto entry = Entry();
  ResumeGame();
  shiftDirection_ = direction;
  ShiftFigure(direction);
  timers_.StartTimer(GameTimer::Shift);
}

void Game::ShiftButtonUp() {
  timers_.StopTimer(GameTimer::Shift);
  shiftDirection_ = 0;
}

void Game::FastButtonDown() {
  if (Busy() || !s_.running) return;
  auto entry = Entry();
  ResumeGame();
  fastHeld_ = true;
  timers_.SetTimerInterval(GameTimer::Falling, LevelStep);
}

void Game::FastButtonUp() {
  fastHeld_ = false;
  if (s_.running) RestoreLevelInterval();
}

void Game::RotateButton() {
  if (Busy() || !s_.running) return;
  auto entry = Entry();
  ResumeGame();
  RotateFigure();
}

void Game::DropButton() {
  if (Busy() || !s_.running) return;
  auto entry = Entry();
  ResumeGame();
  DropFigure();
}

}  // namespace plitkon
