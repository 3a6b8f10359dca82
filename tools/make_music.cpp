// Composes the demo music of data/Sound.
//
//   make_music <sound folder> <work folder>
//
// Writes tile-dance.mid (a General MIDI piece) into the sound folder, and two synthesised
// pieces as 16-bit stereo WAVE files into the work folder (morning.wav, evening.wav), which
// tools/generate then compresses with ffmpeg: the program itself never synthesises music.
//
// Tunes are written in a small note language: "E5:1.5" is E in the fifth octave for one and
// a half beats, "r:1" a rest of one beat, "C4+E4+G4:3" a chord.

#include "MidiFile.h"
#include "Synth.h"
#include "WaveFile.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace plitkon::tools;

namespace {

struct Note {
  double beat;
  double length;
  std::vector<int> keys;  // MIDI note numbers
};

int parseKey(const QString& name) {
  static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const QChar letter = name[0].toUpper();
  int key = kSemitones[letter.unicode() - 'A'];
  int i = 1;
  for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) key += name[i] == '#' ? 1 : -1;
  const int octave = name.mid(i).toInt();
  return key + 12 * (octave + 1);  // C4 = 60
}

std::vector<Note> parse(const char* text, double startBeat = 0.0) {
  std::vector<Note> notes;
  double beat = startBeat;
  for (const QString& token : QString::fromUtf8(text).split(' ', Qt::SkipEmptyParts)) {
    const QStringList parts = token.split(':');
    const double length = parts.value(1).toDouble();
    if (parts[0] != "r") {
      Note note{beat, length, {}};
      for (const QString& name : parts[0].split('+')) note.keys.push_back(parseKey(name));
      notes.push_back(note);
    }
    beat += length;
  }
  return notes;
}

// ---- Chords and accompaniment patterns shared by the pieces -------------------------------

struct Chord {
  int root;                // MIDI note of the root in the bass register, E2..D#3
  std::vector<int> tones;  // chord tones above middle C's octave
};

Chord chord(const char* name) {
  // Names as "Am", "E7", "Bb", "F#" with an optional "m" and "7".
  const QString n = QString::fromLatin1(name);
  int length = 1;
  if (n.size() > 1 && (n[1] == '#' || n[1] == 'b')) length = 2;
  // The bass sits between E2 and D#3.
  int root = parseKey(n.left(length) + "2");
  if (root < 40) root += 12;
  const bool minor = n.mid(length).startsWith('m');
  const bool seventh = n.endsWith('7');
  std::vector<int> tones = {root + 24, root + 24 + (minor ? 3 : 4), root + 24 + 7};
  if (seventh) tones.push_back(root + 24 + 10);
  // Keep the voicing within F3..E4 so the chords sit under the tune.
  for (int& t : tones)
    while (t > 64) t -= 12;
  for (int& t : tones)
    while (t < 53) t += 12;
  std::sort(tones.begin(), tones.end());
  return {root, tones};
}

// ---- The MIDI piece ------------------------------------------------------------------------

bool writeTileDance(const QString& path) {
  constexpr uint16_t kTicks = 480;
  constexpr int kBeatsPerBar = 4;
  const char* progression[] = {"Am", "Dm", "G", "C", "F", "Dm", "E", "E7", "Am", "Dm", "G", "C", "F", "Dm", "E", "Am"};
  const char* tune =
      "A4:1 C5:0.5 E5:0.5 A5:1 G5:0.5 E5:0.5  F5:1.5 E5:0.5 D5:1 A4:1  "
      "B4:1 D5:0.5 G5:0.5 F5:1 D5:1  E5:1.5 D5:0.5 C5:1 G4:1  "
      "A4:1 C5:0.5 F5:0.5 E5:1 C5:1  D5:1 F5:0.5 A5:0.5 G5:1 F5:1  "
      "E5:1 G#5:1 B5:1 G#5:0.5 E5:0.5  D5:1 C5:0.5 B4:0.5 G#4:2  "
      "A4:1 C5:0.5 E5:0.5 A5:1 B5:0.5 C6:0.5  D6:1.5 C6:0.5 A5:1 F5:1  "
      "G5:1 F5:0.5 E5:0.5 D5:1 B4:1  C5:1 E5:0.5 G5:0.5 C6:2  "
      "A5:1 G5:0.5 F5:0.5 E5:1 D5:1  F5:1 E5:0.5 D5:0.5 C5:1 B4:1  "
      "E5:1 D5:0.5 C5:0.5 B4:1 G#4:1  A4:4";
  const int bars = int(std::size(progression));
  auto tick = [](double beat) { return uint32_t(std::lround(beat * kTicks)); };

  MidiTrack conductor;
  conductor.name("Tile Dance");
  conductor.timeSignature(0, 4, 2);
  conductor.keySignature(0, 0, true);  // A minor
  conductor.tempo(0, 120);
  // A ritardando over the last two bars, ending on a held chord.
  const double slowing[] = {112, 104, 96, 88, 80, 72};
  for (int i = 0; i < 6; ++i) conductor.tempo(tick((bars - 2) * kBeatsPerBar + i * 1.0), slowing[i]);

  struct Section {
    const char* name;
    int channel, program, volume, pan;
  };
  const Section flute{"Flute", 0, 73, 100, 64};
  const Section harp{"Harp", 1, 46, 84, 40};
  const Section strings{"Strings", 2, 48, 70, 88};
  const Section bass{"Bass", 3, 32, 96, 60};
  const Section drums{"Drums", 9, 0, 70, 64};
  auto begin = [](const Section& section) {
    MidiTrack track;
    track.name(section.name);
    track.program(0, section.channel, section.program);
    track.controller(0, section.channel, 7, section.volume);  // volume
    track.controller(0, section.channel, 10, section.pan);    // pan
    track.controller(0, section.channel, 91, 50);          // reverb send
    return track;
  };

  MidiTrack melody = begin(flute);
  for (const Note& n : parse(tune))
    melody.note(tick(n.beat), tick(n.length * 0.92), flute.channel, n.keys[0], n.beat == std::floor(n.beat) ? 96 : 84);

  MidiTrack arpeggio = begin(harp);
  MidiTrack pad = begin(strings);
  MidiTrack low = begin(bass);
  MidiTrack beat = begin(drums);
  for (int bar = 0; bar < bars; ++bar) {
    const Chord c = chord(progression[bar]);
    const double start = bar * kBeatsPerBar;
    const bool last = bar == bars - 1;
    for (int t : c.tones) pad.note(tick(start), tick(kBeatsPerBar) - 10, strings.channel, t, last ? 64 : 52);
    if (last) {
      low.note(tick(start), tick(4), bass.channel, c.root, 90);
      arpeggio.note(tick(start), tick(4), harp.channel, c.tones[0] + 12, 70);
      beat.note(tick(start), tick(1), drums.channel, 36, 90);
      beat.note(tick(start), tick(2), drums.channel, 49, 70);  // a crash cymbal to close
      continue;
    }
    // Bass: root, fifth, octave, fifth in quarters.
    const int bassLine[] = {c.root, c.root + 7, c.root + 12, c.root + 7};
    for (int q = 0; q < 4; ++q) low.note(tick(start + q), tick(0.9), bass.channel, bassLine[q], q == 0 ? 96 : 80);
    // Harp: the chord broken in eighths, up and back down.
    const std::vector<int>& t = c.tones;
    const int broken[] = {t[0], t[1], t[2], t[0] + 12, t[2], t[1], t[0], t[1]};
    for (int e = 0; e < 8; ++e) arpeggio.note(tick(start + e * 0.5), tick(0.45), harp.channel, broken[e], e % 2 ? 56 : 66);
    // Drums: bass drum on one and three, side stick on two and four, closed hat eighths.
    for (int q = 0; q < 4; ++q) beat.note(tick(start + q), tick(0.25), drums.channel, q % 2 ? 37 : 36, q % 2 ? 64 : 80);
    for (int e = 0; e < 8; ++e) beat.note(tick(start + e * 0.5), tick(0.2), drums.channel, 42, e % 2 ? 36 : 50);
  }
  return writeMidi(path, kTicks, {conductor, melody, arpeggio, pad, low, beat});
}

// ---- The synthesised pieces ----------------------------------------------------------------

constexpr int kRate = 44100;

// An instrument turns time since the note began, frequency and the note's held length into
// a sample; `tail` is how long it rings after the note is released.
struct Instrument {
  std::function<double(double t, double f, double held)> voice;
  double tail;
};

class Mix {
 public:
  explicit Mix(double seconds) : left_(size_t(seconds * kRate), 0.0), right_(size_t(seconds * kRate), 0.0) {}

  // Adds the notes, with their beats turned into seconds at `secondsPerBeat`; `pan` runs
  // from -1 (left) to 1 (right).
  void play(const std::vector<Note>& notes, double secondsPerBeat, const Instrument& instrument, double gain, double pan) {
    const double leftGain = gain * std::cos((pan + 1) * kPi / 4);
    const double rightGain = gain * std::sin((pan + 1) * kPi / 4);
    for (const Note& n : notes) {
      const double start = n.beat * secondsPerBeat;
      const double held = n.length * secondsPerBeat;
      for (int key : n.keys) {
        const double f = noteFrequency(key);
        const size_t first = size_t(start * kRate);
        const size_t count = size_t((held + instrument.tail) * kRate);
        for (size_t i = 0; i < count && first + i < left_.size(); ++i) {
          const double s = instrument.voice(double(i) / kRate, f, held);
          left_[first + i] += leftGain * s;
          right_[first + i] += rightGain * s;
        }
      }
    }
  }

  // Reverb, a fade over the last `fadeSeconds`, and a common level for both channels.
  bool finish(const QString& path, double fadeSeconds) {
    addReverb(left_, right_, kRate, 0.28, 0.80);
    double peak = 0.0;
    for (size_t i = 0; i < left_.size(); ++i) peak = std::max({peak, std::abs(left_[i]), std::abs(right_[i])});
    const size_t fade = size_t(fadeSeconds * kRate);
    for (size_t i = 0; i < left_.size(); ++i) {
      double level = 0.8 / peak;
      const size_t fromEnd = left_.size() - i;
      if (fromEnd < fade) level *= double(fromEnd) / double(fade);
      if (i < 64) level *= double(i) / 64.0;
      left_[i] *= level;
      right_[i] *= level;
    }
    return writeWave(path, {left_, right_}, kRate, 16);
  }

 private:
  Samples left_;
  Samples right_;
};

// Released notes fade in `release` seconds; before that the level follows `level(t)`.
double withRelease(double t, double held, double release, double level) {
  if (t < held) return level;
  return level * std::max(0.0, 1.0 - (t - held) / release);
}

// A soft electric piano: two-operator FM whose brightness fades after the strike.
const Instrument kElectricPiano{[](double t, double f, double held) {
                                  const double index = 1.6 * std::exp(-t / 0.35) + 0.25;
                                  const double modulator = std::sin(2 * kPi * f * t);
                                  const double tone = std::sin(2 * kPi * f * t + index * modulator);
                                  const double attack = std::min(1.0, t / 0.004);
                                  return withRelease(t, held, 0.25, attack * std::exp(-t / 1.4)) * tone;
                                },
                                0.25};

// A warm pad: three slightly detuned voices of soft harmonics, slow to swell.
const Instrument kPad{[](double t, double f, double held) {
                        static const std::vector<double> soft = {1.0, 0.35, 0.18, 0.09, 0.05, 0.03};
                        double sum = 0.0;
                        for (double detune : {-0.004, 0.0, 0.0045}) sum += harmonics(f * (1 + detune) * t, f, soft, 9000.0);
                        const double swell = std::min(1.0, t / 0.35);
                        return withRelease(t, held, 0.5, swell) * sum / 3.0;
                      },
                      0.5};

// A round plucked bass.
const Instrument kBass{[](double t, double f, double held) {
                         const double tone = std::sin(2 * kPi * f * t) + 0.3 * std::sin(4 * kPi * f * t) +
                                             0.1 * std::sin(6 * kPi * f * t) * std::exp(-t / 0.1);
                         const double attack = std::min(1.0, t / 0.006);
                         return withRelease(t, held, 0.08, attack * std::exp(-t / 0.7)) * tone;
                       },
                       0.08};

// A music box: a clear fundamental with a faint, quickly fading metallic overtone.
const Instrument kMusicBox{[](double t, double f, double held) {
                             const double tone = std::sin(2 * kPi * f * t) + 0.25 * std::sin(4 * kPi * f * t) * std::exp(-t / 0.4) +
                                                 0.12 * std::sin(2 * kPi * 5.4 * f * t) * std::exp(-t / 0.08);
                             const double attack = std::min(1.0, t / 0.002);
                             return withRelease(t, held, 0.6, attack * std::exp(-t / 0.9)) * tone;
                           },
                           0.6};

// A nylon-string pluck for the waltz's "pah-pah".
const Instrument kPluck{[](double t, double f, double held) {
                          double tone = 0.0;
                          for (int k = 1; k <= 6; ++k) tone += std::sin(2 * kPi * k * f * t) * std::exp(-t * (2.0 + 3.0 * k)) / k;
                          const double attack = std::min(1.0, t / 0.003);
                          return withRelease(t, held, 0.1, attack) * tone;
                        },
                        0.1};

bool writeMorning(const QString& path) {
  // G major at 96 beats a minute, thirteen bars of four.
  constexpr double kBeat = 60.0 / 96.0;
  const char* progression[] = {"G", "D", "Em", "C", "G", "C", "D", "D", "Em", "C", "G", "D", "G"};
  const char* tune =
      "D5:1 G5:1 B5:1.5 A5:0.5  A5:1 F#5:1 D5:2  E5:1 G5:1 B5:1 A5:0.5 G5:0.5  E5:2 G5:1 E5:1  "
      "D5:1.5 B4:0.5 D5:1 G5:1  E5:1 G5:1 C6:1.5 B5:0.5  A5:1 F#5:0.5 G5:0.5 A5:1 D6:1  A5:3 r:1  "
      "B5:1 A5:0.5 G5:0.5 E5:1 G5:1  C6:1 B5:0.5 A5:0.5 G5:1 E5:1  D5:1 G5:1 B5:1 A5:1  "
      "A5:1.5 G5:0.5 F#5:1 A5:1  G5:4";
  const int bars = int(std::size(progression));
  Mix mix(bars * 4 * kBeat + 2.5);
  mix.play(parse(tune), kBeat, kElectricPiano, 0.50, 0.1);

  std::vector<Note> pad, bass, broken;
  for (int bar = 0; bar < bars; ++bar) {
    const Chord c = chord(progression[bar]);
    const double start = bar * 4.0;
    const bool last = bar == bars - 1;
    pad.push_back({start, last ? 6.0 : 4.0, c.tones});
    bass.push_back({start, last ? 4.0 : 1.5, {c.root}});
    if (!last) {
      bass.push_back({start + 1.5, 0.5, {c.root}});
      bass.push_back({start + 2, 2, {c.root + 7}});
    }
    // A gentle rocking figure of the chord in the piano's low register: low, high, middle, high.
    const size_t pattern[] = {0, 2, 1, 2};
    for (int e = 0; e < (last ? 1 : 8); ++e) broken.push_back({start + e * 0.5, 0.5, {c.tones[pattern[e % 4]]}});
  }
  mix.play(pad, kBeat, kPad, 0.10, -0.35);
  mix.play(bass, kBeat, kBass, 0.32, 0.0);
  mix.play(broken, kBeat, kElectricPiano, 0.16, 0.4);
  return mix.finish(path, 2.5);
}

bool writeEvening(const QString& path) {
  // A waltz in D minor, twenty-four bars of three at 144 beats a minute.
  constexpr double kBeat = 60.0 / 144.0;
  const char* progression[] = {"Dm", "Dm", "Gm", "Gm", "C",  "C",  "F",  "A7", "Dm", "Dm", "Gm", "Gm",
                               "Bb", "A",  "Dm", "Dm", "Bb", "C",  "F",  "Dm", "Gm", "A7", "A7", "Dm"};
  const char* tune =
      "A4:2 D5:1  F5:2 E5:0.5 D5:0.5  D5:1 G5:1 Bb5:1  A5:2 G5:1  G5:2 E5:1  G5:1.5 F5:0.5 E5:1  F5:2 A5:1  E5:2 C#5:1  "
      "D5:2 F5:1  A5:2 D6:1  D6:1.5 C6:0.5 Bb5:1  G5:2 Bb5:1  F5:2 D5:1  E5:2 C#5:1  D5:3  A4:1 D5:1 E5:1  "
      "F5:2 D5:1  E5:2 G5:1  A5:2 F5:1  D6:2 A5:1  Bb5:1.5 A5:0.5 G5:1  A5:1 G5:1 E5:1  F5:1 E5:1 C#5:1  D5:3";
  const int bars = int(std::size(progression));
  Mix mix(bars * 3 * kBeat + 3.0);
  mix.play(parse(tune), kBeat, kMusicBox, 0.45, 0.15);

  std::vector<Note> bass, pahs, pad;
  for (int bar = 0; bar < bars; ++bar) {
    const Chord c = chord(progression[bar]);
    const double start = bar * 3.0;
    const bool last = bar == bars - 1;
    bass.push_back({start, last ? 3.0 : 1.0, {c.root}});
    if (!last) {
      pahs.push_back({start + 1, 0.8, c.tones});
      pahs.push_back({start + 2, 0.8, c.tones});
    }
    pad.push_back({start, 3.0, c.tones});
  }
  mix.play(bass, kBeat, kBass, 0.30, -0.1);
  mix.play(pahs, kBeat, kPluck, 0.10, -0.4);
  mix.play(pad, kBeat, kPad, 0.05, 0.4);
  return mix.finish(path, 3.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_music <sound folder> <work folder>\n");
    return 2;
  }
  const QString sounds = QString::fromLocal8Bit(argv[1]);
  const QString work = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(sounds);
  QDir().mkpath(work);
  const bool ok = writeTileDance(sounds + "/tile-dance.mid") && writeMorning(work + "/morning.wav") &&
                  writeEvening(work + "/evening.wav");
  if (!ok) {
    std::fprintf(stderr, "make_music: cannot write the music files\n");
    return 1;
  }
  return 0;
}
