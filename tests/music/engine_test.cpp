// The engine with real files through SDL's dummy output: the playback thread driven by the
// player tick, the two paths, the commands, titles from tags, and files or outputs that fail.
#include "hand_clock.h"
#include "player_fixture.h"
#include "music/PlayerCore.h"

#include <QElapsedTimer>
#include <QMap>
#include <QThread>

#include <optional>

namespace {

using namespace audio_fixtures;
using plitkon::ApplyTrackTitle;
using plitkon::Engine;
using plitkon::MusicEngine;

const Encoding kWav16{"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2};
const Encoding kWav8Mono{"wav", AV_CODEC_ID_PCM_U8, 22050, 1};
const Encoding kMp3{"mp3", AV_CODEC_ID_MP3, 44100, 2};
const Encoding kFlac{"flac", AV_CODEC_ID_FLAC, 44100, 2};

class EngineTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    driver_.emplace("SDL_AUDIODRIVER", "dummy");
  }
  void TearDown() override {
    plitkon::EngineStop();
    driver_.reset();
    PlayerFixture::TearDown();
  }

  std::optional<ScopedEnv> driver_;
};

TEST_F(EngineTest, PlaysTheListInOrderAndTheTagsGiveTitleAndLength) {
  Tone(QStringLiteral("a.mp3"), kMp3, 1.0);
  Tone(QStringLiteral("b.flac"), kFlac, 0.3);
  Tone(QStringLiteral("c.wav"), kWav8Mono, 0.3);
  StartPlayer();
  ASSERT_EQ(MusicCount(), 3);

  ASSERT_TRUE(TickUntil(
      [] { return Player().State().PlayerMode.load() == PlaybackMode::Playing && Player().State().PlayIndex == 0; }));
  EXPECT_TRUE(Engine()->StreamActive());
  // The MP3's frames give its length; the title comes back to the list on this thread.
  ASSERT_TRUE(TickUntil([] { return !GetEntry(0)->S3.isEmpty(); }));
  EXPECT_EQ(GetEntry(0)->S3, u"1");
  EXPECT_EQ(GetEntry(0)->S1, u"a");
  EXPECT_EQ(Player().State().TrackLength.load(), 1000);

  // Each file ends by itself and the next follows; the last wraps round to the first.
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayIndex == 1; }));
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayIndex == 2; }));
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayIndex == 0; }));
  EXPECT_TRUE(captions_.contains(u"2. b"));
  EXPECT_TRUE(captions_.contains(u"3. c"));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(EngineTest, PauseResumeSeekAndSpeedThroughTheThread) {
  Tone(QStringLiteral("long.wav"), kWav16, 8.0);
  StartPlayer();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }));
  ASSERT_TRUE(TickUntil([] { return Player().State().TrackLength.load() > 0; }));
  EXPECT_NEAR(Player().State().TrackLength.load(), 8000, 50);

  PauseToggle();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Paused; }, 10000));
  // Until the thread has nothing left to do in the pause: every tick it ran meanwhile read the
  // mode, and the player looked at each.
  ASSERT_TRUE(TickUntil([] { return Engine()->Resting(); }, 10000));
  PlayerTick();
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Paused) << "a paused file is not taken for ended";
  EXPECT_EQ(Player().State().PlayIndex, 0);

  PauseToggle();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }, 10000));

  Core().SeekPosition = 5000;
  PostPlayerCommand(kCommandSeek);
  ASSERT_TRUE(TickUntil([] { return !PlayerCommandPending(); }, 10000));
  ASSERT_TRUE(TickUntil([] { return Player().State().TrackPosition.load() >= 5000; }, 10000));
  EXPECT_LT(Player().State().TrackPosition.load(), 7000);

  Core().RequestedSpeed = 2000;
  ASSERT_TRUE(
      TickUntil([] { return Player().State().PlaySpeed.load() == 2000 && !PlayerCommandPending(); }, 10000));
  EXPECT_EQ(Engine()->Stream().BufferFrequency(), 88200u);
}

TEST_F(EngineTest, APausedPlayerRestsUntilACommandAndPlaysOnAfterALongPause) {
  Tone(QStringLiteral("long.wav"), kWav16, 8.0);
  StartPlayer();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }));
  EXPECT_FALSE(Engine()->Resting());
  PauseToggle();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Paused; }, 10000));
  // Once the idle output is let go, nothing is left for a tick to do.
  ASSERT_TRUE(TickUntil([] { return Engine()->Resting(); }, 10000));
  const int at = Player().State().TrackPosition.load();
  PauseToggle();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }, 10000));
  ASSERT_TRUE(TickUntil([at] { return Player().State().TrackPosition.load() > at + 300; }, 10000));
}

TEST_F(EngineTest, AWindowThatWantsThePictureOfAPlayingFileGetsIt) {
  Tone(QStringLiteral("long.wav"), kWav16, 8.0);
  StartPlayer();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing && Player().State().TrackPosition.load() > 0; }));
  // The thread sleeps a second between quiet ticks; the window's wake-up brings the short tick.
  Core().MusicFormExists = true;
  Engine()->Picture().ScopeFreshList = false;
  plitkon::WakePlaybackThread();
  EXPECT_TRUE(TickUntil([] { return Engine()->Picture().ScopeFreshList.load(); }, 10000));
  Core().MusicFormExists = false;
}

TEST_F(EngineTest, TheEndOfEachFileIsToldByThePlaybackThreadItself) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  // A sink that takes a new stream at once, so that a file lasts as long as it plays.
  ShortBlockSink sink;
  ASSERT_TRUE(sink.Ready());
  Tone(QStringLiteral("short.wav"), kWav16, 2.5);
  StartPlayer();
  // Several files in a row: the end is heard either on a tick or on one of the close polls just
  // before it, and the thread tells it without the player's tick. How soon it is told after the
  // last sample is heard is timed in bench/.
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }, 10000));
    QElapsedTimer clock;
    clock.start();
    while (Player().State().PlayerMode.load() == PlaybackMode::Playing && clock.elapsed() < 10000) QThread::msleep(2);
    EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Stopped);
  }
}

TEST_F(EngineTest, AnUnreadableFileIsReportedOnceAndMusicGoesOff) {
  Tone(QStringLiteral("a.wav"), kWav16, 0.3);
  tree_.File(QStringLiteral("music/b.mp3"), QByteArray(4000, '\x5a'));
  Tone(QStringLiteral("c.wav"), kWav16, 0.3);
  StartPlayer();
  ASSERT_TRUE(TickUntil([] { return !Player().State().PlayOn; }));
  for (int i = 0; i < 5; ++i) PlayerTick();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_.first(), u"Не удалось открыть файл b.mp3!\nМузыка отключена.");
  EXPECT_EQ(Player().State().PlayIndex, 1);
  EXPECT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Stopped; }, 10000));

  // Switched on again, the player starts the same file again (and reports it again).
  PlayToggle();
  ASSERT_TRUE(TickUntil([this] { return messages_.size() == 2; }));
}

TEST_F(EngineTest, WithoutAnOutputEveryFileReadsAsStoppedAndThePlayerMovesOn) {
  Tone(QStringLiteral("a.wav"), kWav16, 2);
  Tone(QStringLiteral("b.wav"), kWav16, 2);
  driver_.emplace("SDL_AUDIODRIVER", "nosuchdriver");
  ScopedEnv nowhere("PULSE_SERVER", "");
  StartPlayer();
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayIndex == 1; }));
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayIndex == 0; }));
  EXPECT_TRUE(messages_.isEmpty()) << "the file itself is fine";
  EXPECT_TRUE(Player().State().PlayOn);
  EXPECT_TRUE(Engine()->OutputDeviceName().isEmpty()) << "no output was opened";
}

TEST_F(EngineTest, TheMusicGoesToTheSoundServerWhenOneAnswersAndToSdlOtherwise) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  Tone(QStringLiteral("a.wav"), kWav16, 0.5);
  Tone(QStringLiteral("b.wav"), kWav16, 0.5);
  struct Case {
    const char* what;
    const char* server;  // PULSE_SERVER, or null to leave it
    QString module;
  };
  const Case cases[] = {{"the server answers", nullptr, plitkon::kSoundServerModule},
                        {"an address where none answers", "", QStringLiteral("dummy")}};
  QStringList names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScopedEnv> server;
    if (c.server) server.emplace("PULSE_SERVER", c.server);
    StartPlayer();
    // Both files play through in turn on the output chosen.
    ASSERT_TRUE(TickUntil([] { return Player().State().PlayIndex == 1; }));
    ASSERT_TRUE(TickUntil([] { return Player().State().PlayIndex == 0; }));
    // The list as the engine found it (its own belongs to the playback thread).
    const std::vector<plitkon::AudioOutputInfo> list = plitkon::EnumerateMusicOutputs();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().module, c.module);
    EXPECT_EQ(Engine()->OutputDeviceName(), list.front().description);
    names.append(Engine()->OutputDeviceName());
    EXPECT_TRUE(messages_.isEmpty());
    plitkon::EngineStop();
  }
  EXPECT_NE(names.front(), names.back()) << "the sink's description, then SDL's device";
}

// An album as the program plays it: the player runs (its own tick never comes round here, the
// test ticks it), and each next file is spliced in while the one before plays.
class GaplessPlayer : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Player().StartTicking(24 * 3600 * 1000);
    // The mode the playback thread reported when each track was shown as started: a file
    // that followed without a break starts while the output plays on.
    QObject::connect(&Player(), &TMusicPlayer::TrackStarted, &watcher_, [this](int index) {
      started_.append(index);
      modes_.append(Player().State().PlayerMode.load());
    });
  }
  void TearDown() override {
    Player().StopTicking();
    EngineTest::TearDown();
  }
  // Files long enough that the output, which takes up to a few seconds ahead of what is
  // heard, has not taken one's end yet when the next is chosen at the start of the one before.
  void Album(int files) {
    for (int i = 1; i <= files; ++i) Tone(QStringLiteral("%1.flac").arg(i), kFlac, 5.5, 330 + 110 * i);
  }
  QList<int> started_;
  QList<PlaybackMode> modes_;
  QObject watcher_;
};

TEST_F(GaplessPlayer, EachFileFollowsInTheRandomOrderWithoutAStopAndIsShownWhenHeard) {
  Album(3);
  plitkon::EngineStart();
  Core().PlayOn = true;
  Core().RandomOn = true;
  Core().MusicSources = folder_;
  LoadMusic(QString());
  plitkon::EngineResume();
  const std::vector<int> order = Player().State().RandomOrder;
  ASSERT_EQ(order.size(), 3u);
  // How much of each file had been heard when the next one was shown.
  QMap<int, int> heardOf;
  ASSERT_TRUE(TickUntil(
      [&] {
        if (Player().State().PlayerMode.load() == PlaybackMode::Playing && !started_.isEmpty())
          heardOf[started_.size() - 1] = std::max(heardOf.value(started_.size() - 1), Player().HeardPosition());
        return started_.size() == 3;
      },
      30000));
  for (int k = 1; k < 3; ++k) {
    SCOPED_TRACE(k);
    const auto at = [&](int index) { return int(std::find(order.begin(), order.end(), index) - order.begin()); };
    EXPECT_EQ(at(started_[k]), (at(started_[k - 1]) + 1) % 3) << "the next of the random order";
    EXPECT_EQ(modes_[k], PlaybackMode::Playing) << "spliced in, not opened after a stop";
    // Shown at the boundary heard (5.5 s into the file before), not when the file was decoded,
    // seconds earlier; the margin is for a test thread that a busy machine holds up a while.
    EXPECT_GE(heardOf.value(k - 1), 4000) << "shown once the file before had been heard";
  }
  EXPECT_EQ(captions_.back(), QStringLiteral("%1. %2").arg(started_.back() + 1).arg(GetEntry(started_.back())->S1));
  EXPECT_NEAR(Player().State().TrackLength.load(), 5500, 50);
  EXPECT_LT(Player().HeardPosition(), 2000);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(GaplessPlayer, NextInTheLastSecondDropsTheFilePreparedAndStartsItOnce) {
  Album(3);
  StartPlayer();
  ASSERT_TRUE(TickUntil(
      [] {
        return Player().State().PlayIndex == 0 && Player().State().NextOffered &&
               Player().State().PlayerMode.load() == PlaybackMode::Playing && Player().HeardPosition() >= 4500;
      },
      15000));
  NextTrack();
  ASSERT_TRUE(TickUntil([this] { return started_.size() >= 3; }, 20000));
  EXPECT_EQ(started_.mid(0, 3), (QList<int>{0, 1, 2})) << "the second file starts once, by Next";
  EXPECT_EQ(captions_.count(QStringLiteral("2. 2")), 1);
}

// The thread's side alone, on this thread: which path a file takes.
class EnginePaths : public EngineTest {
 protected:
  void Open(MusicEngine& engine, const QString& path) {
    SetCurrentFile(path, 0);
    PostPlayerCommand(kCommandOpen);
    engine.ThreadTick();
    EXPECT_FALSE(PlayerCommandPending());
  }
};

TEST_F(EnginePaths, MidiTakesItsOwnPathWithItsOwnSpeed) {
  const QString mid = folder_ + QStringLiteral("/tune.mid");
  ASSERT_TRUE(WriteBytes(mid, OneNoteMidi(60, 8)));
  MusicEngine engine;
  Core().PlaySpeed = 1500;
  Open(engine, mid);
  if (Player().State().OpenFailed.load()) GTEST_SKIP() << "no General MIDI sound font on this machine";
  EXPECT_GT(Player().State().MidiDeviceId.load(), 0);
  EXPECT_FALSE(engine.StreamActive());
  EXPECT_TRUE(Player().State().SpeedFixed.load());
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Opening) << "the open's own tick keeps 530";
  engine.ThreadTick();
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);
  EXPECT_GT(Player().State().TrackLength.load(), 0);

  PostPlayerCommand(kCommandPause);
  engine.ThreadTick();
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Paused);
  Core().SeekPosition = 500;
  PostPlayerCommand(kCommandSeek);
  engine.ThreadTick();
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing) << "a seek plays on";
  PostPlayerCommand(kCommandClose);
  engine.ThreadTick();
  EXPECT_EQ(Player().State().MidiDeviceId.load(), 0);
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Stopped);
}

TEST_F(EnginePaths, WithoutTheStreamPathOnlyMidiPlays) {
  const QString mp3 = Tone(QStringLiteral("a.mp3"), kMp3, 0.5);
  MusicEngine engine(false);
  Open(engine, mp3);
  EXPECT_TRUE(Player().State().OpenFailed.load());
  EXPECT_EQ(Player().State().MidiDeviceId.load(), 0);
  engine.ThreadTick();
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Stopped);
}

TEST_F(EnginePaths, AWaveFileTakesTheStreamPathAndAShortOneEndsOnItsOwn) {
  const QString wav = Tone(QStringLiteral("short.wav"), kWav16, 0.2);
  MusicEngine engine;
  Open(engine, wav);
  EXPECT_FALSE(Player().State().OpenFailed.load());
  EXPECT_TRUE(engine.StreamActive());
  EXPECT_EQ(Player().State().MidiDeviceId.load(), 0);
  QElapsedTimer clock;
  clock.start();
  while (Player().State().PlayerMode.load() != PlaybackMode::Stopped && clock.elapsed() < 10000) {
    QThread::msleep(10);
    engine.ThreadTick();
  }
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Stopped);
  EXPECT_GE(clock.elapsed(), 150);
}

TEST_F(EnginePaths, APlayingFileTicksOnceASecondAndIsHeardOnBetweenUntilAWindowWantsItsPicture) {
  const QString wav = Tone(QStringLiteral("long.wav"), kWav16, 8.0);
  // The player's clock stands still unless moved: what is heard between two publications is
  // then known to the millisecond.
  HandClock clock(5000);
  MusicEngine engine;
  Open(engine, wav);
  // Until the output is heard to move: until then the position is not carried on.
  QElapsedTimer deadline;
  deadline.start();
  while (!(Player().State().PlayerMode.load() == PlaybackMode::Playing && Player().State().TrackPosition.load() > 0) &&
         deadline.elapsed() < 10000) {
    QThread::msleep(10);
    engine.ThreadTick();
  }
  ASSERT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);
  ASSERT_GT(Player().State().TrackPosition.load(), 0);

  // Nobody draws the picture: the thread sleeps a second between ticks (less above normal
  // speed, as the ring empties sooner), and the position heard goes on from the last one
  // published.
  EXPECT_TRUE(engine.QuietPlaying());
  EXPECT_EQ(engine.TickMs(), MusicEngine::kQuietTickMs);
  Core().PlaySpeed = 2000;
  EXPECT_EQ(engine.TickMs(), MusicEngine::kQuietTickMs / 2);
  Core().PlaySpeed = 1000;
  const int published = Player().State().TrackPosition.load();
  EXPECT_EQ(Player().HeardPosition(), published);
  clock.Advance(300);
  EXPECT_EQ(Player().HeardPosition(), published + 300);

  // A window wants the picture: the short tick, which draws it.
  Core().MusicFormExists = true;
  EXPECT_FALSE(engine.QuietPlaying());
  EXPECT_EQ(engine.TickMs(), MusicEngine::kTickMs);
  engine.Picture().ScopeFreshList = false;
  engine.ThreadTick();
  EXPECT_TRUE(engine.Picture().ScopeFreshList.load());
  Core().MusicFormExists = false;
}

}  // namespace
