// The music engine as the user meets it, measured and printed beside the limits it is meant to
// keep (nothing here passes or fails):
// - command latency: the engine, started and run on its own thread as the main window does,
//   plays a tone into a PulseAudio null sink whose monitor is recorded; from the moment a
//   command is posted (PauseToggle twice, SeekPosition with kCommandSeek, ToBeginning, PlaySpeed
//   with kCommandSpeed to 200 %, 100 %, 50 % and 100 %, each across normal speed) to the moment
//   the recording shows its effect (the tone stops; it starts again; the other half of the
//   file, of another pitch, is heard; the pitch doubles or halves), and any silence between the
//   old sound and the new;
// - the end of a file: how far the heard sound runs past the file's last sample, and whether
//   anything of the ring after the end (the file's beginning again) comes through;
// - gapless: one tone cut into two files (the same rate, another rate, MP3 with its encoder's
//   delay and padding, a MIDI file after a wave file) played by the player: the silence heard
//   where the files meet;
// - memory: resident size after 10 and after 500 short files played in a row by the player
//   tick, on SDL's dummy output, in a second process running beside the other two.
// The sound goes to a PulseAudio server of the benchmark's own, with private runtime and home
// folders, so that neither a desktop's server nor other programs play into the recording.
//
// `plitkon_bench_engine --make-mp3 <path> <seconds>` only writes a music-like stereo MP3 (for
// bench/program_cpu, which needs one and has no encoder of its own); `--make-wav` the same
// piece as WAV. `plitkon_bench_engine --sound` measures latency and the end of a file only,
// `--gapless` only the silence where one file of an album gives way to the next.

#include "music/FrameUnit.h"
#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerCore.h"
#include "music/PlayerState.h"
#include "music_ui/MprisService.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/MusicUnit.h"
#include "music_ui/PlayerActions.h"
#include "platform/audio_fixtures.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace audio_fixtures;

constexpr int kRate = 44100;  // of the recording
constexpr double kLatencyLimitMs = 150;
constexpr double kSpeedLimitMs = 100;
constexpr double kEndLimitMs = 30;
// A sample louder than this is the tone (amplitude 0.5, about 16000); the null sink plays exact
// zeros when nothing plays into it.
constexpr int kLoud = 1500;

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

size_t Samples(double ms) { return static_cast<size_t>(ms * kRate / 1000); }
double MsOf(double samples) { return samples * 1000 / kRate; }

// Two tones one after the other, with a hard switch between them.
Signal TwoTones(double firstHertz, double firstSeconds, double secondHertz, int rate) {
  return [=](std::int64_t frame, int) {
    const double t = double(frame) / rate;
    return 0.5 * std::sin(2 * M_PI * (t < firstSeconds ? firstHertz : secondHertz) * t);
  };
}

// Something with the density of music, so that the encoder spends its bits and the decoder its
// time as on a real record: a slow chord walk over a bass, a little shimmer and a little noise,
// the two channels a little apart.
double MusicLike(std::int64_t frame, int channel) {
  static const double roots[] = {196.0, 261.6, 220.0, 174.6};
  const double t = double(frame) / 44100;
  const double root = roots[static_cast<int>(t / 2.5) % 4];
  std::uint32_t n = static_cast<std::uint32_t>(frame) * 1664525u + 1013904223u + channel * 7919u;
  n ^= n >> 15;
  n *= 2246822519u;
  n ^= n >> 13;
  const double noise = double(n & 0xffff) / 32768 - 1;
  const double drift = 1 + 0.002 * channel + 0.003 * std::sin(t * 0.7);
  return 0.22 * std::sin(2 * M_PI * root / 2 * t) + 0.14 * std::sin(2 * M_PI * root * drift * t) +
         0.12 * std::sin(2 * M_PI * root * 1.26 * drift * t + channel) +
         0.10 * std::sin(2 * M_PI * root * 1.5 * t) * (0.5 + 0.5 * std::sin(t * 3)) +
         0.04 * std::sin(2 * M_PI * 2637 * t) * std::exp(-std::fmod(t, 0.5) * 8) + 0.03 * noise;
}

long ResidentKiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
  if (fields.size() < 2) return -1;
  return fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// An environment variable removed for the life of the object.
class ScopedUnset {
 public:
  explicit ScopedUnset(const char* name)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qunsetenv(name);
  }
  ~ScopedUnset() {
    if (had_) qputenv(name_, old_);
  }
  ScopedUnset(const ScopedUnset&) = delete;
  ScopedUnset& operator=(const ScopedUnset&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// A PulseAudio server of our own with one null sink, the default for every client started
// while the object lives (this process's SDL, pactl and parec).
class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const QString& sink) : sink_(sink) {
    if (!dir_.isValid()) return;
    QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    const QString runtime = dir_.filePath(QStringLiteral("runtime"));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    env_.emplace_back(std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", QFile::encodeName(runtime)));
    env_.emplace_back(std::make_unique<ScopedEnv>(
        "HOME", QFile::encodeName(dir_.filePath(QStringLiteral("home")))));
    env_.emplace_back(std::make_unique<ScopedEnv>(
        "XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("home")))));
    env_.emplace_back(std::make_unique<ScopedEnv>("PULSE_SINK", sink.toUtf8()));
    if (!server_.Start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
             QStringLiteral("--log-target=newfile:") + dir_.filePath(QStringLiteral("pulse.log")),
             QStringLiteral("--load=module-null-sink sink_name=") + sink,
             QStringLiteral("--load=module-native-protocol-unix")},
            dir_.filePath(QStringLiteral("pulse.out"))))
      return;
    // Asked only once its socket is there, so that pactl does not report the refusals.
    const QString socket = runtime + QStringLiteral("/pulse/native");
    for (int i = 0; i < 100 && !QFileInfo::exists(socket); ++i) QThread::msleep(100);
    for (int i = 0; i < 50 && !ready_; ++i) {
      ready_ = PulseAvailable() && SinkIndex(sink) >= 0;
      if (!ready_) QThread::msleep(100);
    }
  }
  bool Ready() const { return ready_; }
  const QString& Sink() const { return sink_; }

 private:
  QString sink_;
  QTemporaryDir dir_;
  ScopedUnset bus_{"DBUS_SESSION_BUS_ADDRESS"};
  ScopedUnset server_address_{"PULSE_SERVER"};
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  ChildProcess server_;
  bool ready_ = false;
};

// The monitor of a sink recorded by parec, with the moment each part of it arrived.
//
// Aligning the recording with the clock of the commands: a poller notes, every half
// millisecond, how many samples the recording holds and when it first held them. An event found
// in the recording at sample k is then dated by the first moment the recording held sample k,
// which is when the null sink had mixed it. That moment is never before the event itself, so a
// latency found this way can only come out too long, by the time the server takes to hand a
// mixed block to parec (small: parec asks for 2-ms blocks) and by the poll interval.
//
// The blocks are short for a second reason: a stream that starts while the sink has mixed
// ahead is mixed in again from the moment it started (the sink rewinds), but the monitor has
// already handed on the block mixed without it, so the recording misses up to one block of the
// stream's beginning that a card would play. With 10-ms blocks that showed as 0 to 10 ms of
// every file "not heard".
class ClockedRecording {
 public:
  bool Start(const QString& sink) {
    if (!dir_.isValid()) return false;
    path_ = dir_.filePath(QStringLiteral("monitor.raw"));
    if (!parec_.Start(QStringLiteral("parec"),
                      {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                       QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=2"),
                       QStringLiteral("--raw")},
                      path_))
      return false;
    running_ = true;
    poller_ = std::thread([this] { Poll(); });
    for (int i = 0; i < 400 && HeldAt(NowNs()) == 0; ++i) QThread::msleep(10);
    return HeldAt(NowNs()) > 0;
  }

  // Ends the recording after `settleMs` and reads it.
  void Stop(int settleMs = 300) {
    QThread::msleep(static_cast<unsigned long>(settleMs));
    running_ = false;
    if (poller_.joinable()) poller_.join();
    parec_.Terminate();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    samples_.resize(static_cast<size_t>(bytes.size() / 2));
    std::memcpy(samples_.data(), bytes.constData(), samples_.size() * 2);
  }

  const std::vector<std::int16_t>& Data() const { return samples_; }

  // Samples the recording held at time `ns`.
  size_t HeldAt(std::int64_t ns) {
    std::lock_guard lock(mutex_);
    size_t held = 0;
    for (const Arrival& a : arrivals_) {
      if (a.ns > ns) break;
      held = a.count;
    }
    return held;
  }

  // The first moment the recording held sample `index` (-1 when it never did).
  std::int64_t ArrivalOf(size_t index) {
    std::lock_guard lock(mutex_);
    for (const Arrival& a : arrivals_)
      if (a.count > index) return a.ns;
    return -1;
  }

  // The largest block the server handed over at once, in ms.
  double LargestBlockMs() {
    std::lock_guard lock(mutex_);
    size_t largest = 0;
    for (size_t i = 1; i < arrivals_.size(); ++i)
      largest = std::max(largest, arrivals_[i].count - arrivals_[i - 1].count);
    return MsOf(double(largest));
  }

 private:
  struct Arrival {
    std::int64_t ns;
    size_t count;
  };

  void Poll() {
    const QByteArray name = QFile::encodeName(path_);
    size_t last = 0;
    while (running_) {
      struct stat info {};
      if (::stat(name.constData(), &info) == 0) {
        const auto count = static_cast<size_t>(info.st_size / 2);
        if (count != last) {
          const std::int64_t now = NowNs();
          std::lock_guard lock(mutex_);
          arrivals_.push_back({now, count});
          last = count;
        }
      }
      ::usleep(500);
    }
  }

  QTemporaryDir dir_;
  QString path_;
  ChildProcess parec_;
  std::thread poller_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::vector<Arrival> arrivals_;
  std::vector<std::int16_t> samples_;
};

// ---- finding things in the recording ----

bool IsLoud(std::int16_t s) { return s > kLoud || s < -kLoud; }

// The first sample at or after `from` that begins a silence of at least `quietMs`.
std::optional<size_t> SilenceStart(const std::vector<std::int16_t>& x, size_t from,
                                   double quietMs) {
  const size_t quiet = Samples(quietMs);
  size_t lastLoud = from;
  if (from >= x.size() || !IsLoud(x[from])) {
    // Start from a loud sample: before it nothing was playing, so no stop can be found there.
    while (from < x.size() && !IsLoud(x[from])) ++from;
    lastLoud = from;
  }
  for (size_t i = from; i < x.size(); ++i) {
    if (IsLoud(x[i]))
      lastLoud = i;
    else if (i - lastLoud >= quiet)
      return lastLoud + 1;
  }
  return std::nullopt;
}

// The first loud sample at or after `from` that follows at least `quietMs` of silence (which
// may begin before `from`).
std::optional<size_t> SoundStart(const std::vector<std::int16_t>& x, size_t from, double quietMs) {
  const size_t quiet = Samples(quietMs);
  const size_t look = from > quiet ? from - quiet : 0;
  std::optional<size_t> lastLoud;
  for (size_t i = look; i < x.size(); ++i) {
    if (!IsLoud(x[i])) continue;
    if (i >= from && (!lastLoud || i - *lastLoud > quiet)) return i;
    lastLoud = i;
  }
  return std::nullopt;
}

// The first loud sample at or after `from` from which `hertz` is heard: the 10 ms from there
// are loud and carry `hertz` ten times as strongly as `other`.
std::optional<size_t> PitchStart(const std::vector<std::int16_t>& x, size_t from, double hertz,
                                 double other) {
  const size_t window = Samples(10);
  for (size_t i = from; i + window <= x.size(); i += 11) {
    if (Rms(x.data() + i, window) < 5000) continue;
    if (GoertzelPower(x.data() + i, window, hertz, kRate) <
        10 * GoertzelPower(x.data() + i, window, other, kRate))
      continue;
    // A window that began in a silence before the new tone: the tone starts at its first loud
    // sample.
    while (i < x.size() && !IsLoud(x[i])) ++i;
    return i;
  }
  return std::nullopt;
}

struct Figures {
  std::vector<double> values;
  int missed = 0;

  void Add(std::optional<double> v) {
    if (v)
      values.push_back(*v);
    else
      ++missed;
  }
  double Median() const {
    if (values.empty()) return NAN;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Max() const {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
  }
  double Min() const {
    return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
  }
};

void PrintFigures(const QString& what, const Figures& f, double limit) {
  std::printf("  %s median %6.1f ms  max %6.1f ms  (n %zu",
              what.leftJustified(36).toUtf8().constData(), f.Median(), f.Max(), f.values.size());
  if (f.missed) std::printf(", %d not found", f.missed);
  std::printf(")  limit %.0f ms%s\n", limit, f.Max() > limit || f.missed ? "  OVER" : "");
}

// The values one by one, in the order measured.
QString List(const Figures& f, bool sign = false) {
  QString list;
  for (double v : f.values) list += QString::asprintf(sign ? "%+.1f " : "%.1f ", v);
  if (f.missed) list += QStringLiteral("(%1 not found)").arg(f.missed);
  return list.trimmed();
}

// Runs the user-interface thread's side until `pred` holds or `ms` have passed.
template <typename Pred>
bool WaitFor(Pred pred, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents();
    if (pred()) return true;
    QThread::msleep(2);
  }
  return pred();
}

// Records the sink's monitor, or says why the measurement that wanted it is not made.
bool StartRecording(ClockedRecording& recording, const QString& sink) {
  if (recording.Start(sink)) return true;
  std::printf("  (the monitor could not be recorded: not measured)\n");
  return false;
}

// The engine started with its thread, and the folder loaded and played in list order, as the
// game window does at start.
void PlayFolderInOrder(const QString& music) {
  plitkon::EngineStart();
  plitkon::EngineResume();
  Core().PlayOn = true;
  Core().RandomOn = false;
  Core().MusicSources = music;
  LoadMusic(QString());
}

// ---- command latency ----

void MeasureCommandLatency(const QString& folder, const QString& sink) {
  std::printf(
      "Command latency: posted on the user-interface thread -> heard on the null sink's "
      "monitor\n");
  // The first half at 440 Hz, the second at 880 Hz, so that a seek shows as a change of pitch.
  const QString path = folder + QStringLiteral("/halves.mp3");
  if (!EncodeFile(path, {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 30LL * 44100,
                  TwoTones(440, 15, 880, 44100))) {
    std::printf("  (no MP3 encoder: not measured)\n");
    return;
  }
  ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
  ClockedRecording recording;
  if (!StartRecording(recording, sink)) return;
  plitkon::EngineStart();
  plitkon::EngineResume();
  SetCurrentFile(path, 0);
  PostPlayerCommand(kCommandOpen);
  if (!WaitFor([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }, 5000)) {
    std::printf("  (the file did not start: not measured)\n");
    plitkon::EngineStop();
    recording.Stop(0);
    return;
  }

  enum Kind { kPause, kResume, kSeek, kBegin, kFaster, kSlower, kHalf, kWhole, kKinds };
  struct Event {
    Kind kind;
    std::int64_t ns;  // when the command was posted
    size_t held;      // samples recorded by then
  };
  std::vector<Event> events;
  // Irregular gaps, so that commands do not fall on the same phase of the thread's tick.
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> gap(450, 700);
  auto post = [&](Kind kind, auto&& command) {
    QThread::msleep(static_cast<unsigned long>(gap(random)));
    QCoreApplication::processEvents();
    const std::int64_t ns = NowNs();
    command();
    events.push_back({kind, ns, recording.HeldAt(ns)});
  };
  Core().PauseOn = false;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    post(kPause, [] { PauseToggle(); });
    post(kResume, [] { PauseToggle(); });
    post(kSeek, [] {
      Core().SeekPosition.store(17000);
      PostPlayerCommand(kCommandSeek);
    });
    // "В начало" only acts while the file is reported playing or paused.
    WaitFor([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing && !PlayerCommandPending(); },
            2000);
    post(kBegin, [] { ToBeginning(); });
    // Speed is pitch here: the first half's 440 Hz at 200 % is 880 Hz, and back.
    post(kFaster, [] {
      Core().PlaySpeed.store(2000);
      PostPlayerCommand(kCommandSpeed);
    });
    post(kSlower, [] {
      Core().PlaySpeed.store(1000);
      PostPlayerCommand(kCommandSpeed);
    });
    post(kHalf, [] {
      Core().PlaySpeed.store(500);
      PostPlayerCommand(kCommandSpeed);
    });
    post(kWhole, [] {
      Core().PlaySpeed.store(1000);
      PostPlayerCommand(kCommandSpeed);
    });
  }
  QThread::msleep(600);
  plitkon::EngineStop();
  recording.Stop();
  const std::vector<std::int16_t>& x = recording.Data();

  Figures figures[kKinds];
  Figures seekSilence;
  Figures speedSilence;
  for (const Event& e : events) {
    // Nothing mixed before the command can show its effect; a little earlier still, so that a
    // fault in the alignment would show as a short or negative time rather than be skipped.
    const size_t from = e.held > Samples(20) ? e.held - Samples(20) : 0;
    std::optional<size_t> at;
    switch (e.kind) {
      case kPause:
        at = SilenceStart(x, from, 50);
        break;
      case kResume:
        at = SoundStart(x, from, 30);
        break;
      case kSeek:
        at = PitchStart(x, from, 880, 440);
        break;
      case kBegin:
        at = PitchStart(x, from, 440, 880);
        break;
      case kFaster:
        at = PitchStart(x, from, 880, 440);
        break;
      case kSlower:
        at = PitchStart(x, from, 440, 880);
        break;
      case kHalf:
        at = PitchStart(x, from, 220, 440);
        break;
      case kWhole:
        at = PitchStart(x, from, 440, 220);
        break;
      case kKinds:
        break;
    }
    std::optional<double> ms;
    if (at) {
      const std::int64_t arrival = recording.ArrivalOf(*at);
      if (arrival >= 0) ms = double(arrival - e.ns) / 1e6;
    }
    figures[e.kind].Add(ms);
    if (at && e.kind != kPause && e.kind != kResume) {
      // A change of speed across normal replaces the server's stream: the new one should take
      // over without a silence in between (1 ms is 0.4 periods of the lowest tone).
      const bool speed = e.kind == kFaster || e.kind == kSlower || e.kind == kHalf || e.kind == kWhole;
      const auto quiet = SilenceStart(x, from, speed ? 1 : 5);
      (e.kind == kSeek || e.kind == kBegin ? seekSilence : speedSilence)
          .Add(quiet && *quiet < *at ? MsOf(double(*at - *quiet)) : 0.0);
    }
  }
  PrintFigures(QStringLiteral("pause (\"Пауза\": the tone stops)"), figures[kPause],
               kLatencyLimitMs);
  PrintFigures(QStringLiteral("resume (\"Пауза\": the tone again)"), figures[kResume],
               kLatencyLimitMs);
  PrintFigures(QStringLiteral("seek to 17 s (880 Hz heard)"), figures[kSeek], kLatencyLimitMs);
  PrintFigures(QStringLiteral("\"В начало\" (440 Hz heard)"), figures[kBegin], kLatencyLimitMs);
  PrintFigures(QStringLiteral("speed 200 % (440 Hz heard as 880)"), figures[kFaster], kSpeedLimitMs);
  PrintFigures(QStringLiteral("speed 100 % again (440 Hz heard)"), figures[kSlower], kSpeedLimitMs);
  PrintFigures(QStringLiteral("speed 50 % (440 Hz heard as 220)"), figures[kHalf], kSpeedLimitMs);
  PrintFigures(QStringLiteral("speed 100 % again (440 Hz heard)"), figures[kWhole], kSpeedLimitMs);
  std::printf(
      "  (a seek is silent in between for %.1f ms median, %.1f ms max; a change of speed for "
      "%.1f ms median, %.1f ms max; the monitor came in blocks of at most %.1f ms)\n",
      seekSilence.Median(), seekSilence.Max(), speedSilence.Median(), speedSilence.Max(),
      recording.LargestBlockMs());
}

// ---- the end of a file ----

// The rising zero crossing where a tone of `hertz` gives way to one of half its pitch, found at
// least 100 ms after `from`: the first crossing after which the next rising crossing is more
// than one and a half periods of `hertz` away. The end file's two tones meet there in phase, so
// the crossing is the switch to the sample.
std::optional<size_t> PitchHalving(const std::vector<std::int16_t>& x, size_t from, double hertz) {
  const double longer = 1.5 * kRate / hertz;
  std::optional<size_t> previous;
  for (size_t i = from + Samples(100); i < x.size(); ++i) {
    if (!(x[i - 1] < 0 && x[i] >= 0)) continue;
    if (previous && double(i - *previous) > longer) return previous;
    previous = i;
  }
  return std::nullopt;
}

// From a player command to the new file heard: "Следующий" (F6, the menus, the media-player
// service's Next) and an entry chosen in the list, on a running player whose tick never comes
// round in the measurement, so that only the command itself can start the file. The files
// alternate between 440 Hz and 880 Hz, so the new one shows as a change of pitch.
void MeasureTrackChanges(const QString& folder, const QString& sink, const QString& busAddress) {
  std::printf("Track changes: the command given -> the new file heard on the null sink's monitor\n");
  const QString music = folder + QStringLiteral("/changes");
  QDir().mkpath(music);
  for (int i = 0; i < 2; ++i) {
    const double hertz = i == 0 ? 440 : 880;
    if (!EncodeFile(music + QStringLiteral("/%1.mp3").arg(i + 1), {"mp3", AV_CODEC_ID_MP3, 44100, 2},
                    20LL * 44100, TwoTones(hertz, 20, hertz, 44100))) {
      std::printf("  (no MP3 encoder: not measured)\n");
      return;
    }
  }
  ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
  ClockedRecording recording;
  if (!StartRecording(recording, sink)) return;
  plitkon::CreateFrameForm();
  Player().StartTicking(24 * 3600 * 1000);
  PlayFolderInOrder(music);
  // The media-player service under a name of its own, called by a client on a connection of
  // its own, as playerctl would.
  const QString serviceName = kMprisServiceName + QStringLiteral(".bench%1").arg(QCoreApplication::applicationPid());
  TMprisService service(Player(), QDBusConnection::connectToBus(busAddress, QStringLiteral("bench-service")), nullptr,
                        serviceName);
  const bool onTheBus = !busAddress.isEmpty() && service.Register();
  QDBusConnection client = QDBusConnection::connectToBus(busAddress, QStringLiteral("bench-client"));
  if (!WaitFor([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing && !PlayerCommandPending(); }, 5000)) {
    std::printf("  (the list did not start: not measured)\n");
  } else {
    // The playlist window takes F6 and Enter as a user gives them; the game window's menu item
    // "Следующая" is bound to the player as every window's item is.
    // The window reads the settings, but writes none of them back into the user's.
    SetSettingsWritable(false);
    TMusicForm list(Player(), nullptr, QRect(100, 100, 300, 400));
    list.LetListBox(true);  // the lines of the list loaded before the window, as on F5
    list.show();
    QAction menuNext(QStringLiteral("Следующая"));
    plitkon::BindPlayerAction(&menuNext, plitkon::PlayerAction::Next);
    enum class Way { Next, Chosen, BusNext, KeyF6, KeyEnter, MenuNext };
    struct Event {
      Way way;
      double hertz;     // the pitch of the file that should start
      std::int64_t ns;  // when the command was given
      size_t held;
    };
    std::vector<Event> events;
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> gap(700, 1000);
    const bool bus = onTheBus && client.isConnected();
    std::vector<Way> kinds{Way::Next, Way::Chosen, Way::KeyF6, Way::KeyEnter, Way::MenuNext};
    if (bus) kinds.push_back(Way::BusNext);
    for (int round = 0; round < 6 * static_cast<int>(kinds.size()); ++round) {
      WaitFor([] { return false; }, gap(random));
      const Way way = kinds[static_cast<size_t>(round) % kinds.size()];
      const int next = (Player().State().PlayIndex + 1) % 2;
      if (way == Way::KeyEnter) list.ListBox1()->SelectEntry(next);
      const std::int64_t ns = NowNs();
      if (way == Way::Chosen) {
        PlayEntry(next);
      } else if (way == Way::Next) {
        NextTrack();
      } else if (way == Way::KeyF6) {
        QTest::keyClick(list.ListBox1(), Qt::Key_F6);
      } else if (way == Way::KeyEnter) {
        QTest::keyClick(list.ListBox1(), Qt::Key_Return);
      } else if (way == Way::MenuNext) {
        menuNext.trigger();
      } else {
        client.asyncCall(QDBusMessage::createMethodCall(serviceName, QStringLiteral("/org/mpris/MediaPlayer2"),
                                                        QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                        QStringLiteral("Next")));
      }
      events.push_back({way, next == 0 ? 440.0 : 880.0, ns, recording.HeldAt(ns)});
    }
    WaitFor([] { return false; }, 800);
    plitkon::EngineStop();
    recording.Stop();
    const std::vector<std::int16_t>& x = recording.Data();
    std::map<Way, Figures> figures;
    for (const Event& e : events) {
      const size_t from = e.held > Samples(20) ? e.held - Samples(20) : 0;
      const auto at = PitchStart(x, from, e.hertz, e.hertz == 440 ? 880 : 440);
      std::optional<double> ms;
      if (at) {
        const std::int64_t arrival = recording.ArrivalOf(*at);
        if (arrival >= 0) ms = double(arrival - e.ns) / 1e6;
      }
      figures[e.way].Add(ms);
    }
    PrintFigures(QStringLiteral("\"Следующий\" (the other pitch heard)"), figures[Way::Next], 150);
    PrintFigures(QStringLiteral("an entry chosen (its pitch heard)"), figures[Way::Chosen], 150);
    PrintFigures(QStringLiteral("F6 in the playlist window"), figures[Way::KeyF6], 150);
    PrintFigures(QStringLiteral("Enter on a line"), figures[Way::KeyEnter], 150);
    PrintFigures(QStringLiteral("the menu item \"Следующая\""), figures[Way::MenuNext], 150);
    if (bus)
      PrintFigures(QStringLiteral("media-player Next (bus call)"), figures[Way::BusNext], 150);
    else
      std::printf("  (no session bus: the media-player service's Next not measured)\n");
    Player().StopTicking();
    plitkon::DestroyFrameForm();
    return;
  }
  plitkon::EngineStop();
  recording.Stop(0);
  Player().StopTicking();
  plitkon::DestroyFrameForm();
}

void MeasureEndOfFile(const QString& folder, const QString& sink) {
  std::printf(
      "End of a file: the file's last sample heard -> the output silent "
      "(+ late, - cut short)\n");
  // 0.3 s at 880 Hz, then 1.2 s at 440 Hz. Sound running on past the end would be the ring's
  // next content, the file's beginning again, and show as 880 Hz. The end is placed by the
  // switch of pitch, so that a start heard late or clipped does not move it.
  // A short file finds its end with the first fill of the ring; a longer one seconds before
  // the end, while the playback thread ticks slowly, and is polled closely only near it.
  constexpr double kHead = 0.3;
  struct Kind {
    const char* name;
    Encoding encoding;
    double length;
    int runs;
  };
  const Kind kinds[] = {{"WAV", {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2}, 1.5, 5},
                        {"MP3", {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 1.5, 5},
                        {"MP3", {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 14.0, 2}};
  ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
  for (const Kind& kind : kinds) {
    const QString path =
        folder + QStringLiteral("/end.") + QString::fromLatin1(kind.encoding.container);
    if (!EncodeFile(path, kind.encoding, static_cast<std::int64_t>(kind.length * 44100),
                    TwoTones(880, kHead, 440, 44100))) {
      std::printf("  %s: the file could not be written\n", kind.name);
      continue;
    }
    ClockedRecording recording;
    if (!StartRecording(recording, sink)) return;
    plitkon::EngineStart();
    plitkon::EngineResume();
    std::vector<size_t> starts;
    std::vector<size_t> stops;
    for (int run = 0; run < kind.runs; ++run) {
      starts.push_back(recording.HeldAt(NowNs()));
      SetCurrentFile(path, 0);
      PostPlayerCommand(kCommandOpen);
      WaitFor([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }, 3000);
      WaitFor([] { return Player().State().PlayerMode.load() == PlaybackMode::Stopped; },
              static_cast<int>(kind.length * 1000) + 3500);
      stops.push_back(recording.HeldAt(NowNs()));
      QThread::msleep(300);
    }
    plitkon::EngineStop();
    recording.Stop();
    const std::vector<std::int16_t>& x = recording.Data();

    Figures over, ringHeard, dropped, headLost, told;
    for (size_t run = 0; run < starts.size(); ++run) {
      const size_t start = starts[run];
      const auto onset = SoundStart(x, start, 100);
      const auto change = onset ? PitchHalving(x, *onset, 880) : std::nullopt;
      // The end: the first silence of 200 ms after the switch.
      const auto silent = change ? SilenceStart(x, *change, 200) : std::nullopt;
      if (!silent) {
        over.Add(std::nullopt);
        continue;
      }
      headLost.Add(kHead * 1000 - MsOf(double(*change - *onset)));
      const double fileEnd = double(*change) + (kind.length - kHead) * kRate;
      over.Add(MsOf(double(*silent) - fileEnd));
      told.Add(MsOf(double(stops[run]) - fileEnd));
      // Whatever is heard after the file's end: the end late, or the ring's beginning again.
      const auto end = static_cast<size_t>(fileEnd);
      double ring = 0;
      if (*silent > end + Samples(2)) {
        const size_t n = *silent - end;
        if (GoertzelPower(x.data() + end, n, 880, kRate) >
            GoertzelPower(x.data() + end, n, 440, kRate))
          ring = MsOf(double(n));
      }
      ringHeard.Add(ring);
      // Drop-outs inside the file: silences of 5 ms or more between its first and last sound.
      double gap = 0;
      for (size_t i = *onset;;) {
        const auto quiet = SilenceStart(x, i, 5);
        if (!quiet || *quiet >= *silent) break;
        const auto back = SoundStart(x, *quiet, 0);
        if (!back || *back >= *silent) break;
        gap += MsOf(double(*back - *quiet));
        i = *back;
      }
      dropped.Add(gap);
    }
    std::printf(
        "  %s %.1f s, %d runs: %s ms  limit +-%.0f ms%s\n", kind.name, kind.length, kind.runs,
        qPrintable(List(over, true)), kEndLimitMs,
        over.missed || over.Max() > kEndLimitMs || over.Min() < -kEndLimitMs ? "  OVER" : "");
    std::printf("    the file's beginning heard after its end: %s ms\n",
                qPrintable(List(ringHeard)));
    std::printf("    start of the file not heard: %s ms; drop-outs inside: %s ms\n",
                qPrintable(List(headLost)), qPrintable(List(dropped)));
    std::printf("    the player told the file is over (stopped) after its last sample: %s ms\n",
                qPrintable(List(told, true)));
  }
}

// ---- gapless ----

// A 440-Hz tone at `rate` from `from` seconds on: cut anywhere, the parts follow in phase.
Signal ToneFrom(double from, int rate) {
  return [=](std::int64_t frame, int) { return 0.5 * std::sin(2 * M_PI * 440 * (from + double(frame) / rate)); };
}

void MeasureGapless(const QString& folder, const QString& sink) {
  std::printf("Gapless: one tone cut into two files at 4 s, played as a folder by the player; the longest\n"
              "silence heard between the first sound and the last (a zero crossing alone is < 0.1 ms)\n");
  struct Case {
    const char* name;
    Encoding first;
    Encoding second;  // unused for MIDI
    bool midi;
  };
  const Encoding flac{"flac", AV_CODEC_ID_FLAC, 44100, 2};
  const Encoding mp3{"mp3", AV_CODEC_ID_MP3, 44100, 2};
  const Case cases[] = {{"FLAC 44.1 kHz -> FLAC 44.1 kHz", flac, flac, false},
                        {"FLAC 44.1 kHz -> FLAC 48 kHz mono", flac, {"flac", AV_CODEC_ID_FLAC, 48000, 1}, false},
                        {"MP3 (LAME) -> MP3 (LAME)", mp3, mp3, false},
                        {"WAV -> MIDI (its synthesizer)", {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2}, flac, true}};
  ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
  plitkon::CreateFrameForm();
  Player().StartTicking(24 * 3600 * 1000);
  constexpr double kCut = 4.0;
  constexpr int kRuns = 3;
  for (const Case& c : cases) {
    Figures silence;
    for (int run = 0; run < kRuns; ++run) {
      const QString music = folder + QStringLiteral("/gapless_%1_%2").arg(&c - cases).arg(run);
      QDir().mkpath(music);
      const QString ext = QString::fromLatin1(c.first.container);
      bool written = EncodeFile(music + QStringLiteral("/1.") + ext, c.first, std::int64_t(kCut * c.first.rate),
                                ToneFrom(0, c.first.rate));
      if (c.midi)
        written = written && WriteBytes(music + QStringLiteral("/2.mid"), OneNoteMidi(69, 8));
      else
        written = written && EncodeFile(music + QStringLiteral("/2.") + QString::fromLatin1(c.second.container),
                                        c.second, std::int64_t(2.0 * c.second.rate), ToneFrom(kCut, c.second.rate));
      if (!written) {
        silence.Add(std::nullopt);
        continue;
      }
      ClockedRecording recording;
      if (!StartRecording(recording, sink)) return;
      PlayFolderInOrder(music);
      const bool second = WaitFor([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }, 5000) &&
                          WaitFor([] { return Player().State().PlayIndex == 1; }, int(kCut * 1000) + 5000);
      // The second file plays on for a while; only its start matters.
      WaitFor([] { return false; }, 1500);
      plitkon::EngineStop();
      recording.Stop();
      const std::vector<std::int16_t>& x = recording.Data();
      // The synthesizer's note may be soft: any sound counts, as for the silence itself.
      const auto sounds = [](std::int16_t v) { return std::abs(int(v)) >= 300; };
      size_t first = 0;
      while (first < x.size() && !sounds(x[first])) ++first;
      size_t last = x.size();
      while (last > first && !sounds(x[last - 1])) --last;
      size_t quiet = 0;
      size_t longest = 0;
      for (size_t i = first; i < last; ++i) {
        quiet = sounds(x[i]) ? 0 : quiet + 1;
        longest = std::max(longest, quiet);
      }
      if (!second || last - first < Samples(kCut * 1000))
        silence.Add(std::nullopt);
      else
        silence.Add(MsOf(double(longest)));
    }
    std::printf("  %s: %s ms\n", c.name, qPrintable(List(silence)));
  }
  Player().StopTicking();
  plitkon::DestroyFrameForm();
}

// ---- memory over many files ----

void MeasureMemory(const QString& folder) {
  std::printf(
      "Memory: 500 short files (0.3 s, WAV and MP3 by turns) played in a row by the "
      "player tick, SDL dummy output\n");
  const QString wav = folder + QStringLiteral("/tone.wav");
  const QString mp3 = folder + QStringLiteral("/tone.mp3");
  if (!EncodeTone(wav, {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2}, 0.3, 440) ||
      !EncodeTone(mp3, {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 0.3, 660)) {
    std::printf("  (the files could not be written)\n");
    return;
  }
  const QString list = folder + QStringLiteral("/many");
  QDir().mkpath(list);
  constexpr int kFiles = 500;
  for (int i = 0; i < kFiles; ++i) {
    const bool odd = i % 2;
    QFile::copy(odd ? mp3 : wav, list + QStringLiteral("/%1.").arg(i, 3, 10, QChar(u'0')) +
                                     (odd ? QStringLiteral("mp3") : QStringLiteral("wav")));
  }
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  int started = 0;
  int messages = 0;
  plitkon::EngineStart();
  Core().PlayOn = true;
  Core().PauseOn = false;
  Core().RandomOn = false;
  QObject watcher;
  QObject::connect(&Player(), &TMusicPlayer::TrackStarted, &watcher,
                   [&started](int) { ++started; });
  QObject::connect(&Player(), &TMusicPlayer::MessageWanted, &watcher, [&messages](const QString&) { ++messages; });
  Core().MusicSources = list;
  LoadMusic(QString());
  // At the player's fastest speed: what is kept per file does not depend on it, and the files
  // take half as long.
  Core().RequestedSpeed = 2000;
  plitkon::EngineResume();

  long after10 = -1;
  long after500 = -1;
  int seenPlaying = 0;
  int lastCounted = 0;
  QElapsedTimer clock;
  clock.start();
  // The player tick, faster than its timer, so that the next file starts soon after the last.
  while (clock.elapsed() < 600000 && after500 < 0 && messages == 0) {
    QCoreApplication::processEvents();
    if (Player().State().PlayerMode.load() == PlaybackMode::Playing && lastCounted != started) {
      lastCounted = started;
      ++seenPlaying;
    }
    // The 11th start means that the 10th file has ended; the 501st, the 500th.
    if (started == 11 && after10 < 0) after10 = ResidentKiB();
    if (started == kFiles + 1) after500 = ResidentKiB();
    PlayerTick();
    QThread::msleep(10);
  }
  const double seconds = clock.elapsed() / 1000.0;
  plitkon::EngineStop();
  std::printf("  resident after 10 files   %8ld KiB\n", after10);
  std::printf("  resident after 500 files  %8ld KiB  (%+ld KiB, %+.2f KiB per file)\n", after500,
              after500 - after10, double(after500 - after10) / (kFiles - 10));
  std::printf("  (%d files started, %d seen playing, %d open failures, %.0f s at speed 2000)\n",
              std::max(0, started - 1), seenPlaying, messages, seconds);
}

int MakeMusic(const QString& path, const Encoding& encoding, double seconds) {
  const bool ok = EncodeFile(path, encoding, static_cast<std::int64_t>(seconds * 44100), MusicLike);
  if (!ok) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The player's hidden frame is a widget: the track changes need a widget application.
  QApplication app(argc, argv);
  TMusicPlayer player;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() == 4 && arguments[1] == u"--make-mp3")
    return MakeMusic(arguments[2], {"mp3", AV_CODEC_ID_MP3, 44100, 2}, arguments[3].toDouble());
  if (arguments.size() == 4 && arguments[1] == u"--make-wav")
    return MakeMusic(arguments[2], {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2}, arguments[3].toDouble());
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  if (arguments.size() == 2 && arguments[1] == u"--memory") {
    if (::setpriority(PRIO_PROCESS, 0, 10) != 0) std::perror("setpriority");
    MeasureMemory(folder.path());
    return 0;
  }

  // The memory run mostly waits for its files to play; it runs beside the sound measurements,
  // in a process of its own (the engine is one per process), at a lower priority so that it
  // disturbs their timing as little as may be. `--sound` leaves it out.
  const bool soundOnly = arguments.size() == 2 && (arguments[1] == u"--sound" || arguments[1] == u"--gapless");
  const bool gaplessOnly = arguments.size() == 2 && arguments[1] == u"--gapless";
  ChildProcess memory;
  const QString memoryOutput = folder.filePath(QStringLiteral("memory.txt"));
  const bool memoryStarted = !soundOnly && memory.Start(QCoreApplication::applicationFilePath(),
                                                        {QStringLiteral("--memory")}, memoryOutput);

  {
    // The private sound server hides the session bus from its own start; the media-player
    // service is measured on it all the same.
    const QString busAddress = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString sink = QStringLiteral("plitkon_bench_%1").arg(QCoreApplication::applicationPid());
    PrivateSoundServer server(sink);
    if (server.Ready() && gaplessOnly) {
      MeasureGapless(folder.path(), sink);
    } else if (server.Ready()) {
      MeasureCommandLatency(folder.path(), sink);
      MeasureTrackChanges(folder.path(), sink, busAddress);
      MeasureEndOfFile(folder.path(), sink);
      MeasureGapless(folder.path(), sink);
    } else {
      std::printf("(no PulseAudio server could be started: latency and end not measured)\n");
    }
  }

  if (soundOnly) return 0;
  if (!memoryStarted) {
    MeasureMemory(folder.path());
    return 0;
  }
  memory.Wait();
  QFile output(memoryOutput);
  if (output.open(QIODevice::ReadOnly)) std::fputs(output.readAll().constData(), stdout);
  return 0;
}
