/*
 * Each GameTimer value, cast to a number, picks one of four repeating QTimers, so the interval
 * list in the constructor has to keep the order of the enum.
 */
#include "game_window/QtGameTimers.h"

#include <QEventLoop>

#include "game/Well.h"

namespace plitkon {

QtGameTimers::QtGameTimers(QObject* parent) : QObject(parent) {
  const int designed[] = {BaseInterval, 120, 330, 1000};  // Falling, Shift, Sphere, End
  for (int i = 0; i < 4; ++i) {
    timers_[i] = new QTimer(this);
    timers_[i]->setInterval(designed[i]);
  }
}

// Handlers add up: a second call for the same timer keeps the first one connected as well.
void QtGameTimers::OnTick(GameTimer timer, std::function<void()> handler) {
  connect(timers_[Index(timer)], &QTimer::timeout, this, std::move(handler));
}

void QtGameTimers::StartTimer(GameTimer timer) {
  // Starting a running timer would restart its period; the game asks for "on", not "again".
  if (!timers_[Index(timer)]->isActive()) timers_[Index(timer)]->start();
}

void QtGameTimers::StopTimer(GameTimer timer) { timers_[Index(timer)]->stop(); }

bool QtGameTimers::TimerActive(GameTimer timer) const { return timers_[Index(timer)]->isActive(); }

void QtGameTimers::SetTimerInterval(GameTimer timer, int ms) {
  timers_[Index(timer)]->setInterval(ms);
}

int QtGameTimers::TimerInterval(GameTimer timer) const { return timers_[Index(timer)]->interval(); }

// Timer ticks and key events are still delivered while this loop runs, so handlers can run before
// Pause returns to its caller.
void QtGameTimers::Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace plitkon
