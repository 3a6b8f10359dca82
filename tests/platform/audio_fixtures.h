#pragma once
// Sound files made at run time for the audio tests, and the means to listen to what came out:
// tones encoded with libavcodec into MP3, FLAC or WAV; MIDI files written byte by byte; the
// PulseAudio null sink's monitor recorded with parec; a pitch estimate by Goertzel scan.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QtGlobal>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace audio_fixtures {

// Amplitude (-1..1) of channel `channel` at frame `frame`.
using Signal = std::function<double(std::int64_t frame, int channel)>;

inline Signal Sine(double hertz, int rate, double amplitude = 0.5) {
  return
      [=](std::int64_t frame, int) { return amplitude * std::sin(2 * M_PI * hertz * double(frame) / rate); };
}

struct Encoding {
  const char* container;  // "mp3", "flac", "wav"
  AVCodecID codec;        // AV_CODEC_ID_MP3, _FLAC, _PCM_U8, _PCM_S16LE
  int rate;
  int channels;
};

inline void PutSample(AVFrame* frame, AVSampleFormat format, int channels, int index, int channel, double v) {
  v = std::max(-1.0, std::min(1.0, v));
  const bool planar = av_sample_fmt_is_planar(format);
  const int at = planar ? index : index * channels + channel;
  uint8_t* plane = frame->extended_data[planar ? channel : 0];
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      plane[at] = static_cast<uint8_t>(std::lround(v * 127) + 128);
      break;
    case AV_SAMPLE_FMT_S16:
      reinterpret_cast<int16_t*>(plane)[at] = static_cast<int16_t>(std::lround(v * 32767));
      break;
    case AV_SAMPLE_FMT_S32:
      reinterpret_cast<int32_t*>(plane)[at] = static_cast<int32_t>(std::lround(v * 2147483647.0));
      break;
    case AV_SAMPLE_FMT_FLT:
      reinterpret_cast<float*>(plane)[at] = static_cast<float>(v);
      break;
    default:
      reinterpret_cast<double*>(plane)[at] = v;
      break;
  }
}

// Encodes `frames` frames of `signal` into `path`. False on any failure.
inline bool EncodeFile(const QString& path, const Encoding& e, std::int64_t frames, const Signal& signal) {
  const QByteArray name = QFile::encodeName(path);
  const AVCodec* codec =
      e.codec == AV_CODEC_ID_MP3 ? avcodec_find_encoder_by_name("libmp3lame") : avcodec_find_encoder(e.codec);
  if (!codec) return false;
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, e.container, name.constData()) < 0) return false;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVStream* stream = avformat_new_stream(out, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = ctx && stream && frame && packet;
  if (ok) {
    ctx->sample_rate = e.rate;
    av_channel_layout_default(&ctx->ch_layout, e.channels);
    ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (e.codec == AV_CODEC_ID_FLAC) ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    ctx->bit_rate = 128000;
    ctx->time_base = AVRational{1, e.rate};
    if (out->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(ctx, codec, nullptr) >= 0 &&
         avcodec_parameters_from_context(stream->codecpar, ctx) >= 0;
  }
  if (ok) {
    stream->time_base = ctx->time_base;
    ok = avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(out, nullptr) >= 0;
  }
  auto drain = [&]() {
    while (ok) {
      const int got = avcodec_receive_packet(ctx, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) {
        ok = false;
        return;
      }
      av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
      packet->stream_index = stream->index;
      ok = av_interleaved_write_frame(out, packet) >= 0;
    }
  };
  const int chunk = ctx && ctx->frame_size > 0 ? ctx->frame_size : 1024;
  for (std::int64_t done = 0; ok && done < frames; done += chunk) {
    const int n = static_cast<int>(std::min<std::int64_t>(chunk, frames - done));
    av_frame_unref(frame);
    frame->nb_samples = n;
    frame->format = ctx->sample_fmt;
    frame->sample_rate = e.rate;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    ok = av_frame_get_buffer(frame, 0) >= 0;
    for (int i = 0; ok && i < n; ++i)
      for (int c = 0; c < e.channels; ++c)
        PutSample(frame, ctx->sample_fmt, e.channels, i, c, signal(done + i, c));
    frame->pts = done;
    if (ok) ok = avcodec_send_frame(ctx, frame) >= 0;
    drain();
  }
  if (ok) ok = avcodec_send_frame(ctx, nullptr) >= 0;
  drain();
  if (ok) ok = av_write_trailer(out) >= 0;
  if (out && out->pb) avio_closep(&out->pb);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  avformat_free_context(out);
  return ok;
}

inline bool EncodeTone(const QString& path, const Encoding& e, double seconds, double hertz) {
  return EncodeFile(path, e, static_cast<std::int64_t>(seconds * e.rate), Sine(hertz, e.rate));
}

// ---- MIDI ----

inline void PutVariable(QByteArray& out, std::uint32_t value) {
  unsigned char bytes[4];
  int n = 0;
  bytes[n++] = value & 0x7f;
  while ((value >>= 7) != 0) bytes[n++] = static_cast<unsigned char>(0x80 | (value & 0x7f));
  while (n > 0) out.append(static_cast<char>(bytes[--n]));
}

inline void PutBig(QByteArray& out, std::uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// One event of a track: delta ticks and the raw bytes after them.
struct MidiEvent {
  std::uint32_t delta;
  QByteArray bytes;
};

inline QByteArray Track(const std::vector<MidiEvent>& events) {
  QByteArray body;
  for (const MidiEvent& e : events) {
    PutVariable(body, e.delta);
    body.append(e.bytes);
  }
  QByteArray track("MTrk");
  PutBig(track, static_cast<std::uint32_t>(body.size()), 4);
  return track + body;
}

inline QByteArray SmfFile(int format, std::uint16_t division, const std::vector<QByteArray>& tracks) {
  QByteArray file("MThd");
  PutBig(file, 6, 4);
  PutBig(file, static_cast<std::uint32_t>(format), 2);
  PutBig(file, static_cast<std::uint32_t>(tracks.size()), 2);
  PutBig(file, division, 2);
  for (const QByteArray& t : tracks) file += t;
  return file;
}

inline QByteArray Tempo(std::uint32_t microsecondsPerQuarter) {
  QByteArray b("\xff\x51\x03", 3);
  PutBig(b, microsecondsPerQuarter, 3);
  return b;
}
inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}
inline QByteArray EndOfTrack() { return QByteArray("\xff\x2f\x00", 3); }

// A format-0 file at 480 ticks per quarter and 120 beats per minute that holds `note` (on
// program `program`) for `quarters` quarter notes: (quarters / 2) seconds.
inline QByteArray OneNoteMidi(int note, std::uint32_t quarters, int program = 79) {
  return SmfFile(0, 480,
                 {Track({{0, Tempo(500000)},
                         {0, Bytes({0xc0, program})},
                         {0, Bytes({0x90, note, 100})},
                         {480 * quarters, Bytes({0x80, note, 0})},
                         {0, EndOfTrack()}})});
}

inline QByteArray RiffMidi(const QByteArray& smf) {
  QByteArray data("data");
  const auto size = static_cast<std::uint32_t>(smf.size());
  for (int i = 0; i < 4; ++i) data.append(static_cast<char>((size >> (8 * i)) & 0xff));
  data += smf;
  if (smf.size() % 2) data.append('\0');
  QByteArray riff("RIFF");
  const auto total = static_cast<std::uint32_t>(4 + data.size());
  for (int i = 0; i < 4; ++i) riff.append(static_cast<char>((total >> (8 * i)) & 0xff));
  return riff + "RMID" + data;
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- listening ----

// A program run with plain fork and exec, its standard output into a file. QProcess starts its
// children in a way (a vfork-like clone) that leaves ThreadSanitizer blind to the parent's
// locking afterwards, and these tests are run under it.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Terminate(); }

  bool Start(const QString& program, const QStringList& arguments, const QString& outputPath) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return false;
    std::vector<QByteArray> strings{QFile::encodeName(path)};
    for (const QString& a : arguments) strings.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray output = QFile::encodeName(outputPath);
    const int fd = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fd);
    return pid_ > 0;
  }

  // Waits for the program to end by itself; true when it exited with status 0.
  bool Wait() {
    if (pid_ <= 0) return false;
    int status = 0;
    const bool done = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = -1;
    return done;
  }

  void Terminate() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Mono 16-bit samples of what a sink played while recording ran. parec writes to a file of its
// own, so the recording never waits on the test's thread.
class MonitorRecording {
 public:
  static constexpr int kRate = 44100;

  // Starts recording the monitor of `sink`. False when PulseAudio or parec is missing. The
  // sink mixes in blocks of about half the recorder's latency; a shorter one shows more
  // closely what a sound card would play where the sink takes back what it has mixed.
  bool Start(const QString& sink, int latencyMs = 20) {
    if (!file_.open()) return false;
    if (!parec_.Start(
            QStringLiteral("parec"),
            {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
             QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
             QStringLiteral("--latency-msec=%1").arg(latencyMs), QStringLiteral("--raw")},
            file_.fileName()))
      return false;
    // The stream is set up once the first bytes arrive.
    for (int i = 0; i < 200 && QFileInfo(file_.fileName()).size() == 0; ++i) QThread::msleep(25);
    from_ = QFileInfo(file_.fileName()).size();
    return parec_.Running() && from_ > 0;
  }

  // Milliseconds of the sink's sound recorded since the start.
  qint64 RecordedMs() const {
    return (QFileInfo(file_.fileName()).size() - from_) / 2 * 1000 / kRate;
  }

  // Waits until `ms` more of the sink's sound have been recorded than when called: the sink's
  // clock says when, not this thread's, which a busy machine may run late or early against it.
  // False when the recorder falls silent for good.
  bool RecordMore(int ms) {
    const qint64 until = RecordedMs() + ms;
    QElapsedTimer deadline;
    deadline.start();
    while (RecordedMs() < until) {
      if (deadline.elapsed() > ms + 10000) return false;
      QThread::msleep(10);
    }
    return true;
  }

  // Stops recording once what was played has come through: the null sink hands its monitor
  // what it mixed in blocks, somewhat late, so settleMs more of its sound are recorded first.
  std::vector<std::int16_t> Stop(int settleMs = 500) {
    RecordMore(settleMs);
    parec_.Terminate();
    QFile recorded(file_.fileName());
    std::vector<std::int16_t> samples;
    if (!recorded.open(QIODevice::ReadOnly) || !recorded.seek(from_)) return samples;
    const QByteArray bytes = recorded.readAll();
    samples.resize(static_cast<size_t>(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
  }

 private:
  QTemporaryFile file_;
  ChildProcess parec_;
  qint64 from_ = 0;
};

inline double GoertzelPower(const std::int16_t* samples, size_t count, double hertz, int rate) {
  const double w = 2 * M_PI * hertz / rate;
  const double coefficient = 2 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const double s0 = samples[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double(count) * count);
}

// The strongest frequency between 100 and 2000 Hz, to 2 Hz.
inline double DominantFrequency(const std::int16_t* samples, size_t count, int rate) {
  double best = 0;
  double bestPower = -1;
  for (double f = 100; f <= 2000; f += 2) {
    const double p = GoertzelPower(samples, count, f, rate);
    if (p > bestPower) {
      bestPower = p;
      best = f;
    }
  }
  return best;
}

inline double Rms(const std::int16_t* samples, size_t count) {
  double sum = 0;
  for (size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
  return count ? std::sqrt(sum / count) : 0;
}

// Milliseconds of `samples` (at `rate`) in 10-ms windows louder than `threshold` RMS.
inline int LoudMs(const std::vector<std::int16_t>& samples, int rate, double threshold) {
  const size_t window = static_cast<size_t>(rate / 100);
  int loud = 0;
  for (size_t at = 0; at + window <= samples.size(); at += window)
    if (Rms(samples.data() + at, window) > threshold) loud += 10;
  return loud;
}

inline QString Pactl(const QStringList& arguments, bool* ok = nullptr) {
  QTemporaryFile output;
  ChildProcess pactl;
  const bool done =
      output.open() && pactl.Start(QStringLiteral("pactl"), arguments, output.fileName()) && pactl.Wait();
  if (ok) *ok = done;
  return QString::fromUtf8(output.readAll()).trimmed();
}

// The index of the sink named `name`, or -1.
inline int SinkIndex(const QString& name) {
  const QStringList lines =
      Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).split(u'\n');
  for (const QString& line : lines) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() > 1 && fields[1] == name) return fields[0].toInt();
  }
  return -1;
}

// True when a PulseAudio server answers (the test runner starts one).
inline bool PulseAvailable() {
  bool ok = false;
  Pactl({QStringLiteral("info")}, &ok);
  return ok;
}

// A null sink of the test's own, removed again at the end.
class OwnNullSink {
 public:
  explicit OwnNullSink(const QString& name) {
    module_ = Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                     QStringLiteral("sink_name=") + name});
    index_ = SinkIndex(name);
  }
  ~OwnNullSink() {
    if (!module_.isEmpty()) Pactl({QStringLiteral("unload-module"), module_});
  }
  int Index() const { return index_; }

 private:
  QString module_;
  int index_ = -1;
};

// A null sink of the test's own that this process's output goes to and that the test records:
// tests running side by side in other processes neither hear it nor are heard.
class ListeningSink {
 public:
  ListeningSink()
      : name_(QStringLiteral("plitkon_listen_%1").arg(QCoreApplication::applicationPid())),
        sink_(name_),
        pin_("PULSE_SINK", name_.toUtf8()),
        driver_("SDL_AUDIODRIVER", "pulseaudio") {}
  bool Ready() const { return sink_.Index() >= 0; }
  bool StartRecording(int latencyMs = 20) { return recording_.Start(name_, latencyMs); }
  bool RecordMore(int ms) { return recording_.RecordMore(ms); }
  std::vector<std::int16_t> StopRecording() { return recording_.Stop(); }

 private:
  QString name_;
  OwnNullSink sink_;
  ScopedEnv pin_;
  ScopedEnv driver_;
  MonitorRecording recording_;
};

// A null sink of the test's own for this process's output (PULSE_SINK) that works in short
// blocks, as a sound card does. An idle null sink renders blocks of two seconds, and a stream
// that starts meanwhile is taken only after the block (a card's sink rewinds instead); a
// recorder of its monitor at a short latency keeps the blocks short.
class ShortBlockSink {
 public:
  ShortBlockSink()
      : name_(QStringLiteral("plitkon_short_%1").arg(QCoreApplication::applicationPid())),
        sink_(name_),
        pin_("PULSE_SINK", name_.toUtf8()) {
    ready_ = sink_.Index() >= 0 && recording_.Start(name_);
  }
  bool Ready() const { return ready_; }

 private:
  QString name_;
  OwnNullSink sink_;
  ScopedEnv pin_;
  MonitorRecording recording_;
  bool ready_ = false;
};

// A PulseAudio server of the test's own, with one null sink, on an address of its own that
// PULSE_SERVER names while the object lives; it can be stopped (as a server that is killed or
// restarted) and started again at the same address.
class OwnSoundServer {
 public:
  explicit OwnSoundServer(const QString& sink)
      : sink_(sink),
        address_("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + dir_.path() +
                                                   QStringLiteral("/runtime/pulse/native"))) {
    for (const char* folder : {"runtime", "home"}) QDir(dir_.path()).mkpath(QString::fromUtf8(folder));
    ::chmod(QFile::encodeName(dir_.filePath(QStringLiteral("runtime"))).constData(), 0700);
  }
  ~OwnSoundServer() { Stop(); }

  // Starts the server (again); true once it answers.
  bool Start() {
    if (!dir_.isValid()) return false;
    {
      // Its own runtime folder and home, and no session bus, or it would find the test runner's
      // server running.
      ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath(QStringLiteral("runtime"))));
      ScopedEnv home("HOME", QFile::encodeName(dir_.filePath(QStringLiteral("home"))));
      const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
      const bool started = server_.Start(QStringLiteral("pulseaudio"),
                         {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                          QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                          QStringLiteral("--load=module-null-sink sink_name=") + sink_,
                          QStringLiteral("--load=module-native-protocol-unix")},
                         dir_.filePath(QStringLiteral("server.log")));
      if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
      if (!started) return false;
    }
    for (int i = 0; i < 100; ++i) {
      if (QFileInfo::exists(dir_.filePath(QStringLiteral("runtime/pulse/native"))) && PulseAvailable())
        return true;
      QThread::msleep(50);
    }
    return false;
  }
  // Ends the server; returns once it has gone.
  void Stop() { server_.Terminate(); }

 private:
  QString sink_;
  QTemporaryDir dir_;
  ScopedEnv address_;
  ChildProcess server_;
};

}  // namespace audio_fixtures
