#pragma once
// Test doubles for the game's window interfaces: they record what the game asked for, and
// the timers let a test act from inside an animation's pause, as window messages would.

#include <deque>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "game/Game.h"

namespace plitkon::testing {

struct FakeView : GameView {
  int drawWell = 0, drawNext = 0, pausePicture = 0, levelRaised = 0, playlistToggles = 0;
  int score = 0, level = 0, lines = 0, life = -1;
  bool lifeVisible = false, pausedCaption = false, held = false;
  std::vector<bool> highScores;  // one entry per showing: true when after a game

  void DrawWell() override { ++drawWell; }
  void DrawNext() override { ++drawNext; }
  void DrawPausePicture() override { ++pausePicture; }
  void ShowScore(int v) override { score = v; }
  void ShowLevel(int v) override { level = v; }
  void ShowLines(int v) override { lines = v; }
  void ShowLife(int v) override { life = v; }
  void SetLifeVisible(bool v) override { lifeVisible = v; }
  void SetPauseCaption(bool paused) override { pausedCaption = paused; }
  void LevelRaised() override { ++levelRaised; }
  void ShowHighScores(bool afterGame) override { highScores.push_back(afterGame); }
  void TogglePlaylist() override { ++playlistToggles; }
  bool FallingHeld() const override { return held; }
};

struct FakeSounds : GameSounds {
  std::vector<GameSound> played;
  void PlayGameSound(GameSound s) override { played.push_back(s); }
  int Count(GameSound s) const {
    int n = 0;
    for (GameSound p : played) n += p == s;
    return n;
  }
};

struct FakeTimers : GameTimers {
  std::map<GameTimer, bool> active;
  std::map<GameTimer, int> interval;
  int pausedMs = 0;
  std::function<void()> onPause;  // runs inside each pause, like the window's messages

  void StartTimer(GameTimer t) override { active[t] = true; }
  void StopTimer(GameTimer t) override { active[t] = false; }
  bool TimerActive(GameTimer t) const override {
    auto it = active.find(t);
    return it != active.end() && it->second;
  }
  void SetTimerInterval(GameTimer t, int ms) override { interval[t] = ms; }
  int TimerInterval(GameTimer t) const override {
    auto it = interval.find(t);
    return it == interval.end() ? 0 : it->second;
  }
  void Pause(int ms) override {
    pausedMs += ms;
    if (onPause) {
      auto hook = onPause;  // the hook may replace itself
      hook();
    }
  }
};

// Hands out queued numbers first (clamped into the asked range), then seeded random ones.
struct ScriptedRandom : RandomSource {
  std::deque<int> queued;
  std::mt19937 engine{12345};
  int Uniform(int lo, int hi) override {
    if (!queued.empty()) {
      int v = queued.front();
      queued.pop_front();
      return v < lo ? lo : (v > hi ? hi : v);
    }
    return std::uniform_int_distribution<int>(lo, hi)(engine);
  }
};

// A game with recording doubles around it.
struct GameRig {
  FakeView view;
  FakeSounds sounds;
  FakeTimers timers;
  ScriptedRandom random;
  Game game;

  explicit GameRig(int width = 10, int height = 20, bool difficulty = false, bool bombs = false)
      : game(width, height, view, sounds, timers, random) {
    game.Options().difficulty = difficulty;
    game.Options().bombs = bombs;
  }

  GameState& S() { return game.EditState(); }
  Well& W() { return game.EditState().well; }

  // Puts a figure of the kind at its centred start cells.
  void Place(int kind, int colour = 1) {
    S().figureKind = kind;
    S().figureColour = colour;
    SpawnCells(kind, S().figure);
    CentreFigure(S().figure, W().Width());
    S().landed = false;
  }
  // Fills row y with colour 1, leaving the listed columns empty.
  void FillRow(int y, std::initializer_list<int> holes = {}) {
    for (int x = 1; x <= W().Width(); ++x) {
      bool hole = false;
      for (int h : holes) hole = hole || h == x;
      W().SetCell(x, y, hole ? 0 : 1);
    }
  }
  // The figure's cells in use as sorted (x, y) pairs.
  std::vector<std::pair<int, int>> Cells() const {
    std::vector<std::pair<int, int>> out;
    const Figure& f = game.State().figure;
    for (int i = 0; i < CellsPerFigure; ++i)
      if (f.InUse(i)) out.emplace_back(f.x[i], f.y[i]);
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace plitkon::testing
