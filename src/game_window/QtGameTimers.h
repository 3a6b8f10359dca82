#pragma once
// The game's timers as Qt timers of the window, and the animations' blocking pause as a
// local event loop, so the window keeps repainting while rows vanish.

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>

#include "game/GameInterfaces.h"

namespace plitkon {

class QtGameTimers : public QObject, public GameTimers {
  Q_OBJECT
 public:
  explicit QtGameTimers(QObject* parent = nullptr);

  // What each timer's tick calls.
  void OnTick(GameTimer timer, std::function<void()> handler);
  QTimer& Timer(GameTimer timer) { return *timers_[Index(timer)]; }

  void StartTimer(GameTimer timer) override;
  void StopTimer(GameTimer timer) override;
  bool TimerActive(GameTimer timer) const override;
  void SetTimerInterval(GameTimer timer, int ms) override;
  int TimerInterval(GameTimer timer) const override;
  void Pause(int ms) override;

 private:
  static int Index(GameTimer timer) { return static_cast<int>(timer); }
  std::array<QTimer*, 4> timers_{};
};

}  // namespace plitkon
