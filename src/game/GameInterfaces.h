#pragma once
// What the game needs from its window: drawing, sound, timers with a blocking pause, and a
// source of random numbers. Each is a small interface so a test can replay a whole game.

namespace plitkon {

enum class GameSound { Begin, Tick, Move, Vanish, Thunder, Alarm, Death, End };

// The built-in resource that carries the sound ("RBEGIN", "RTICK", ...).
const char* SoundResourceName(GameSound sound);

class GameSounds {
 public:
  virtual ~GameSounds() = default;
  // Asynchronous; a new sound replaces one still playing; failures are silent.
  virtual void PlayGameSound(GameSound sound) = 0;
};

enum class GameTimer { Falling, Shift, Sphere, End };

class GameTimers {
 public:
  virtual ~GameTimers() = default;
  virtual void StartTimer(GameTimer timer) = 0;
  virtual void StopTimer(GameTimer timer) = 0;
  virtual bool TimerActive(GameTimer timer) const = 0;
  // Changing the interval never starts a stopped timer.
  virtual void SetTimerInterval(GameTimer timer, int ms) = 0;
  virtual int TimerInterval(GameTimer timer) const = 0;
  // Blocks for about ms milliseconds while letting pending window messages through, so the
  // animations repaint. Anything the messages ask of the game meanwhile is refused or put off
  // by the game itself until the animation is over.
  virtual void Pause(int ms) = 0;
};

class GameView {
 public:
  virtual ~GameView() = default;
  virtual void DrawWell() = 0;
  virtual void DrawNext() = 0;
  // The pause sign over the picture shown now; the next DrawWell replaces it.
  virtual void DrawPausePicture() = 0;
  virtual void ShowScore(int score) = 0;
  virtual void ShowLevel(int level) = 0;  // above 12 the box reads "Профи"
  virtual void ShowLines(int lines) = 0;
  virtual void ShowLife(int life) = 0;
  virtual void SetLifeVisible(bool visible) = 0;
  // The pause command's caption: "Продолжить" while paused, else "Остановить".
  virtual void SetPauseCaption(bool paused) = 0;
  // Ten more rows raised the level: a new random background when that option is on.
  virtual void LevelRaised() = 0;
  // The high-score table, modal; afterGame when it comes one second after an end.
  virtual void ShowHighScores(bool afterGame) = 0;
  virtual void TogglePlaylist() = 0;
  // True while the game must stand still: minimised in the own-window mode.
  virtual bool FallingHeld() const = 0;
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in lo..hi inclusive.
  virtual int Uniform(int lo, int hi) = 0;
};

}  // namespace plitkon
