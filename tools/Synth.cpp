/*
 * Provides the building blocks for computing sounds sample by sample, and for finishing whole
 * buffers in place. Pitch, harmonics and envelope depend on their arguments alone, while the
 * filter and the reverb's delay lines carry state from one sample to the next, so each signal
 * needs its own instance and its samples in order.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace plitkon::tools {

double noteFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double harmonics(double phase, double frequency, const std::vector<double>& amps, double limit) {
  double sum = 0.0;
  for (size_t k = 0; k < amps.size(); ++k) {
    // Harmonics rise with k, so the first one too high ends the sum: at 3000 Hz with a limit of
    // 11025, three are kept.
    if (frequency * double(k + 1) >= limit) break;
    sum += amps[k] * std::sin(2.0 * kPi * phase * double(k + 1));
  }
  return sum;
}

double pluck(double t, double attack, double decay, double length, double release) {
  if (t < 0.0 || t >= length) return 0.0;
  // The decay starts from 1 where the attack ends. An attack of zero is never divided by, since t
  // is not negative here.
  double level = t < attack ? t / attack : std::exp(-(t - attack) / decay);
  if (t > length - release) level *= (length - t) / release;
  return level;
}

double LowPass::process(double input, double cutoff, double sampleRate) {
  // The share of the gap to the input closed in each step: a cutoff of 1000 Hz at 44100 gives
  // about 0.13.
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoff / sampleRate);
  state_ += a * (input - state_);
  return state_;
}

void normalise(Samples& samples, double peak) {
  double maximum = 0.0;
  for (double s : samples) maximum = std::max(maximum, std::abs(s));
  // Also covers an empty buffer, and avoids dividing by zero.
  if (maximum <= 0.0) return;
  for (double& s : samples) s *= peak / maximum;
}

// The outermost samples become exactly zero. In a buffer shorter than both fades together the
// ramps overlap and their gains multiply.
void fadeEdges(Samples& samples, int fadeInFrames, int fadeOutFrames) {
  const int n = int(samples.size());
  for (int i = 0; i < std::min(fadeInFrames, n); ++i) samples[size_t(i)] *= double(i) / fadeInFrames;
  for (int i = 0; i < std::min(fadeOutFrames, n); ++i) samples[size_t(n - 1 - i)] *= double(i) / fadeOutFrames;
}

namespace {

// A feedback delay whose loop is low-passed, so high frequencies die away sooner. The length must
// not be zero, and the feedback must stay below 1 for the echoes to fade.
class Comb {
 public:
  Comb(size_t length, double feedback, double damping) : buffer_(length, 0.0), feedback_(feedback), damping_(damping) {}
  double process(double input) {
    const double out = buffer_[index_];
    filtered_ = out * (1.0 - damping_) + filtered_ * damping_;
    buffer_[index_] = input + filtered_ * feedback_;
    index_ = (index_ + 1) % buffer_.size();
    return out;
  }

 private:
  std::vector<double> buffer_;
  double feedback_;
  double damping_;
  double filtered_ = 0.0;
  size_t index_ = 0;
};

// Thickens the echoes: an impulse comes out at once at -0.5, then at 1 after one buffer length,
// 0.5 after two, and so on by halves.
class AllPass {
 public:
  explicit AllPass(size_t length) : buffer_(length, 0.0) {}
  double process(double input) {
    const double delayed = buffer_[index_];
    const double out = delayed - 0.5 * input;
    buffer_[index_] = input + 0.5 * delayed;
    index_ = (index_ + 1) % buffer_.size();
    return out;
  }

 private:
  std::vector<double> buffer_;
  size_t index_ = 0;
};

void reverbChannel(Samples& channel, double sampleRate, double wet, double roomSize, int spread) {
  // Delay lengths in milliseconds, mutually prime-ish so the echoes do not pile up.
  const double combMs[4] = {29.7, 37.1, 41.1, 43.7};
  const double allPassMs[2] = {5.0, 1.7};
  std::vector<Comb> combs;
  // At 44100 Hz the first comb is 1309 samples long, or 1332 with a spread of 23.
  for (double ms : combMs) combs.emplace_back(size_t(ms * sampleRate / 1000.0) + size_t(spread), roomSize, 0.35);
  std::vector<AllPass> allPasses;
  for (double ms : allPassMs) allPasses.emplace_back(size_t(ms * sampleRate / 1000.0) + size_t(spread / 2));
  // The loop ends with the buffer, so the echoes ring out only over silence already present at its
  // end.
  for (double& s : channel) {
    double reverb = 0.0;
    for (auto& comb : combs) reverb += comb.process(s * 0.25);
    for (auto& allPass : allPasses) reverb = allPass.process(reverb);
    s += wet * reverb;
  }
}

}  // namespace

void addReverb(Samples& left, Samples& right, double sampleRate, double wet, double roomSize) {
  reverbChannel(left, sampleRate, wet, roomSize, 0);
  reverbChannel(right, sampleRate, wet, roomSize, 23);
}

}  // namespace plitkon::tools
