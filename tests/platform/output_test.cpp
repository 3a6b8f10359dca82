// The looping output buffer: what its callback makes of the ring (widening, resampling by
// frequency, silence where nothing was written), the rules of writing into it, real play
// through SDL's dummy driver, and play through the sound server's own stream on a null sink.
#include "platform/AudioOutput.h"
#include "platform/audio_fixtures.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace audio_fixtures;
using namespace plitkon;

std::vector<std::uint8_t> Ramp(const PcmFormat& f, int frames) {
  std::vector<std::uint8_t> bytes(static_cast<size_t>(frames * f.BlockAlign()));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < f.channels; ++c) {
      if (f.bits == 8) {
        bytes[size_t(i * f.channels + c)] = static_cast<std::uint8_t>(60 + i + c);
      } else {
        const auto v = static_cast<std::int16_t>(i * 100 - 3000 + c * 7);
        std::memcpy(&bytes[size_t((i * f.channels + c) * 2)], &v, 2);
      }
    }
  return bytes;
}

// The sample the callback should make of frame i, channel c of Ramp.
int RampSample(const PcmFormat& f, int i, int c) {
  if (f.channels == 1) c = 0;
  return f.bits == 8 ? (60 + i + c - 128) * 256 : i * 100 - 3000 + c * 7;
}

struct RenderCase {
  const char* what;
  PcmFormat format;
  std::uint32_t frequency;
  // Device frame n plays source position n * numerator / denominator.
  int numerator;
  int denominator;
};

TEST(LoopingBuffer, RendersTheRingWidenedResampledAndSilentWhereNothingWasWritten) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioOutputDevice device(AudioOutputInfo{});
  ASSERT_TRUE(device.Ready());
  const RenderCase cases[] = {
      {"16-bit stereo as it is", {1000, 2, 16}, 1000, 1, 1},
      {"8-bit mono widened to both sides", {1000, 1, 8}, 1000, 1, 1},
      {"twice the frequency skips every other frame", {1000, 2, 16}, 2000, 2, 1},
      {"half the frequency puts midpoints between frames", {1000, 2, 16}, 500, 1, 2},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<LoopingBuffer> buffer;
    const int ringFrames = 100;
    ASSERT_EQ(
        LoopingBuffer::Create(device, c.format, std::uint32_t(ringFrames * c.format.BlockAlign()), buffer),
        kAudioOk);
    ASSERT_EQ(buffer->SetFrequency(c.frequency), kAudioOk);
    const int written = 80;
    const std::vector<std::uint8_t> ramp = Ramp(c.format, written);
    ASSERT_EQ(buffer->Write(0, ramp.data(), std::uint32_t(ramp.size())), kAudioOk);

    const int deviceFrames = 30;
    std::vector<std::int16_t> out(2 * deviceFrames, 12345);
    buffer->Render(out.data(), deviceFrames);
    for (int n = 0; n < deviceFrames; ++n) {
      const int whole = n * c.numerator / c.denominator;
      const bool between = (n * c.numerator) % c.denominator != 0;
      for (int ch = 0; ch < 2; ++ch) {
        const int expected = between
                                 ? (RampSample(c.format, whole, ch) + RampSample(c.format, whole + 1, ch)) / 2
                                 : RampSample(c.format, whole, ch);
        ASSERT_NEAR(out[size_t(2 * n + ch)], expected, 1) << "device frame " << n << " channel " << ch;
      }
    }
    const int consumed = deviceFrames * c.numerator / c.denominator;
    EXPECT_EQ(buffer->PlayPosition(), std::uint32_t(consumed * c.format.BlockAlign()));

    // Past what was written the ring plays silence, and the play position moves on as a
    // hardware ring's does.
    std::vector<std::int16_t> tail(2 * 60, 12345);
    buffer->Render(tail.data(), 60);
    const int silentFrom = (written - consumed) * c.denominator / c.numerator;
    for (int n = silentFrom + 1; n < 60; ++n) ASSERT_EQ(tail[size_t(2 * n)], 0) << "device frame " << n;
    EXPECT_EQ(
        buffer->PlayPosition(),
        std::uint32_t(((consumed + 60 * c.numerator / c.denominator) % ringFrames) * c.format.BlockAlign()));
  }
}

TEST(LoopingBuffer, NothingAfterTheEndFrameIsHeardThoughTheRingHoldsIt) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioOutputDevice device(AudioOutputInfo{});
  ASSERT_TRUE(device.Ready());
  const PcmFormat format{1000, 2, 16};
  std::unique_ptr<LoopingBuffer> buffer;
  ASSERT_EQ(LoopingBuffer::Create(device, format, std::uint32_t(100 * format.BlockAlign()), buffer), kAudioOk);
  const std::vector<std::uint8_t> ramp = Ramp(format, 80);
  ASSERT_EQ(buffer->Write(0, ramp.data(), std::uint32_t(ramp.size())), kAudioOk);
  buffer->SetEndFrame(50);
  std::vector<std::int16_t> out(2 * 49, 12345);
  buffer->Render(out.data(), 49);
  EXPECT_EQ(out[2 * 48], RampSample(format, 48, 0));
  EXPECT_FALSE(buffer->EndPlayed());
  buffer->Render(out.data(), 31);
  EXPECT_TRUE(buffer->EndPlayed());
  EXPECT_EQ(out[0], RampSample(format, 49, 0)) << "the last frame plays";
  for (int n = 1; n < 31; ++n) ASSERT_EQ(out[size_t(2 * n)], 0) << "frame " << 49 + n << " is after the end";
  EXPECT_EQ(buffer->PlayPosition(), std::uint32_t(80 * format.BlockAlign())) << "the position moves on";

  buffer->Restart();
  ASSERT_EQ(buffer->Write(0, ramp.data(), std::uint32_t(ramp.size())), kAudioOk);
  buffer->Render(out.data(), 31);
  EXPECT_EQ(out[2 * 30], RampSample(format, 30, 0)) << "a restart forgets the end";
  EXPECT_FALSE(buffer->EndPlayed());
}

TEST(LoopingBuffer, TakesWritesOnlyInTurnAndNeverOverUnplayedFrames) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  AudioOutputDevice device(AudioOutputInfo{});
  ASSERT_TRUE(device.Ready());
  std::unique_ptr<LoopingBuffer> buffer;
  EXPECT_EQ(LoopingBuffer::Create(device, {44100, 2, 24}, 6000, buffer), kAudioBadFormat);
  EXPECT_EQ(LoopingBuffer::Create(device, {44100, 2, 16}, 4002, buffer), kAudioBadFormat);
  const PcmFormat format{1000, 1, 16};
  ASSERT_EQ(LoopingBuffer::Create(device, format, 200, buffer), kAudioOk);  // 100 frames
  EXPECT_EQ(buffer->SetFrequency(99), kAudioOutOfRange);
  EXPECT_EQ(buffer->SetFrequency(200001), kAudioOutOfRange);

  const std::vector<std::uint8_t> block(80, 1);  // 40 frames
  EXPECT_EQ(buffer->Write(80, block.data(), 80), kAudioBadPosition);
  ASSERT_EQ(buffer->Write(0, block.data(), 80), kAudioOk);
  ASSERT_EQ(buffer->Write(80, block.data(), 80), kAudioOk);
  EXPECT_EQ(buffer->WritePosition(), 160u);
  EXPECT_EQ(buffer->Write(160, block.data(), 80), kAudioOverflow);  // 120 frames > 100
  std::vector<std::int16_t> out(2 * 25);
  buffer->Render(out.data(), 25);
  ASSERT_EQ(buffer->Write(160, block.data(), 80), kAudioOk);  // wraps round to byte 40
  EXPECT_EQ(buffer->WritePosition(), 40u);

  buffer->Restart();
  EXPECT_EQ(buffer->PlayPosition(), 0u);
  EXPECT_EQ(buffer->WritePosition(), 0u);
}

TEST(AudioOutput, ListsTheDefaultFirstAndPlaysThroughTheDummyDriverAtTheBuffersFrequency) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const std::vector<AudioOutputInfo> outputs = EnumerateAudioOutputs();
  ASSERT_FALSE(outputs.empty());
  EXPECT_TRUE(outputs.front().id.isEmpty());
  EXPECT_EQ(outputs.front().module, QStringLiteral("dummy"));

  AudioOutputDevice device(outputs.front());
  ASSERT_TRUE(device.Ready());
  const PcmFormat format{44100, 2, 16};
  std::unique_ptr<LoopingBuffer> buffer;
  const std::uint32_t seconds = 10;
  ASSERT_EQ(LoopingBuffer::Create(device, format, seconds * std::uint32_t(format.BytesPerSecond()), buffer),
            kAudioOk);
  const std::vector<std::uint8_t> silence(seconds * std::uint32_t(format.BytesPerSecond()));
  ASSERT_EQ(buffer->Write(0, silence.data(), std::uint32_t(silence.size())), kAudioOk);

  // Plays until `seconds` of the ring have been taken, and gives the seconds of the ring per
  // second of the wall clock. The ring's own pace per device frame at each frequency is
  // Render's, above; here the device takes its frames in real time, which a busy machine can
  // only slow, so only "no faster than the frequency" holds however busy it is.
  auto playRingSeconds = [&](double seconds) {
    const std::uint32_t before = buffer->PlayPosition();
    const auto played = [&] {
      const std::uint32_t moved = (buffer->PlayPosition() + buffer->Bytes() - before) % buffer->Bytes();
      return double(moved) / format.BytesPerSecond();
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(buffer->Play(), kAudioOk);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return played() >= seconds; }, 10000)) << "it plays";
    buffer->Stop();
    return played() / (double(clock.elapsed()) / 1000);
  };
  EXPECT_LT(playRingSeconds(1.0), 1.3);

  // Stopped, it stays where it was, with the device kept open for a quick start; released,
  // the device closes and the position still stays.
  const std::uint32_t stopped = buffer->PlayPosition();
  QThread::msleep(150);
  EXPECT_EQ(buffer->PlayPosition(), stopped);
  EXPECT_FALSE(buffer->IsPlaying());
  EXPECT_TRUE(buffer->DeviceOpen());
  buffer->Release();
  EXPECT_FALSE(buffer->DeviceOpen());
  EXPECT_EQ(buffer->PlayPosition(), stopped);

  ASSERT_EQ(buffer->SetFrequency(88200), kAudioOk);
  EXPECT_LT(playRingSeconds(2.0), 2.6);
}

TEST(AudioOutput, WithoutAnAudioDriverThereIsNoOutputAndNothingBreaks) {
  ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
  EXPECT_TRUE(EnumerateAudioOutputs().empty());
  AudioOutputDevice device(AudioOutputInfo{});
  EXPECT_FALSE(device.Ready());
  std::unique_ptr<LoopingBuffer> buffer;
  EXPECT_EQ(LoopingBuffer::Create(device, {44100, 2, 16}, 4000, buffer), kAudioNoSubsystem);
  EXPECT_EQ(buffer, nullptr);
}

// ---- the sound server's stream ----

// The output the music would choose, with the server's answer as it is.
AudioOutputInfo ServerOutput() {
  const std::vector<AudioOutputInfo> outputs = EnumerateMusicOutputs();
  return outputs.empty() ? AudioOutputInfo{} : outputs.front();
}

TEST(MusicOutputs, AreTheServersSinksWhenOneAnswersAndSdlsOtherwise) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const QString name = QStringLiteral("plitkon_extra_%1").arg(QCoreApplication::applicationPid());
  OwnNullSink extra(name);
  ASSERT_GE(extra.Index(), 0);
  {
    ScopedEnv pin("PULSE_SINK", name.toUtf8());
    const std::vector<AudioOutputInfo> outputs = EnumerateMusicOutputs();
    ASSERT_GE(outputs.size(), 3u) << "the default, then the runner's sink and ours";
    EXPECT_TRUE(outputs.front().id.isEmpty());
    EXPECT_EQ(outputs.front().module, kSoundServerModule);
    const auto ours = std::find_if(outputs.begin() + 1, outputs.end(),
                                   [&](const AudioOutputInfo& o) { return o.id == name; });
    ASSERT_NE(ours, outputs.end());
    EXPECT_EQ(outputs.front().description, ours->description) << "the default is the sink a stream goes to";
    EXPECT_FALSE(ours->description.isEmpty());
  }
  // No server at the address given: the list, and so the music, is SDL's.
  ScopedEnv nowhere("PULSE_SERVER", "");
  const std::vector<AudioOutputInfo> outputs = EnumerateMusicOutputs();
  ASSERT_FALSE(outputs.empty());
  EXPECT_EQ(outputs.front().module, QStringLiteral("dummy"));
  AudioOutputDevice server(AudioOutputInfo{QString(), QStringLiteral("x"), kSoundServerModule});
  EXPECT_FALSE(server.Ready());
}

TEST(ServerStream, PlaysAtTheFrequencyStopsAtOnceAndKeepsItsCursorThroughARelease) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  AudioOutputDevice device(ServerOutput());
  ASSERT_TRUE(device.Ready());
  ASSERT_NE(device.Server(), nullptr);
  const PcmFormat format{44100, 2, 16};
  std::unique_ptr<LoopingBuffer> buffer;
  const std::uint32_t seconds = 10;
  ASSERT_EQ(LoopingBuffer::Create(device, format, seconds * std::uint32_t(format.BytesPerSecond()), buffer),
            kAudioOk);
  const std::vector<std::uint8_t> silence(seconds * std::uint32_t(format.BytesPerSecond()));
  ASSERT_EQ(buffer->Write(0, silence.data(), std::uint32_t(silence.size())), kAudioOk);

  // Plays until `seconds` of the ring have been heard, and gives the seconds of the ring heard
  // per second of the wall clock, from once the server has started: it starts once it holds a
  // full buffer, a moment later when busy. The cursor follows the server's clock, which a busy
  // machine can only hold back: only "no faster than the frequency" holds however busy it is.
  // That the server plays the new frequency is seen in its resampling, below.
  auto playRingSeconds = [&](double seconds) {
    EXPECT_EQ(buffer->Play(), kAudioOk);
    EXPECT_TRUE(buffer->IsPlaying());
    const std::uint32_t start = buffer->PlayPosition();
    EXPECT_TRUE(QTest::qWaitFor([&] { return buffer->PlayPosition() != start; }, 10000)) << "it starts";
    const std::uint32_t before = buffer->PlayPosition();
    const auto heard = [&] {
      const std::uint32_t moved = (buffer->PlayPosition() + buffer->Bytes() - before) % buffer->Bytes();
      return double(moved) / format.BytesPerSecond();
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard() >= seconds; }, 10000)) << "it plays on";
    const double pace = heard() / (double(clock.elapsed()) / 1000);
    buffer->Stop();
    return pace;
  };
  EXPECT_LT(playRingSeconds(1.0), 1.3);

  const std::uint32_t stopped = buffer->PlayPosition();
  QThread::msleep(300);
  EXPECT_EQ(buffer->PlayPosition(), stopped);
  EXPECT_FALSE(buffer->IsPlaying());
  EXPECT_TRUE(buffer->DeviceOpen());
  buffer->Release();
  EXPECT_FALSE(buffer->DeviceOpen());
  EXPECT_EQ(buffer->PlayPosition(), stopped) << "what the server held is given again";

  ASSERT_EQ(buffer->SetFrequency(88200), kAudioOk);
  EXPECT_LT(playRingSeconds(2.0), 2.5);
  EXPECT_FALSE(buffer->Lost());
}

TEST(ServerStream, IsHeardFromTheFirstFrameToTheEndFrameAndNothingAfter) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  ListeningSink sink;
  ASSERT_TRUE(sink.Ready());
  AudioOutputDevice device(ServerOutput());
  ASSERT_NE(device.Server(), nullptr);
  // 8-bit mono as well: the server plays the ring's own format, whose silence is not zero.
  const PcmFormat formats[] = {{44100, 2, 16}, {22050, 1, 8}};
  for (const PcmFormat& format : formats) {
    SCOPED_TRACE(format.bits);
    std::unique_ptr<LoopingBuffer> buffer;
    ASSERT_EQ(LoopingBuffer::Create(device, format, std::uint32_t(4 * format.BytesPerSecond()), buffer),
              kAudioOk);
    // The whole ring is a tone, but the material ends after 300 ms.
    std::vector<std::uint8_t> tone(size_t(4 * format.BytesPerSecond()));
    for (size_t frame = 0; frame < tone.size() / size_t(format.BlockAlign()); ++frame)
      for (int c = 0; c < format.channels; ++c) {
        const double v = 0.5 * std::sin(2 * M_PI * 441 * double(frame) / format.rate);
        if (format.bits == 8) {
          tone[frame * size_t(format.channels) + size_t(c)] = std::uint8_t(128 + std::lround(v * 127));
        } else {
          const auto s = std::int16_t(std::lround(v * 32767));
          std::memcpy(&tone[(frame * 2 + size_t(c)) * 2], &s, 2);
        }
      }
    ASSERT_EQ(buffer->Write(0, tone.data(), std::uint32_t(tone.size())), kAudioOk);
    const std::uint64_t endFrame = std::uint64_t(format.rate) * 3 / 10;
    buffer->SetEndFrame(endFrame);
    ASSERT_TRUE(sink.StartRecording());
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(buffer->Play(), kAudioOk);
    // How soon the end is reported after it is heard is timed in bench/; here, that it is, and
    // not before: the server's clock cannot have heard 300 ms sooner than the wall clock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return buffer->EndPlayed(); }, 10000));
    EXPECT_GE(clock.elapsed(), 300) << "the end is reported once it has been heard";
    // Long enough by the sink's clock for anything after the end frame to be heard.
    ASSERT_TRUE(sink.RecordMore(300));
    buffer->Release();
    const std::vector<std::int16_t> heard = sink.StopRecording();
    const int loud = LoudMs(heard, MonitorRecording::kRate, 2000);
    EXPECT_GE(loud, 280) << "from the first frame";
    EXPECT_LE(loud, 320) << "to the end frame and no further";  // 10-ms windows at each edge
  }
}

// What the server says of this process's music stream: its resampler ("n/a" for none) and the
// rate of the sink it plays on. Empty and 0 while it has no such stream.
struct ServerView {
  QString resampler;
  int sinkRate = 0;
};

ServerView ViewFromServer() {
  // pactl's JSON cannot carry the stream's Russian name; its text, in the C locale, can.
  ScopedEnv locale("LC_ALL", "C");
  // The entries of a list, each as its lines, trimmed.
  auto list = [](const char* what, const QString& head) {
    std::vector<QStringList> entries;
    for (const QString& line : Pactl({QStringLiteral("list"), QString::fromUtf8(what)}).split(u'\n')) {
      if (line.startsWith(head)) entries.emplace_back();
      if (!entries.empty()) entries.back().append(line.trimmed());
    }
    return entries;
  };
  auto field = [](const QStringList& entry, const QString& name) {
    for (const QString& line : entry)
      if (line.startsWith(name)) return line.mid(name.size()).trimmed();
    return QString();
  };
  ServerView view;
  const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
  for (const QStringList& input : list("sink-inputs", QStringLiteral("Sink Input #"))) {
    if (!input.contains(ours) || !input.contains(QStringLiteral("media.role = \"music\""))) continue;
    view.resampler = field(input, QStringLiteral("Resample method:"));
    const QString sink = QStringLiteral("Sink #") + field(input, QStringLiteral("Sink:"));
    for (const QStringList& entry : list("sinks", QStringLiteral("Sink #")))
      if (entry.front() == sink)  // "s16le 2ch 44100Hz"
        view.sinkRate = field(entry, QStringLiteral("Sample Specification:")).section(u' ', 2, 2).chopped(2).toInt();
  }
  return view;
}

TEST(ServerStream, IsResampledByTheServerOnlyAwayFromItsOwnRateAndPlaysOnAcrossTheChange) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  AudioOutputDevice device(ServerOutput());
  ASSERT_TRUE(device.Ready());
  // Opened once to learn the sink's rate: at it, nothing need be resampled.
  std::unique_ptr<LoopingBuffer> probe;
  ASSERT_EQ(LoopingBuffer::Create(device, {44100, 2, 16}, 44100 * 4, probe), kAudioOk);
  ASSERT_EQ(probe->Play(), kAudioOk);
  const int rate = ViewFromServer().sinkRate;
  ASSERT_GT(rate, 0);
  probe.reset();
  const PcmFormat format{rate, 2, 16};
  const std::uint32_t bytes = 20 * std::uint32_t(format.BytesPerSecond());
  std::unique_ptr<LoopingBuffer> buffer;
  ASSERT_EQ(LoopingBuffer::Create(device, format, bytes, buffer), kAudioOk);
  const std::vector<std::uint8_t> silence(bytes);
  ASSERT_EQ(buffer->Write(0, silence.data(), bytes), kAudioOk);
  ASSERT_EQ(buffer->Play(), kAudioOk);

  const std::pair<double, bool> steps[] = {{1.0, false}, {0.5, true}, {1.0, false}, {2.0, true}, {1.0, false}};
  for (const auto& [speed, resampled] : steps) {
    SCOPED_TRACE(speed);
    ASSERT_EQ(buffer->SetFrequency(std::uint32_t(rate * speed)), kAudioOk);
    EXPECT_TRUE(buffer->IsPlaying());
    const ServerView view = ViewFromServer();
    ASSERT_FALSE(view.resampler.isEmpty()) << "one stream plays";
    EXPECT_EQ(view.resampler == QStringLiteral("n/a"), !resampled) << qPrintable(view.resampler);
    // It goes on from where it was heard.
    const std::uint32_t from = buffer->PlayPosition();
    EXPECT_TRUE(QTest::qWaitFor([&] { return buffer->PlayPosition() != from; }, 10000));
  }
  EXPECT_FALSE(buffer->Lost());
}

}  // namespace
