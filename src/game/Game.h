#pragma once
// One running game: the well, the falling figure, bombs, the sphere, score and level, and
// the game's answer to its timers, keys, buttons and the window's activation. Everything
// runs on the window's thread; the only blocking happens in GameTimers::Pause during the
// row and explosion animations, and the game refuses or puts off whatever arrives then.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/GameInterfaces.h"
#include "game/Well.h"

namespace plitkon {

struct GameOptions {
  bool difficulty = true;         // "Усложнение": the sphere and the life bar
  bool bombs = true;              // "Бомбы": removed rows arm bombs
  bool additionalFigures = true;  // "Дополнительные фигуры (7+18)", read at each new game
  bool showNext = true;           // "Следующая фигура"
};

// Which built-in sounds the menu "Звуки" allows.
struct SoundOptions {
  bool begin = false;    // "Начало игры"
  bool tick = true;      // "Тики"
  bool falling = true;   // "Падение": settling, rows moving down, the end in difficulty mode
  bool vanish = true;    // "Исчезновение"
  bool thunder = true;   // "Взрыв"
  bool alarm = true;     // "Тревога"
  bool end = false;      // "Конец игры"
};

struct GameState {
  Well well;
  Figure figure;
  int figureKind = 1;
  int figureColour = 1;
  int nextKind = 1;
  int nextColour = 1;
  int kindCount = KindCount;
  int score = 0;  // may fall below zero through bombs
  int lines = 0;
  int level = 1;  // 1..12, 13 is the pro level
  int levelRows = 0;
  int life = 10;
  int bombs = 0;  // pending bombs; the falling figure is a bomb while positive
  bool running = false;
  bool gameOver = false;
  bool landed = false;       // the figure failed to move down; moves and turns are ignored
  bool keysEnabled = true;   // false during an explosion
  int sphereX = 6;
  int sphereY = 0;
  int sphereDX = 1;
  int sphereDY = -1;
  int sphereBounces = 0;
  bool sphereTrapped = false;

  bool IsBomb() const { return bombs > 0; }
};

enum class GameKey { Space, Left, Right, Up, Down, G, H, P, F1, F2, F3, F5, F6, Other };

inline constexpr int FullLife = 10;
inline constexpr int ProLevel = 13;
inline constexpr int TopLevel = 12;  // rows raise the level up to here

int LevelInterval(int level);

class Game {
 public:
  Game(int width, int height, GameView& view, GameSounds& sounds, GameTimers& timers,
       RandomSource& random);

  GameOptions& Options() { return options_; }
  SoundOptions& Sounds() { return sounds_; }
  const GameState& State() const { return s_; }
  // For setting up positions (tests, replays); the game's rules are not applied to edits.
  GameState& EditState() { return s_; }
  bool TimersWereOn() const { return timersWereOn_; }
  // True while a row or explosion animation runs.
  bool Busy() const { return animationDepth_ > 0; }

  // --- Commands of the menu "Игра" and the buttons beside the well.
  void NewGame();
  void NewGamePro();
  void SetLevel(int level);
  void PauseCommand();  // "Остановить"/"Продолжить" and the pause button: only while running
  void ShiftButtonDown(int direction);
  void ShiftButtonUp();
  void FastButtonDown();
  void FastButtonUp();
  void RotateButton();
  void DropButton();
  // A result went into the high-score table: the end picture goes away.
  void ScoreRecorded() {
    s_.gameOver = false;
    endedScore_.reset();
  }
  // The score of the game that ended, while the high-score table may still take it: from
  // the end until it is added, or until a new game starts (a new game started before the
  // table came keeps it for that table).
  std::optional<int> EndedScore() const { return endedScore_; }

  // --- Keyboard. menuless: the window shows no menu, so the function keys come here.
  void KeyDown(GameKey key, bool menuless);
  void KeyUp(GameKey key);

  // --- Timer ticks and the window's activation.
  void FallingTick();
  void ShiftTick();
  void SphereTick();
  void EndTick();
  void Deactivated();
  void Activated();
  // The window no longer sees the keyboard (a dialog, a popup, another window, a view
  // change): a key held now may be let go where the window cannot hear it, so whatever a
  // held key or button keeps going (the shift, the fast fall) ends here.
  void HeldKeysLost();

  // --- The rules, one operation each. The entries above call them; tests call them
  // directly to check one rule at a time.
  bool FallStep();
  void ShiftFigure(int direction);
  void RotateFigure();
  void DropFigure();
  void LockFigure();
  void NextFigure();
  void RemoveFullRows();
  void ExplodeBomb();
  bool SphereCheck();
  bool EscapeTest();
  void SphereMove();
  void SphereSideStep();
  void TogglePause();
  void ResumeGame();
  void EndGame();

 private:
  enum class Deferred { NewGame, NewGamePro, SetLevel, PauseCommand, EndTick, Deactivated,
                        Activated };
  struct DeferredCall {
    Deferred what;
    int argument;
  };
  // Counts a call from outside (entryDepth_) or a running animation (animationDepth_);
  // when the outermost of them ends, put-off commands run.
  class DepthScope {
   public:
    DepthScope(Game& game, int& depth) : game_(game), depth_(depth) { ++depth_; }
    ~DepthScope() {
      if (--depth_ == 0 && game_.entryDepth_ + game_.animationDepth_ == 0) game_.RunDeferred();
    }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

   private:
    Game& game_;
    int& depth_;
  };
  DepthScope Entry() { return DepthScope(*this, entryDepth_); }
  DepthScope Animation() { return DepthScope(*this, animationDepth_); }

  void Play(GameSound sound, bool allowed);
  void AnimationPause(int ms);
  bool PutOff(Deferred what, int argument = 0);
  void RunDeferred();
  void SpawnCurrent();
  void RestoreLevelInterval();
  void StartSphereIfDifficult();

  GameView& view_;
  GameSounds& soundOut_;
  GameTimers& timers_;
  RandomSource& random_;
  GameOptions options_;
  SoundOptions sounds_;
  GameState s_;
  bool timersWereOn_ = true;
  int shiftDirection_ = 0;  // 0 unless a shift key or button is held
  bool fastHeld_ = false;   // Down or the fast-fall button is held
  std::optional<int> endedScore_;
  int entryDepth_ = 0;
  int animationDepth_ = 0;
  std::vector<DeferredCall> deferred_;
};

}  // namespace plitkon
