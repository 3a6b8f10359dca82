#pragma once
// The player's clock moved by hand, for the tests of the player and of what reads its clock.
#include "music/PlayerState.h"

#include <atomic>
#include <cstdint>

// SystemTick reads this clock while the object lives, and the monotonic clock again after.
// What happens (or must not) once some time has passed is then shown by moving the clock past
// the moment, however late or early the test's own thread runs.
class HandClock {
 public:
  explicit HandClock(std::uint32_t start) {
    now_ = start;
    SetTickSource(&Now);
  }
  ~HandClock() { SetTickSource(nullptr); }
  HandClock(const HandClock&) = delete;
  HandClock& operator=(const HandClock&) = delete;

  void Advance(std::uint32_t ms) { now_.fetch_add(ms); }

 private:
  static std::uint32_t Now() { return now_.load(); }
  // Read by the playback thread too, where one runs.
  static inline std::atomic<std::uint32_t> now_{0};
};
