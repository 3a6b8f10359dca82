#pragma once

#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace plitkon::tools {

using Samples = std::vector<double>;

constexpr double kPi = std::numbers::pi;

// A seeded source of noise. std::mt19937's output is fixed by the standard, unlike the
// standard distributions, so the same seed gives the same files with any library.
class Noise {
 public:
  explicit Noise(uint32_t seed) : engine_(seed) {}
  double uniform() { return double(engine_()) / 4294967296.0; }  // 0 <= x < 1
  double white() { return 2.0 * uniform() - 1.0; }                // -1 <= x < 1

 private:
  std::mt19937 engine_;
};

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional notes glide between.
double noteFrequency(double note);

// Sum of the harmonics of a phase (in cycles), harmonic k+1 with amplitude amps[k], leaving
// out every harmonic at or above `limit` Hz so that nothing folds back below the Nyquist
// frequency of low sample rates.
double harmonics(double phase, double frequency, const std::vector<double>& amps, double limit);

// Envelope with a linear attack, then an exponential decay of time constant `decay`
// seconds, and a short linear release into silence at `length`.
double pluck(double t, double attack, double decay, double length, double release = 0.01);

// One-pole low-pass filter; cutoff may change from sample to sample.
class LowPass {
 public:
  double process(double input, double cutoff, double sampleRate);

 private:
  double state_ = 0.0;
};

// Scales to the given peak; a silent buffer is left alone.
void normalise(Samples& samples, double peak);

// Linear fade-in and fade-out so that no sound starts or ends with a click.
void fadeEdges(Samples& samples, int fadeInFrames, int fadeOutFrames);

// A stereo Schroeder reverberator (four combs and two all-passes per side, different
// lengths left and right), added to the dry signal with the given wet level.
void addReverb(Samples& left, Samples& right, double sampleRate, double wet, double roomSize);

}  // namespace plitkon::tools
