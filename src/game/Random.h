#pragma once
#include <cstdint>
#include <random>

#include "game/GameInterfaces.h"

namespace plitkon {

// The game's ordinary random source; the window seeds it once from the clock.
class MersenneRandom : public RandomSource {
 public:
  explicit MersenneRandom(std::uint64_t seed) : engine_(seed) {}
  int Uniform(int lo, int hi) override {
    return std::uniform_int_distribution<int>(lo, hi)(engine_);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace plitkon
