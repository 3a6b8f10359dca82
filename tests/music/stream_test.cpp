// The stream path driven as the playback thread drives it: the ring's geometry, speed as
// frequency, the pitch heard on the null sink, the end of short files, pause and seek, the
// sample picture, files or machines on which nothing can play, and a sound server that goes
// away under a file.
#include "music/StreamPlayback.h"
#include "platform/audio_fixtures.h"
#include "hand_clock.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace audio_fixtures;
using namespace plitkon;

// One tick of the playback thread as far as the stream path is concerned.
void Tick(StreamPlayback& s) {
  if (s.EndPending()) s.CheckEnd();
  if (s.StreamRunning() && !s.BufferPaused()) {
    if (s.BufferPlaying())
      s.FillBuffer();
    else
      s.SetStreamRunning(false);
  }
}

// The playback thread's loop: a tick every 100 ms, end polling every 10 ms while the end is
// near, until `done` holds, the file ends or `ms` have passed. Returns whether `done` holds.
template <typename Done>
bool DriveUntil(StreamPlayback& s, Done done, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  int polls = 0;
  while (!done() && clock.elapsed() < ms && s.BufferPlaying()) {
    if (s.EndPending()) {
      QThread::msleep(10);
      if (++polls > 9) {
        Tick(s);
        polls = 0;
      } else {
        s.CheckEnd();
      }
    } else {
      QThread::msleep(100);
      Tick(s);
      polls = 0;
    }
  }
  return done();
}

// The same loop for `ms`, or until the file ends: the file plays on for a while.
void Drive(StreamPlayback& s, int ms) {
  DriveUntil(s, [] { return false; }, ms);
}

// The loop until the file ends, with time enough for a busy machine. True once it has.
bool DriveToTheEnd(StreamPlayback& s) {
  return DriveUntil(s, [&s] { return !s.BufferPlaying(); });
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The music goes to the sound server when one answers; its sink is to start a stream at
    // once, as a card does, so that the timing seen here is the stream path's own.
    if (PulseAvailable()) {
      sink_.emplace();
      ASSERT_TRUE(sink_->Ready());
    }
  }
  QString Tone(const char* name, const Encoding& e, double seconds, double hertz = 440) {
    const QString path = dir_.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(EncodeTone(path, e, seconds, hertz));
    return path;
  }
  // Opens and starts a file as the engine's open does.
  void Start(StreamPlayback& s, const QString& path, int speed = 1000) {
    ASSERT_TRUE(s.OpenStream(path));
    s.PrepareBufferGeometry();
    ASSERT_GT(s.StreamLengthMs(), 0);
    s.StartPlayback(speed);
    ASSERT_TRUE(s.BufferPlaying());
  }

  QTemporaryDir dir_;
  SamplePicture picture_;
  std::optional<ShortBlockSink> sink_;
};

const Encoding kWav16{"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2};

TEST_F(StreamTest, RingIsTwelveOneSecondSegmentsOfTheFilesOwnFormat) {
  struct Case {
    const char* file;
    Encoding encoding;
    std::uint32_t segmentBytes;
  };
  const Case cases[] = {
      {"cd.wav", kWav16, 44100 * 4},
      {"small.wav", {"wav", AV_CODEC_ID_PCM_U8, 22050, 1}, 22050},
      {"dvd.flac", {"flac", AV_CODEC_ID_FLAC, 48000, 2}, 48000 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    StreamPlayback stream(picture_);
    ASSERT_TRUE(stream.OpenStream(Tone(c.file, c.encoding, 0.5)));
    stream.PrepareBufferGeometry();
    EXPECT_EQ(stream.SegmentCount(), 12);
    EXPECT_EQ(stream.SegmentBytes(), c.segmentBytes);
    EXPECT_EQ(stream.BufferBytes(), 12 * c.segmentBytes);
    EXPECT_EQ(stream.StreamLengthMs(), 500);
    EXPECT_EQ(stream.OutRate(), c.encoding.rate);
    EXPECT_EQ(stream.OutChannels(), c.encoding.channels);
  }
  const std::pair<int, int> lengths[] = {{3000, 4}, {4000, 4}, {12999, 12}, {15000, 15}, {60000, 15}};
  for (const auto& [ms, segments] : lengths) {
    StreamPlayback stream(picture_);
    stream.SetBufferLength(ms);
    EXPECT_EQ(stream.SegmentCount(), segments) << ms << " ms";
  }
}

TEST_F(StreamTest, SpeedIsTheBuffersFrequencyRoundedHalfToEven) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  StreamPlayback stream(picture_);
  Start(stream, Tone("tone.wav", kWav16, 3));
  EXPECT_EQ(stream.BufferFrequency(), 44100u);
  EXPECT_FALSE(stream.OutputDeviceName().isEmpty());
  EXPECT_EQ(stream.OutputDeviceName(), stream.DeviceList().front().description);
  const std::pair<int, std::uint32_t> speeds[] = {
      {500, 22050}, {2000, 88200}, {1001, 44144}, {5, 220} /* 220.5 */, {15, 662} /* 661.5 */};
  for (const auto& [speed, hertz] : speeds) {
    stream.SetSpeed(speed);
    EXPECT_EQ(stream.BufferFrequency(), hertz) << speed;
  }
  // Below what a buffer can play: the error the engine's guard catches.
  try {
    stream.SetSpeed(2);
    ADD_FAILURE() << "no error";
  } catch (const StreamOutputError& e) {
    EXPECT_EQ(e.Text(), QStringLiteral("Ошибка DirectSound: -4"));
  }
}

TEST_F(StreamTest, IsHeardOnTheNullSinkAtThePitchItsSpeedGives) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  ListeningSink sink;
  ASSERT_TRUE(sink.Ready());
  const QString path = Tone("tone.mp3", {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 8);
  const std::pair<int, double> cases[] = {{1000, 440}, {500, 220}, {2000, 880}};
  for (const auto& [speed, hertz] : cases) {
    SCOPED_TRACE(speed);
    StreamPlayback stream(picture_);
    ASSERT_TRUE(sink.StartRecording());
    Start(stream, path, speed);
    Drive(stream, 1200);
    stream.StopStream();
    const std::vector<std::int16_t> heard = sink.StopRecording();
    // Half a second from the middle of what was loud.
    size_t first = 0;
    const size_t window = MonitorRecording::kRate / 100;
    while (first + window <= heard.size() && Rms(heard.data() + first, window) < 1000) first += window;
    const size_t half = MonitorRecording::kRate / 2;
    ASSERT_GT(heard.size(), first + half + MonitorRecording::kRate / 5);
    const std::int16_t* middle = heard.data() + first + MonitorRecording::kRate / 5;
    EXPECT_GT(Rms(middle, half), 3000);
    EXPECT_NEAR(DominantFrequency(middle, half, MonitorRecording::kRate), hertz, hertz * 0.02);
  }
}

TEST_F(StreamTest, ASpeedAcrossNormalIsHeardAtItsPitchWithNothingSkippedOrRepeated) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  ListeningSink sink;
  ASSERT_TRUE(sink.Ready());
  // A 440-Hz tone that grows louder evenly through the file: the pitch heard tells the speed,
  // the loudness where in the file the sound comes from, whatever the speed.
  constexpr double kSeconds = 6;
  const auto amplitudeAt = [](double fileSeconds) { return 0.1 + 0.8 * fileSeconds / kSeconds; };
  const QString path = dir_.filePath(QStringLiteral("louder.wav"));
  ASSERT_TRUE(EncodeFile(path, kWav16, std::int64_t(kSeconds * 44100), [&](std::int64_t frame, int) {
    const double t = double(frame) / 44100;
    return amplitudeAt(t) * std::sin(2 * M_PI * 440 * t);
  }));
  struct Step {
    int speed;
    double hertz;
  };
  const Step steps[] = {{1000, 440}, {500, 220}, {1000, 440}, {2000, 880}, {1000, 440}};
  constexpr int kStepMs = 700;
  StreamPlayback stream(picture_);
  // A recorder of short blocks: where one stream gives way to the other, the null sink may hand
  // the monitor a block mixed from both, which a card's sink would take back.
  ASSERT_TRUE(sink.StartRecording(2));
  Start(stream, path, steps[0].speed);
  Drive(stream, kStepMs);
  for (size_t k = 1; k < std::size(steps); ++k) {
    stream.SetSpeed(steps[k].speed);
    Drive(stream, kStepMs);
  }
  stream.StopStream();
  const std::vector<std::int16_t> heard = sink.StopRecording();
  constexpr int kRate = MonitorRecording::kRate;

  // The pitch of each loud 10-ms window, as stretches of one pitch; a stray window or two where
  // the pitch changes are left out.
  struct Stretch {
    double hertz;
    size_t from;  // sample
    size_t to;
  };
  std::vector<Stretch> stretches;
  const size_t window = kRate / 100;
  for (size_t at = 0; at + window <= heard.size(); at += window) {
    if (Rms(heard.data() + at, window) < 1000) continue;
    double best = 0;
    for (const double hertz : {220.0, 440.0, 880.0})
      if (best == 0 || GoertzelPower(heard.data() + at, window, hertz, kRate) >
                           GoertzelPower(heard.data() + at, window, best, kRate))
        best = hertz;
    if (!stretches.empty() && stretches.back().hertz == best && stretches.back().to == at)
      stretches.back().to = at + window;
    else
      stretches.push_back({best, at, at + window});
  }
  std::erase_if(stretches, [&](const Stretch& s) { return s.to - s.from < 3 * window; });
  for (size_t k = 1; k < stretches.size();) {
    if (stretches[k].hertz == stretches[k - 1].hertz) {
      stretches[k - 1].to = stretches[k].to;
      stretches.erase(stretches.begin() + std::ptrdiff_t(k));
    } else {
      ++k;
    }
  }
  ASSERT_EQ(stretches.size(), std::size(steps));
  // Each speed is heard, in the order set. How soon after it is set is timed in bench/: a busy
  // machine delays this thread's steps and the server's alike.
  for (size_t k = 0; k < stretches.size(); ++k) EXPECT_EQ(stretches[k].hertz, steps[k].hertz) << k;

  // No silence where one stream gives way to the other: none between the first sound and the
  // last.
  size_t begin = stretches.front().from;
  while (std::abs(int(heard[begin])) < 1000) ++begin;
  size_t end = stretches.back().to;
  while (std::abs(int(heard[end - 1])) < 1000) --end;
  size_t quiet = 0;
  size_t longest = 0;
  for (size_t i = begin; i < end; ++i) {
    quiet = std::abs(int(heard[i])) < 300 ? quiet + 1 : 0;
    longest = std::max(longest, quiet);
  }
  EXPECT_LT(double(longest) * 1000 / kRate, 3.0) << "ms of silence";

  // Where in the file the sound came from, by its loudness over 100 ms (a whole number of
  // periods of each pitch), between a point early in the first stretch and one late in the last,
  // against how far the speeds heard in between carry the file.
  const size_t span = kRate / 10;
  const auto fileSecondsAt = [&](size_t from) {
    const double amplitude = Rms(heard.data() + from, span) * std::sqrt(2.0) / 32767;
    return (amplitude - 0.1) / 0.8 * kSeconds;
  };
  const size_t first = stretches.front().from + span;
  const size_t last = stretches.back().to - 2 * span;
  double carried = 0;
  for (size_t k = 0; k < stretches.size(); ++k) {
    const size_t from = std::max(stretches[k].from, first + span / 2);
    const size_t to = std::min(k + 1 < stretches.size() ? stretches[k + 1].from : stretches[k].to, last + span / 2);
    if (to > from) carried += double(to - from) / kRate * steps[k].speed / 1000;
  }
  EXPECT_NEAR(fileSecondsAt(last) - fileSecondsAt(first), carried, 0.1)
      << "seconds of the file heard, against the seconds the speeds account for";
}

TEST_F(StreamTest, AFileShorterThanOneSegmentIsHeardOnceAndStops) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  ListeningSink sink;
  ASSERT_TRUE(sink.Ready());
  // 60 ms is short enough that the rest of its segment takes a dozen rewinds. Once the end is in
  // the ring nothing more is decoded: what would follow it is never heard.
  for (const int ms : {300, 60}) {
    SCOPED_TRACE(ms);
    const QString path = Tone(ms == 300 ? "short.wav" : "blip.wav", kWav16, ms / 1000.0, 660);
    StreamPlayback stream(picture_);
    ASSERT_TRUE(sink.StartRecording());
    Start(stream, path);
    EXPECT_EQ(stream.EndStreamMs(), ms);
    EXPECT_EQ(stream.SegmentsWritten(), 1u);
    EXPECT_TRUE(DriveToTheEnd(stream));
    // The recording stops half a second of the sink's sound after the end: anything heard
    // after it would show.
    const std::vector<std::int16_t> heard = sink.StopRecording();
    const int loud = LoudMs(heard, MonitorRecording::kRate, 2000);
    EXPECT_GE(loud, ms / 2);
    EXPECT_LE(loud, ms + 50);  // 10-ms windows: each edge may count one more
  }
}

TEST_F(StreamTest, EndsWhenTheLastSampleIsHeardAtEverySpeed) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const QString path = Tone("end.flac", {"flac", AV_CODEC_ID_FLAC, 44100, 2}, 2.5);
  for (const int speed : {1000, 2000}) {
    SCOPED_TRACE(speed);
    StreamPlayback stream(picture_);
    Start(stream, path, speed);
    EXPECT_TRUE(DriveToTheEnd(stream));
    // Stopped by the ring's word that its last frame was played, not cut short by a clock
    // that the speed misled. How soon after that word the end is told is timed in bench/.
    ASSERT_NE(stream.OutputBuffer(), nullptr);
    EXPECT_TRUE(stream.OutputBuffer()->EndPlayed());
  }
}

TEST_F(StreamTest, PauseAndResumeGoOnFromTheSameCursorWithoutRefilling) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  StreamPlayback stream(picture_);
  Start(stream, Tone("long.wav", kWav16, 20));
  // Until the first refill: only segments heard are written again, the first once the first
  // second has been heard (more of them when this thread runs late).
  ASSERT_TRUE(DriveUntil(stream, [&] { return stream.SegmentsWritten() > 12; }));
  // The time the pause starts from is the hand clock's: the idle release below is shown by
  // moving it past the moment.
  std::optional<HandClock> clock(std::in_place, SystemTick());
  stream.PauseStream();
  ASSERT_TRUE(stream.BufferPaused());
  const std::uint32_t written = stream.SegmentsWritten();
  const std::uint32_t cursor = stream.PlayCursor();
  const int position = stream.PositionFromCursor(cursor);
  EXPECT_GT(position, 1000 * int(written - 12) - 100) << written << " segments written";
  // Paused, nothing moves however long the loop goes on ticking.
  Drive(stream, 400);
  EXPECT_EQ(stream.PlayCursor(), cursor);
  EXPECT_EQ(stream.SegmentsWritten(), written);
  // A short pause keeps the output open for a quick resume; a long one lets it go.
  ASSERT_NE(stream.OutputBuffer(), nullptr);
  clock->Advance(StreamPlayback::kIdleReleaseMs - 1);
  stream.ReleaseIdleOutput();
  EXPECT_TRUE(stream.OutputBuffer()->DeviceOpen());
  clock->Advance(1);
  stream.ReleaseIdleOutput();
  EXPECT_FALSE(stream.OutputBuffer()->DeviceOpen());
  EXPECT_EQ(stream.PlayCursor(), cursor);
  clock.reset();

  stream.StartPlayback(1000);
  EXPECT_FALSE(stream.BufferPaused());
  EXPECT_EQ(stream.SegmentsWritten(), written);
  EXPECT_NEAR(stream.PositionFromCursor(stream.PlayCursor()), position, 30);
  // It plays on from there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return stream.PositionFromCursor(stream.PlayCursor()) > position + 200; }, 10000));
}

TEST_F(StreamTest, ARefillWaitsUntilAsManySegmentsAsAskedHaveBeenHeard) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  StreamPlayback stream(picture_);
  Start(stream, Tone("long.wav", kWav16, 20));
  ASSERT_EQ(stream.SegmentsWritten(), 12u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return stream.PlayCursor() >= 2 * stream.SegmentBytes(); }, 10000));
  // k segments heard (two, or more on a slow machine): a refill that wants more than that (one
  // more may be heard meanwhile) leaves the ring alone, one that wants k fills them all.
  const std::uint32_t heard = stream.PlayCursor() / stream.SegmentBytes();
  stream.FillBuffer(static_cast<int>(heard) + 2);
  EXPECT_EQ(stream.SegmentsWritten(), 12u);
  stream.FillBuffer(static_cast<int>(heard));
  EXPECT_GE(stream.SegmentsWritten(), 12u + heard);
  EXPECT_LE(stream.SegmentsWritten(), 12u + heard + 1);
  const std::uint32_t written = stream.SegmentsWritten();
  stream.FillBuffer(1);
  EXPECT_LE(stream.SegmentsWritten(), written + 1);
}

TEST_F(StreamTest, SeekingRefillsTheWholeRingFromTheNewPosition) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  StreamPlayback stream(picture_);
  Start(stream, Tone("long.wav", {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 1}, 30));
  Drive(stream, 300);
  // The engine's seek.
  stream.PauseStream();
  stream.SetStreamRunning(false);
  stream.StopStream();
  ASSERT_TRUE(stream.SeekStream(7500 * kTimeUnitsPerMs));
  stream.StartPlayback(1000);
  EXPECT_EQ(stream.SegmentsWritten(), 12u);
  EXPECT_EQ(stream.StreamTime(), (7500 + 12000) * kTimeUnitsPerMs);
  EXPECT_EQ(stream.PositionFromCursor(0), 7500);
  EXPECT_EQ(stream.PositionFromCursor(stream.SegmentBytes() * 3 + stream.SegmentBytes() / 2), 11000);
  EXPECT_EQ(stream.PositionFromCursor(stream.BufferBytes() - 2), 19499);
  EXPECT_TRUE(stream.BufferPlaying());
  EXPECT_NEAR(stream.PositionFromCursor(stream.PlayCursor()), 7500, 100);
}

// Plays `first` from the ring at the test's own pace (the output never started), splicing
// `next` in as soon as the first file's end is in the ring; `frames` frames of what the ring
// gives, as 16-bit stereo at the ring's rate.
std::vector<std::int16_t> DrainWithSplice(StreamPlayback& stream, const QString& first, const QString& next,
                                          std::int64_t frames) {
  std::vector<std::int16_t> heard;
  if (!stream.OpenStream(first)) return heard;
  stream.PrepareBufferGeometry();
  stream.CreateBuffer();
  LoopingBuffer* ring = stream.OutputBuffer();
  ring->Restart();
  stream.FillBuffer();
  constexpr int kChunk = 1000;
  std::vector<std::int16_t> block(2 * kChunk);
  bool spliced = false;
  while (std::int64_t(heard.size()) < 2 * frames) {
    if (!spliced && stream.EndInRing()) {
      spliced = true;
      EXPECT_TRUE(stream.SpliceNext(next));
    }
    ring->Render(block.data(), kChunk);
    heard.insert(heard.end(), block.begin(), block.end());
    stream.FillBuffer();
  }
  EXPECT_TRUE(spliced);
  heard.resize(size_t(2 * frames));
  return heard;
}

TEST_F(StreamTest, AFileSplicedInAtTheEndFollowsItsLastFrameWithNothingLostOrAdded) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // One piece cut into two files at a frame that is no segment's edge, as an album is cut into
  // tracks; every frame's value tells which frame of the whole it is.
  const Encoding flac{"flac", AV_CODEC_ID_FLAC, 44100, 2};
  constexpr std::int64_t kFirst = 3 * 44100 + 777;
  constexpr std::int64_t kSecond = 2 * 44100 + 5;
  const auto value = [](std::int64_t frame, int channel) {
    const std::int64_t k = (frame * 7) % 30001 - 15000;
    return static_cast<std::int16_t>(channel == 0 ? k : -k);
  };
  const auto part = [&](std::int64_t from) {
    return [&value, from](std::int64_t frame, int channel) { return value(from + frame, channel) / 32767.0; };
  };
  const QString first = dir_.filePath(QStringLiteral("1.flac"));
  const QString second = dir_.filePath(QStringLiteral("2.flac"));
  ASSERT_TRUE(EncodeFile(first, flac, kFirst, part(0)));
  ASSERT_TRUE(EncodeFile(second, flac, kSecond, part(kFirst)));
  StreamPlayback stream(picture_);
  const std::vector<std::int16_t> heard = DrainWithSplice(stream, first, second, kFirst + kSecond + 4410);
  std::int64_t wrong = 0;
  std::int64_t firstWrong = -1;
  for (std::int64_t i = 0; i < kFirst + kSecond; ++i)
    for (int c = 0; c < 2; ++c)
      if (heard[size_t(2 * i + c)] != value(i, c)) {
        ++wrong;
        if (firstWrong < 0) firstWrong = i;
      }
  EXPECT_EQ(wrong, 0) << "first wrong frame " << firstWrong << ", the cut at " << kFirst;
  // After the second file, silence: nothing of its start comes round again.
  EXPECT_EQ(Rms(heard.data() + 2 * (kFirst + kSecond), 2 * 4410), 0);
}

TEST_F(StreamTest, AFileOfAnotherRateIsConvertedAndFollowsWithoutAGap) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // A 440-Hz tone of 3 s at 44.1 kHz, going on in phase for 2 s at 48 kHz, mono after stereo.
  const auto tone = [](int rate, double from) {
    return [rate, from](std::int64_t frame, int) { return 0.5 * std::sin(2 * M_PI * 440 * (from + double(frame) / rate)); };
  };
  const QString first = dir_.filePath(QStringLiteral("1.flac"));
  const QString second = dir_.filePath(QStringLiteral("2.flac"));
  ASSERT_TRUE(EncodeFile(first, {"flac", AV_CODEC_ID_FLAC, 44100, 2}, 3 * 44100, tone(44100, 0)));
  ASSERT_TRUE(EncodeFile(second, {"flac", AV_CODEC_ID_FLAC, 48000, 1}, 2 * 48000, tone(48000, 3)));
  StreamPlayback stream(picture_);
  const std::vector<std::int16_t> heard = DrainWithSplice(stream, first, second, 6 * 44100);
  std::vector<std::int16_t> left(heard.size() / 2);
  for (size_t i = 0; i < left.size(); ++i) left[i] = heard[2 * i];
  size_t begin = 0;
  while (begin < left.size() && std::abs(int(left[begin])) < 1000) ++begin;
  size_t end = left.size();
  while (end > begin && std::abs(int(left[end - 1])) < 1000) --end;
  // Five seconds of tone, with nothing longer than the quiet of a zero crossing in between.
  EXPECT_NEAR(double(end - begin) / 44100, 5.0, 0.005);
  size_t quiet = 0;
  size_t longest = 0;
  for (size_t i = begin; i < end; ++i) {
    quiet = std::abs(int(left[i])) < 300 ? quiet + 1 : 0;
    longest = std::max(longest, quiet);
  }
  EXPECT_LT(double(longest) * 1000 / 44100, 5.0) << "ms of silence";
  EXPECT_EQ(heard[size_t(2 * 3 * 44100 + 100)], heard[size_t(2 * 3 * 44100 + 101)]) << "both channels of the mono file";
}

TEST_F(StreamTest, ASplicedFileIsTheCurrentOneOnceItsFirstFrameIsHeardAndCanBeTakenOutBefore) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // Long enough that the output, which takes up to a few seconds ahead of what is heard, has
  // not yet taken the first file's end when the second is spliced in.
  const QString first = Tone("a.wav", kWav16, 5);
  const QString second = Tone("b.wav", kWav16, 3, 660);
  {
    StreamPlayback stream(picture_);
    Start(stream, first);
    ASSERT_TRUE(stream.EndInRing());
    ASSERT_TRUE(stream.SpliceNext(second));
    EXPECT_FALSE(stream.SpliceNext(second)) << "one file at a time";
    EXPECT_EQ(stream.StreamLengthMs(), 5000) << "the first one is current until the second is heard";
    bool crossed = false;
    ASSERT_TRUE(DriveUntil(stream, [&] { return crossed = crossed || stream.TakeCrossing(); }));
    EXPECT_GE(stream.OutputBuffer()->HeardFrames(), std::uint64_t(5 * 44100));
    EXPECT_TRUE(stream.BufferPlaying()) << "the output never stopped";
    EXPECT_EQ(stream.StreamLengthMs(), 3000);
    // A position in the second file (the first would be at its end, 5 s).
    EXPECT_LT(stream.PositionFromCursor(stream.PlayCursor()), 2500);
    EXPECT_FALSE(stream.NextSpliced());
  }
  {
    StreamPlayback stream(picture_);
    Start(stream, first);
    ASSERT_TRUE(stream.SpliceNext(second));
    ASSERT_TRUE(stream.DropNext());
    EXPECT_EQ(stream.EndStreamMs(), 5000) << "the first file ends where it did";
    EXPECT_TRUE(DriveToTheEnd(stream));
    EXPECT_FALSE(stream.TakeCrossing());
  }
}

TEST_F(StreamTest, PictureShowsEachChannelsLevelsAndSilenceAfterClose) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // The left channel carries a tone at half scale, the right one (if any) silence.
  auto leftOnly = [](std::int64_t frame, int channel) {
    return channel == 0 ? 0.5 * std::sin(2 * M_PI * 441 * double(frame) / 44100) : 0.0;
  };
  struct Case {
    const char* what;
    Encoding encoding;
  };
  const Case cases[] = {{"16-bit stereo", kWav16},
                        {"8-bit stereo", {"wav", AV_CODEC_ID_PCM_U8, 44100, 2}},
                        {"8-bit mono", {"wav", AV_CODEC_ID_PCM_U8, 44100, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir_.filePath(QStringLiteral("picture.wav"));
    ASSERT_TRUE(EncodeFile(path, c.encoding, 44100, leftOnly));
    StreamPlayback stream(picture_);
    stream.ResetScope();
    picture_.ScopeFreshList = false;
    picture_.ScopeFreshScope = false;
    Start(stream, path);
    stream.SampleScope();
    EXPECT_TRUE(picture_.ScopeFreshList);
    EXPECT_TRUE(picture_.ScopeFreshScope);
    const SamplePicture::Levels peak = picture_.ScopePeak();
    EXPECT_NEAR(peak[0], 192, 3);
    EXPECT_NEAR(peak[1], 64, 3);
    EXPECT_EQ(peak[2], 128);
    EXPECT_EQ(peak[3], 128);
    // 640 columns of 6 frames cover 8.7 periods of the tone: crests and troughs in turn.
    int crests = 0;
    int troughs = 0;
    for (int column = 0; column < SamplePicture::kColumns; ++column) {
      const SamplePicture::Levels levels = picture_.Column(column);
      crests += levels[0] > 185;
      troughs += levels[1] < 71;
      ASSERT_EQ(levels[2], 128) << column;
      ASSERT_EQ(levels[3], 128) << column;
    }
    EXPECT_GE(crests, 8);
    EXPECT_GE(troughs, 8);

    stream.StopStream();
    stream.ReleaseStream();
    stream.ResetScope();
    stream.ReleaseBuffer();
    const auto data = picture_.ScopeData();
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == 128; }));
    EXPECT_EQ(picture_.ScopePeak(), (SamplePicture::Levels{128, 128, 128, 128}));
  }
}

TEST_F(StreamTest, WhatCannotPlayFailsToOpenOrStopsAtOnce) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  StreamPlayback stream(picture_);
  const QString text = dir_.filePath(QStringLiteral("letter.mp3"));
  ASSERT_TRUE(WriteBytes(text, QByteArray("Дорогой друг! Это письмо, а не песня.\n").repeated(50)));
  EXPECT_FALSE(stream.OpenStream(text));

  // A FLAC header that promises a second of sound, and not one frame after it: the end is at
  // 0 ms, and it must still count as the end.
  const QString hollow = Tone("hollow.flac", {"flac", AV_CODEC_ID_FLAC, 44100, 2}, 1);
  {
    QFile file(hollow);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qsizetype firstFrame = file.readAll().indexOf(QByteArray("\xff\xf8", 2), 42);
    file.close();
    ASSERT_GT(firstFrame, 0);
    ASSERT_TRUE(file.resize(firstFrame));
  }
  ASSERT_TRUE(stream.OpenStream(hollow));
  stream.PrepareBufferGeometry();
  ASSERT_EQ(stream.StreamLengthMs(), 1000);
  stream.StartPlayback(1000);
  EXPECT_TRUE(DriveToTheEnd(stream));
  EXPECT_EQ(stream.PositionFromCursor(stream.PlayCursor()), 0);
  stream.ReleaseStream();
  stream.ReleaseBuffer();
}

TEST_F(StreamTest, WithoutAnyOutputTheStartFailsAndReadsAsStopped) {
  const QString path = Tone("tone.wav", kWav16, 1);
  ScopedEnv driver("SDL_AUDIODRIVER", "nosuchdriver");
  ScopedEnv nowhere("PULSE_SERVER", "");
  StreamPlayback stream(picture_);
  ASSERT_TRUE(stream.OpenStream(path));
  stream.PrepareBufferGeometry();
  try {
    stream.StartPlayback(1000);
    ADD_FAILURE() << "no error";
  } catch (const StreamOutputError& e) {
    EXPECT_EQ(e.Text(), QStringLiteral("Ошибка DirectSound: -8"));
  }
  EXPECT_FALSE(stream.BufferPlaying());
  EXPECT_FALSE(stream.StreamRunning());
  EXPECT_TRUE(stream.OutputDeviceName().isEmpty());
  EXPECT_EQ(stream.PlayCursor(), 0u);
}

TEST_F(StreamTest, ANewFileIsHeardAloneNothingOfTheLastOneThatTheServerHeld) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  ListeningSink sink;
  ASSERT_TRUE(sink.Ready());
  const QString low = Tone("low.wav", kWav16, 10, 440);
  const QString high = Tone("high.wav", kWav16, 10, 880);
  StreamPlayback stream(picture_);
  ASSERT_TRUE(sink.StartRecording());
  Start(stream, low);
  Drive(stream, 800);
  // The engine's close and open: the server still holds up to two seconds of the low tone.
  const int lowMs = stream.PositionFromCursor(stream.PlayCursor());
  stream.StopStream();
  stream.ReleaseStream();
  stream.ResetScope();
  stream.ReleaseBuffer();
  Start(stream, high);
  Drive(stream, 800);
  stream.StopStream();
  const std::vector<std::int16_t> heard = sink.StopRecording();
  const size_t window = MonitorRecording::kRate / 100;
  size_t first = 0;
  while (first + window <= heard.size() &&
         (Rms(heard.data() + first, window) < 3000 ||
          GoertzelPower(heard.data() + first, window, 880, MonitorRecording::kRate) <
              GoertzelPower(heard.data() + first, window, 440, MonitorRecording::kRate)))
    first += window;
  ASSERT_LT(first + MonitorRecording::kRate / 2, heard.size()) << "the new file is heard";
  int lowHeardMs = 0;
  for (size_t at = 0; at + window <= heard.size(); at += window)
    if (Rms(heard.data() + at, window) > 3000 &&
        GoertzelPower(heard.data() + at, window, 440, MonitorRecording::kRate) >
            GoertzelPower(heard.data() + at, window, 880, MonitorRecording::kRate))
      lowHeardMs += 10;
  EXPECT_NEAR(lowHeardMs, lowMs, 60) << "the last file is heard as far as it had played, no further";
  int lowWindows = 0;
  // Only what sounds counts: a window of silence (a busy machine may leave one) holds neither
  // tone, and its noise must not pass for the old one. The window in which the new tone took
  // over may hold the old one's last milliseconds: the count starts after it.
  for (size_t at = first + window; at + window <= heard.size(); at += window)
    lowWindows += Rms(heard.data() + at, window) > 1000 &&
                  GoertzelPower(heard.data() + at, window, 440, MonitorRecording::kRate) >
                      GoertzelPower(heard.data() + at, window, 880, MonitorRecording::kRate) / 10;
  // What the server held of the old file is up to two seconds, two hundred windows; one window
  // at the monitor's block edge may still mix in the old tone's last milliseconds.
  EXPECT_LE(lowWindows, 1) << "the last file's tone after the new one began";
}

TEST_F(StreamTest, ASoundServerThatGoesAwayEndsTheFileAndTheNextPlaysOnWhatAnswersThen) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  OwnSoundServer server(QStringLiteral("plitkon_own"));
  ScopedEnv pin("PULSE_SINK", "plitkon_own");
  ASSERT_TRUE(server.Start());
  const QString path = Tone("long.wav", kWav16, 20);
  StreamPlayback stream(picture_);
  // The engine's close between two files.
  auto close = [&] {
    stream.StopStream();
    stream.ReleaseStream();
    stream.ResetScope();
    stream.ReleaseBuffer();
  };
  // Ticks until the refill reports the output lost, as the playback thread's guard sees it.
  auto lost = [&] {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      QThread::msleep(50);
      try {
        Tick(stream);
      } catch (const StreamOutputError& e) {
        return e.Code() == kAudioDeviceLost;
      }
    }
    return false;
  };
  auto heardMs = [&] { return stream.PositionFromCursor(stream.PlayCursor()); };
  // Plays on until 200 ms of the file have been heard: an idle server's null sink may take up
  // to two seconds to start a stream.
  auto plays = [&] { return DriveUntil(stream, [&] { return heardMs() >= 200; }); };

  Start(stream, path);
  ASSERT_EQ(stream.DeviceList().front().module, kSoundServerModule);
  EXPECT_TRUE(plays());

  // Killed mid-track: the file ends, nothing waits on the server, and once it is back the next
  // file plays on it.
  server.Stop();
  ASSERT_TRUE(lost());
  stream.StopStream();
  EXPECT_FALSE(stream.BufferPlaying());
  close();
  ASSERT_TRUE(server.Start());
  Start(stream, path);
  EXPECT_EQ(stream.DeviceList().front().module, kSoundServerModule);
  EXPECT_TRUE(plays()) << "the restarted server plays the next file";

  // Gone for good: the next file goes to SDL.
  server.Stop();
  ASSERT_TRUE(lost());
  close();
  Start(stream, path);
  EXPECT_EQ(stream.DeviceList().front().module, QStringLiteral("dummy"));
  EXPECT_EQ(stream.OutputDeviceName(), stream.DeviceList().front().description);
  EXPECT_TRUE(plays());
  close();
}

}  // namespace
