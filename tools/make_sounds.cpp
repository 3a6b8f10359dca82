// Synthesises the game's eight built-in sounds as WAVE files.
//
//   make_sounds <output folder>
//
// Formats are fixed by the game: 8-bit unsigned mono at 11025 Hz
// (RBEGIN, REND, RMOVE, RVANISH), 22050 Hz (RALARM, RDEATH) or 8000 Hz (RTHUNDER), and the
// tick as 16-bit stereo at 22050 Hz.

#include "Synth.h"
#include "WaveFile.h"

#include <QDir>
#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace plitkon::tools;

namespace {

QString gOutput;

// Renders `seconds` of sound at `rate` from a function of time, shapes its ends and writes
// it; the frame count is kept even so that no RIFF padding byte follows 8-bit data.
void make(const QString& name, int rate, int bits, int channelCount, double seconds, double peak,
          const std::function<void(Samples&, int)>& render) {
  Samples samples(size_t(std::lround(seconds * rate / 2.0) * 2), 0.0);
  render(samples, rate);
  normalise(samples, peak);
  fadeEdges(samples, rate / 1000 + 1, rate / 200);
  const std::vector<Samples> channels(size_t(channelCount), samples);
  const QString path = gOutput + "/" + name + ".wav";
  if (!writeWave(path, channels, rate, bits)) {
    std::fprintf(stderr, "make_sounds: cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// A mellow, slightly hollow voice (odd harmonics first) for the tunes.
const std::vector<double> kReed = {1.0, 0.25, 0.32, 0.08, 0.12, 0.03, 0.05};
// A rounder voice with falling even harmonics.
const std::vector<double> kFlute = {1.0, 0.4, 0.15, 0.06, 0.03};

// Adds a note: a voice of the given harmonics under a pluck envelope, with a little vibrato.
void note(Samples& out, int rate, double start, double length, double midi, double gain, double decay,
          const std::vector<double>& voice, double vibrato = 0.0) {
  const double limit = 0.45 * rate;
  double phase = 0.0;
  const size_t first = size_t(start * rate);
  for (size_t i = first; i < out.size(); ++i) {
    const double t = double(i - first) / rate;
    if (t >= length) break;
    const double f = noteFrequency(midi) * (1.0 + vibrato * std::sin(2.0 * kPi * 5.5 * t) * std::min(1.0, t / 0.15));
    phase += f / rate;
    out[i] += gain * pluck(t, 0.006, decay, length, std::min(0.04, length / 3)) * harmonics(phase, f, voice, limit);
  }
}

// A new game: a bright rising arpeggio that settles on a held major chord.
void renderBegin(Samples& out, int rate) {
  const double arpeggio[] = {60, 64, 67, 72, 76};  // C E G C E
  for (int i = 0; i < 5; ++i) note(out, rate, 0.10 * i, 0.30, arpeggio[i], 0.9, 0.15, kReed);
  for (double chordNote : {60.0, 64.0, 67.0, 72.0}) note(out, rate, 0.55, 1.25, chordNote, 0.45, 0.45, kReed, 0.004);
  note(out, rate, 0.55, 1.25, 79, 0.35, 0.35, kFlute, 0.006);
}

// The falling timer moved the figure: a soft, short wooden click.
void renderTick(Samples& out, int rate) {
  Noise noise(7);
  LowPass filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double body = std::sin(2.0 * kPi * 1800.0 * t) + 0.6 * std::sin(2.0 * kPi * 950.0 * t);
    const double grit = filter.process(noise.white(), 4000.0, rate);
    out[i] = std::exp(-t / 0.0032) * (body + 0.8 * grit) * std::min(1.0, t / 0.0008);
  }
}

// A figure lands: a dull, low thud with a brief touch of felt noise at the impact.
void renderMove(Samples& out, int rate) {
  Noise noise(11);
  LowPass filter;
  double phase = 0.0;
  const double length = out.size() / double(rate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double f = 60.0 + 120.0 * std::exp(-t / 0.02);  // pitch drops as the block settles
    phase += f / rate;
    const double thump = std::sin(2.0 * kPi * phase) + 0.25 * std::sin(4.0 * kPi * phase);
    const double felt = filter.process(noise.white(), 900.0, rate) * std::exp(-t / 0.008);
    out[i] = pluck(t, 0.002, 0.03, length, 0.02) * thump + 1.2 * felt * std::min(1.0, t / 0.001);
  }
}

// A row vanishes: a bright upward sweep strewn with sparkles.
void renderVanish(Samples& out, int rate) {
  const double length = out.size() / double(rate);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double f = 700.0 * std::pow(2.0, 1.8 * t / length);  // almost two octaves up
    phase += f / rate;
    out[i] += 0.5 * pluck(t, 0.02, 0.2, length, 0.08) * harmonics(phase, f, {1.0, 0.3, 0.15}, 0.45 * rate);
  }
  Noise sparkle(23);
  for (int k = 0; k < 14; ++k) {
    const double start = 0.02 + sparkle.uniform() * (length - 0.12);
    const double midi = 84 + std::floor(sparkle.uniform() * 12);  // C6..B6, below the 5.5 kHz limit
    note(out, rate, start, 0.09, midi, 0.22, 0.025, {1.0, 0.2});
  }
}

// A bomb explodes: a crack of noise that darkens, over a long rolling rumble. The three layers are
// levelled separately so that the rumble stays audible after the crack.
void renderThunder(Samples& out, int rate) {
  Noise noise(31);
  LowPass blast;
  LowPass rumbleA;
  LowPass rumbleB;
  LowPass wobble;
  Samples crack(out.size()), rumble(out.size()), boom(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double n = noise.white();
    crack[i] = blast.process(n, 300.0 + 3200.0 * std::exp(-t / 0.12), rate) * std::exp(-t / 0.3);
    // Slow random swells make the rumble roll instead of hiss.
    const double swell = 0.65 + 0.35 * std::sin(2.0 * kPi * 1.3 * t + 4.0 * wobble.process(noise.white(), 2.0, rate));
    rumble[i] = rumbleB.process(rumbleA.process(n, 180.0, rate), 180.0, rate) * std::min(1.0, t / 0.06) *
                std::exp(-t / 1.2) * swell;
    boom[i] = std::sin(2.0 * kPi * (40.0 * t + 8.0 * (1.0 - std::exp(-t / 0.2)))) * std::exp(-t / 0.45);
  }
  normalise(crack, 1.0);
  normalise(rumble, 1.0);
  const double length = out.size() / double(rate);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    // Soft saturation, as of an overdriven microphone, packs the blast densely.
    out[i] = std::min(1.0, t / 0.004) * std::tanh(2.2 * (0.45 * crack[i] + 1.0 * rumble[i] + 0.35 * boom[i]));
    if (t > length - 0.4) out[i] *= (length - t) / 0.4;
  }
}

// A life point is lost: two alternating alarm tones, twice.
void renderAlarm(Samples& out, int rate) {
  const double beep = 0.19;
  const double pitches[] = {81, 76, 81, 76};  // A5, E5
  for (int k = 0; k < 4; ++k)
    note(out, rate, k * 0.21, beep, pitches[k], 0.6, 10.0, {1.0, 0.0, 0.22, 0.0, 0.08});
}

// The game ends in the hard mode: a sad, slowly descending "wah-wah-wah-waah".
void renderDeath(Samples& out, int rate) {
  const double notes[] = {67, 66, 65};  // G4, F#4, F4
  for (int k = 0; k < 3; ++k) note(out, rate, k * 0.26, 0.25, notes[k], 0.6, 0.4, kReed, 0.003);
  // The last note sinks by a fourth while it fades, with a sobbing vibrato.
  const size_t first = size_t(0.78 * rate);
  double phase = 0.0;
  for (size_t i = first; i < out.size(); ++i) {
    const double t = double(i - first) / rate;
    const double length = out.size() / double(rate) - 0.78;
    const double f = noteFrequency(64.0 - 5.0 * t / length) * (1.0 + 0.012 * std::sin(2.0 * kPi * 6.0 * t));
    phase += f / rate;
    out[i] += 0.6 * pluck(t, 0.01, 0.35, length, 0.1) * harmonics(phase, f, kReed, 0.45 * rate);
  }
}

// One second after the end: a short closing melody with a full cadence.
void renderEnd(Samples& out, int rate) {
  struct Step {
    double start, length, midi;
  };
  const Step melody[] = {{0.00, 0.22, 72}, {0.22, 0.22, 71}, {0.44, 0.22, 69}, {0.66, 0.44, 67},
                         {1.10, 0.22, 65}, {1.32, 0.22, 64}, {1.54, 0.22, 62}, {1.76, 1.10, 60}};
  for (const Step& s : melody) note(out, rate, s.start, s.length, s.midi, 0.55, 0.3, kFlute, 0.004);
  // Accompanying chords: F major under the first phrase, G7 under the second, then C.
  for (double n : {53.0, 57.0, 60.0}) note(out, rate, 0.00, 1.05, n, 0.18, 0.6, kReed);
  for (double n : {55.0, 59.0, 62.0, 65.0}) note(out, rate, 1.10, 0.64, n, 0.16, 0.6, kReed);
  for (double n : {48.0, 55.0, 60.0, 64.0}) note(out, rate, 1.76, 1.10, n, 0.2, 0.5, kReed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds <output folder>\n");
    return 2;
  }
  gOutput = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(gOutput);

  make("RBEGIN", 11025, 8, 1, 1.8, 0.85, renderBegin);
  make("RTICK", 22050, 16, 2, 0.015, 0.3, renderTick);
  make("RMOVE", 11025, 8, 1, 0.1, 0.85, renderMove);
  make("RVANISH", 11025, 8, 1, 0.46, 0.8, renderVanish);
  make("RTHUNDER", 8000, 8, 1, 2.9, 0.9, renderThunder);
  make("RALARM", 22050, 8, 1, 0.85, 0.5, renderAlarm);
  make("RDEATH", 22050, 8, 1, 1.2, 0.65, renderDeath);
  make("REND", 11025, 8, 1, 2.9, 0.8, renderEnd);
  return 0;
}
