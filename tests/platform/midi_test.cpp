// MIDI files: their length and positions from the tempo map, and the media control layer
// playing them through FluidSynth on SDL's dummy driver and on the PulseAudio null sink.
#include "platform/MediaControl.h"
#include "platform/MidiFile.h"
#include "platform/audio_fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace audio_fixtures;
using namespace plitkon;

// A track of raw bytes, for damage the event fixture cannot write.
QByteArray RawTrack(const QByteArray& body) {
  // A track chunk is the four-letter tag, a four-byte big-endian length and the body. No
  // end-of-track event is added, so the body can stop anywhere.
  QByteArray track("MTrk");
  PutBig(track, static_cast<std::uint32_t>(body.size()), 4);
  return track + body;
}

// A RIFF "RMID" file whose data chunk follows another chunk of odd length (and its pad byte).
QByteArray RiffMidiAfterList(const QByteArray& smf) {
  // RIFF sizes put the lowest byte first, unlike the big-endian lengths inside the MIDI data: 3
  // becomes 03 00 00 00.
  auto little32 = [](std::uint32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
    return b;
  };
  // The stated length is 3 but the chunk fills 12 bytes: 8 of header, 3 of data and 1 of padding.
  // A reader that skipped only 11 would look for the next chunk one byte early.
  const QByteArray list = "LIST" + little32(3) + "abc" + QByteArray(1, '\0');
  const QByteArray data = "data" + little32(static_cast<std::uint32_t>(smf.size())) + smf;
  // The outer size counts what follows the size field: 4 bytes for "RMID" and then both chunks
  // with their headers.
  const auto size = static_cast<std::uint32_t>(4 + list.size() + data.size());
  return "RIFF" + little32(size) + "RMID" + list + data;
}

struct TempoCase {
  const char* what;
  QByteArray file;
  double lengthMs;
  double probeMs;  // MsToTick(probeMs) must give probeTick
  std::uint32_t probeTick;
};

TEST(MidiTempoMap, GivesLengthAndPositionsUnderEveryTempoAndTimeDivision) {
  const QByteArray twoSeconds = OneNoteMidi(60, 4);
  // At 480 ticks a quarter, a tempo of 500000 microseconds makes 960 ticks last 1000 ms. In the
  // two-track case the next 960 ticks take 1000 ms per quarter, hence 3000 ms in all, and the
  // probe at 2000 ms lies 480 ticks past the change, at 1440. In the SMPTE case 25 times 40 gives
  // 1000 ticks a second, so ticks equal milliseconds. The chopped file loses exactly its last
  // event, two bytes of delta and three of end-of-track, and so stops at tick 960.
  const TempoCase cases[] = {
      {"one tempo", twoSeconds, 2000, 500, 480},
      {"RIFF-wrapped", RiffMidi(twoSeconds), 2000, 1000, 960},
      {"tempo halved in a second track's file",
       SmfFile(1, 480,
               {Track({{0, Tempo(500000)}, {960, Tempo(1000000)}, {0, EndOfTrack()}}),
                Track({{0, Bytes({0x90, 60, 100})}, {1920, Bytes({0x80, 60, 0})}, {0, EndOfTrack()}})}),
       3000, 2000, 1440},
      {"running status, also for one-byte messages",
       SmfFile(0, 480,
               {Track({{0, Bytes({0x90, 60, 100})},
                       {480, Bytes({60, 0})},
                       {0, Bytes({64, 100})},
                       {0, Bytes({0xc0, 5})},
                       {480, Bytes({6})},
                       {480, Bytes({0x80, 64, 0})},
                       {480, EndOfTrack()}})}),
       2000, 1500, 1440},
      {"SMPTE time, 25 frames of 40 ticks", SmfFile(0, 0xe728, {Track({{2500, EndOfTrack()}})}), 2500, 1234,
       1234},
      {"RIFF-wrapped after a chunk of odd length", RiffMidiAfterList(twoSeconds), 2000, 1000, 960},
      {"no tempo event: 120 beats a minute", SmfFile(0, 96, {Track({{192, EndOfTrack()}})}), 1000, 500,
       96},
      {"a data byte with no status before it ends the track there",
       SmfFile(0, 96, {Track({{96, Bytes({0x40, 0x40})}, {960, EndOfTrack()}})}), 500, 250, 48},
      {"a delta of more than four bytes ends the track",
       SmfFile(0, 96, {RawTrack(Bytes({0xff, 0xff, 0xff, 0xff, 0x7f}))}), 0, 0, 0},
      {"a track cut short counts to where it stops",
       SmfFile(0, 480,
               {Track({{0, Bytes({0x90, 60, 100})}, {960, Bytes({0x80, 60, 0})}, {960, EndOfTrack()}})})
           .chopped(5),
       1000, 250, 240},
  };
  for (const TempoCase& c : cases) {
    SCOPED_TRACE(c.what);
    MidiTempoMap map;
    // Every case goes through UnwrapMidiFile, so a file without a RIFF wrapper has to come out
    // still readable.
    ASSERT_TRUE(map.Read(UnwrapMidiFile(c.file)));
    EXPECT_NEAR(map.LengthMs(), c.lengthMs, 0.5);
    EXPECT_EQ(map.MsToTick(c.probeMs), c.probeTick);
    EXPECT_NEAR(map.TickToMs(c.probeTick), c.probeMs, 0.5);
    // A time past the end is held at the last tick and not extrapolated with the last tempo.
    EXPECT_EQ(map.MsToTick(c.lengthMs + 5000), map.LastTick());
  }
  MidiTempoMap map;
  // The size 14 is given because the literal contains zero bytes, at which a conversion from a
  // plain C string would stop.
  EXPECT_FALSE(map.Read(QByteArray("MThd\0\0\0\6\0\0\0\0\1\xe0", 14)));  // no track
  EXPECT_FALSE(map.Read(QByteArray("not a MIDI file at all")));
  EXPECT_FALSE(map.Read(SmfFile(0, 0, {Track({{10, EndOfTrack()}})})));  // no time division
  EXPECT_TRUE(UnwrapMidiFile(QByteArray("RIFF\4\0\0\0WAVE", 12)).isEmpty());
}

TEST(MidiTempoMap, ReadsEveryCutOfAFileAsNoLongerThanTheWhole) {
  const QByteArray conductor = Track({{0, Tempo(500000)}, {960, Tempo(1000000)}, {0, EndOfTrack()}});
  const QByteArray notes =
      Track({{0, Bytes({0x90, 60, 100})}, {1920, Bytes({0x80, 60, 0})}, {0, EndOfTrack()}});
  const QByteArray whole = SmfFile(1, 480, {conductor, notes});
  // Runs from the empty file to the whole one. A cut may be refused, but one that is accepted must
  // not claim more than the full 3000 ms; the extra 0.5 allows for rounding.
  for (qsizetype size = 0; size <= whole.size(); ++size) {
    MidiTempoMap map;
    if (map.Read(whole.left(size))) {
      EXPECT_LE(map.LengthMs(), 3000.5) << size << " bytes";
    }
  }
}

// Deltas that add up beyond 32 bits would wrap round to a short length.
TEST(MidiTempoMap, StopsCountingTicksAtTheLargestInt) {
  // 16 of these deltas add up to 4294967280, which still fits in 32 bits. The 17th takes the sum
  // past 4294967296, and a wrapped counter would show 268435439.
  std::vector<MidiEvent> events(17, MidiEvent{0x0fffffff, Bytes({0xb0, 7, 100})});
  events.push_back({0, EndOfTrack()});
  MidiTempoMap map;
  ASSERT_TRUE(map.Read(SmfFile(0, 480, {Track(events)})));
  EXPECT_EQ(map.LastTick(), static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
}

class MidiPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    mid_ = dir_.filePath(QStringLiteral("Мелодия.mid"));
    // Three quarter notes of 500 ms each give the 1500 ms that the tests below expect.
    ASSERT_TRUE(WriteBytes(mid_, OneNoteMidi(69, 3)));  // A4 for 1.5 s
  }
  QTemporaryDir dir_;
  QString mid_;
};

TEST_F(MidiPlayback, PlaysPausesSeeksAndEndsOnTheDummyDriver) {
  // Set before the media control opens anything, so that SDL picks the dummy driver.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  MediaControl midi;
  const int id = midi.Open(mid_);
  ASSERT_GT(id, 0);
  EXPECT_EQ(midi.DeviceId(), id);
  EXPECT_EQ(midi.LengthMs(), 1500);
  EXPECT_EQ(midi.Mode(), kMediaStopped);
  EXPECT_EQ(midi.PositionMs(), 0);
  EXPECT_FALSE(midi.SetSpeed(2000));

  ASSERT_TRUE(midi.Play());
  EXPECT_EQ(midi.Mode(), kMediaPlaying);
  // The position moves while it plays, and stays within the song however late this thread looks.
  EXPECT_TRUE(QTest::qWaitFor([&] { return midi.PositionMs() > 100; }, 10000));
  EXPECT_LE(midi.PositionMs(), midi.LengthMs());

  ASSERT_TRUE(midi.Pause());
  EXPECT_EQ(midi.Mode(), kMediaPaused);
  // The position is read once after the pause and again 200 ms later; any difference would mean
  // that the clock still runs.
  const int paused = midi.PositionMs();
  QThread::msleep(200);
  EXPECT_EQ(midi.PositionMs(), paused);

  ASSERT_TRUE(midi.Seek(1000));
  // Seeking from a pause leaves the device stopped at the new place, and a separate Play is needed
  // to go on.
  EXPECT_EQ(midi.Mode(), kMediaStopped);
  EXPECT_NEAR(midi.PositionMs(), 1000, 2);
  ASSERT_TRUE(midi.Play());
  EXPECT_GE(midi.PositionMs(), 1000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return midi.PositionMs() > 1000; }, 10000)) << "it plays on from there";
  // Nobody calls a stop here: the mode must change by itself when the song runs out, and the
  // position must stay near the end.
  EXPECT_TRUE(QTest::qWaitFor([&] { return midi.Mode() == kMediaStopped; }, 10000));
  EXPECT_NEAR(midi.PositionMs(), 1500, 60);

  EXPECT_TRUE(midi.Close());
  EXPECT_EQ(midi.DeviceId(), 0);
  EXPECT_EQ(midi.Mode(), kMediaStopped);
  // The first Close gave up the device, so a second has nothing to close and reports false.
  EXPECT_FALSE(midi.Close());
}

TEST_F(MidiPlayback, OpensOnlyMidiFilesItCanRead) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // The capital letters check that the extension is matched without regard to case.
  const QString rmi = dir_.filePath(QStringLiteral("wrapped.RMI"));
  ASSERT_TRUE(WriteBytes(rmi, RiffMidi(OneNoteMidi(60, 2))));
  const QString broken = dir_.filePath(QStringLiteral("broken.mid"));
  ASSERT_TRUE(WriteBytes(broken, QByteArray("MThd but nothing after")));
  const QString wave = dir_.filePath(QStringLiteral("tone.wav"));
  ASSERT_TRUE(EncodeTone(wave, {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2}, 2.6, 440));

  MediaControl midi;
  const int first = midi.Open(rmi);
  ASSERT_GT(first, 0);
  EXPECT_EQ(midi.LengthMs(), 1000);
  EXPECT_GT(midi.Open(mid_), first);  // each open is a new device
  EXPECT_EQ(midi.Open(broken), 0);
  EXPECT_EQ(midi.Open(wave), 0);
  // The song opened before these failures is gone as well: a failed Open leaves no device, not the
  // previous one.
  EXPECT_EQ(midi.DeviceId(), 0);

  // Whole seconds are cut off, not rounded: 1.5 s gives 1 and the 2.6 s wave gives 2. The wave has
  // a length here although Open refuses it, and -1 stands for a file that cannot be measured.
  EXPECT_EQ(MciLengthSeconds(mid_), 1);
  EXPECT_EQ(MciLengthSeconds(rmi), 1);
  EXPECT_EQ(MciLengthSeconds(wave), 2);
  EXPECT_EQ(MciLengthSeconds(broken), -1);
  EXPECT_EQ(MciLengthSeconds(dir_.filePath(QStringLiteral("missing.mp3"))), -1);
  const QString noise = dir_.filePath(QStringLiteral("noise.mp3"));
  ASSERT_TRUE(WriteBytes(noise, QByteArray(3, '\x01')));
  EXPECT_EQ(MciLengthSeconds(noise), -1);
  // A folder whose name ends like a sound file must be refused as well.
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.wav")));
  EXPECT_EQ(MciLengthSeconds(dir_.filePath(QStringLiteral("folder.wav"))), -1);
}

// One quarter note of 16.7 s per tick of a one-tick division, 2^28 ticks long: 4.5e9 seconds.
TEST_F(MidiPlayback, ALengthBeyondTheLargestIntIsHeldThere) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const QString endless = dir_.filePath(QStringLiteral("endless.mid"));
  const QByteArray track = Track({{0, Tempo(0xffffff)}, {0x0fffffff, EndOfTrack()}});
  ASSERT_TRUE(WriteBytes(endless, SmfFile(0, 1, {track})));
  // Even in seconds the length exceeds 2147483647, so the seconds and the milliseconds both have
  // to be limited before they become an int.
  EXPECT_EQ(MciLengthSeconds(endless), std::numeric_limits<int>::max());
  MediaControl midi;
  ASSERT_GT(midi.Open(endless), 0);
  EXPECT_EQ(midi.LengthMs(), std::numeric_limits<int>::max());
}

TEST_F(MidiPlayback, IsHeardOnTheNullSinkAtTheNotesPitch) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  ListeningSink sink;
  ASSERT_TRUE(sink.Ready());
  MediaControl midi;
  ASSERT_GT(midi.Open(mid_), 0);
  ASSERT_TRUE(sink.StartRecording());
  ASSERT_TRUE(midi.Play());
  EXPECT_TRUE(QTest::qWaitFor([&] { return midi.Mode() == kMediaStopped; }, 10000));
  // The synthesizer's last note dies away after the song's end.
  sink.RecordMore(300);
  const std::vector<std::int16_t> heard = sink.StopRecording();
  midi.Close();
  // 900 ms is well below the note's 1500, which leaves room for a synthesizer note that fades as
  // it sounds.
  EXPECT_GT(LoudMs(heard, MonitorRecording::kRate, 300), 900);
  // The loudest half second holds the note.
  size_t loudest = 0;
  double loudestRms = 0;
  const size_t half = MonitorRecording::kRate / 2;
  // Windows of half a second start an eighth of a second apart, so one of them falls well inside
  // the note wherever the recording began.
  for (size_t at = 0; at + half <= heard.size(); at += half / 4) {
    const double r = Rms(heard.data() + at, half);
    if (r > loudestRms) {
      loudestRms = r;
      loudest = at;
    }
  }
  // With a shorter recording the loop above never runs and the next line would read past the end
  // of the samples, so the test stops here.
  ASSERT_GT(heard.size(), half);
  // MIDI note 69 is A4, 440 Hz. Its neighbours lie about 25 Hz away, so a tolerance of 6 cannot
  // accept a wrong note.
  EXPECT_NEAR(DominantFrequency(heard.data() + loudest, half, MonitorRecording::kRate), 440, 6);
}

}  // namespace
