// The master volume and mute on the default sink, as the playlist window will use them: the
// largest channel read, every channel written, the mute bounds, and changes made elsewhere
// followed. The test makes a null sink of its own the default for its run.
#include "music/MixerControl.h"
#include "platform/audio_fixtures.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace audio_fixtures;
using plitkon::MixerControl;

const QString kMixerSink = QStringLiteral("plitkon_mixer_test");

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
    sink_ = std::make_unique<OwnNullSink>(kMixerSink);
    ASSERT_GE(sink_->Index(), 0);
    previousDefault_ = Pactl({QStringLiteral("get-default-sink")});
    bool ok = false;
    Pactl({QStringLiteral("set-default-sink"), kMixerSink}, &ok);
    ASSERT_TRUE(ok);
  }
  void TearDown() override {
    if (!previousDefault_.isEmpty()) Pactl({QStringLiteral("set-default-sink"), previousDefault_});
    sink_.reset();
  }
  // "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: ..." → the raw values.
  static QList<int> ChannelVolumes(const QString& sink) {
    const QString text = Pactl({QStringLiteral("get-sink-volume"), sink});
    QList<int> values;
    static const QRegularExpression channel(QStringLiteral("[a-z-]+: (\\d+) /"));
    for (auto it = channel.globalMatch(text); it.hasNext();) values << it.next().captured(1).toInt();
    return values;
  }

  std::unique_ptr<OwnNullSink> sink_;
  QString previousDefault_;
};

TEST_F(MixerTest, ReadsTheLargestChannelWritesEveryChannelAndMutesWithTheBounds) {
  MixerControl mixer;
  mixer.MixerCreate();
  ASSERT_TRUE(mixer.MixerReady());
  EXPECT_EQ(mixer.VolumeMax(), 65536u);  // the sink's 100 %
  EXPECT_FALSE(mixer.VolumeShortName().isEmpty());
  EXPECT_LE(mixer.VolumeShortName().size(), 16);
  EXPECT_LE(mixer.MuteShortName().size(), 16);

  Pactl({QStringLiteral("set-sink-volume"), kMixerSink, QStringLiteral("20000"), QStringLiteral("30000")});
  std::uint32_t level = 0;
  ASSERT_TRUE(mixer.MixerGetVolume(level));
  EXPECT_EQ(level, 30000u);

  mixer.MixerSetVolume(32768);
  EXPECT_EQ(ChannelVolumes(kMixerSink), (QList<int>{32768, 32768}));
  ASSERT_TRUE(mixer.MixerGetVolume(level));
  EXPECT_EQ(level, 32768u);

  bool muted = false;
  mixer.MixerSetMute(true);
  EXPECT_EQ(Pactl({QStringLiteral("get-sink-mute"), kMixerSink}), QStringLiteral("Mute: yes"));
  ASSERT_TRUE(mixer.MixerGetMute(muted));
  EXPECT_TRUE(muted);
  mixer.MixerSetMute(false);
  EXPECT_EQ(Pactl({QStringLiteral("get-sink-mute"), kMixerSink}), QStringLiteral("Mute: no"));
  ASSERT_TRUE(mixer.MixerGetMute(muted));
  EXPECT_FALSE(muted);
}

TEST_F(MixerTest, FollowsChangesMadeElsewhereAndANewDefaultSink) {
  MixerControl mixer;
  mixer.MixerCreate();
  ASSERT_TRUE(mixer.MixerReady());
  int volumeChanges = 0;
  int muteChanges = 0;
  QObject::connect(&mixer, &MixerControl::VolumeChanged, [&] { ++volumeChanges; });
  QObject::connect(&mixer, &MixerControl::MuteChanged, [&] { ++muteChanges; });

  Pactl({QStringLiteral("set-sink-volume"), kMixerSink, QStringLiteral("25%")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return volumeChanges > 0; }, 5000));
  EXPECT_EQ(muteChanges, 0);
  Pactl({QStringLiteral("set-sink-mute"), kMixerSink, QStringLiteral("toggle")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return muteChanges > 0; }, 5000));

  // Another sink becomes the default: the mixer now acts on that one.
  const QString other = QStringLiteral("plitkon_mixer_other");
  OwnNullSink otherSink(other);
  ASSERT_GE(otherSink.Index(), 0);
  Pactl({QStringLiteral("set-sink-volume"), other, QStringLiteral("45000")});
  Pactl({QStringLiteral("set-default-sink"), other});
  std::uint32_t level = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return mixer.MixerGetVolume(level) && level == 45000; }, 5000));
  // The server tells its clients of changes in the order they were made, and the mixer hands
  // them on in that order: once a mute toggle on the followed line is heard, every change made
  // before it has been heard as well. A fixed wait cannot promise that on a busy machine.
  const auto heardAllBefore = [&] {
    const int seen = muteChanges;
    Pactl({QStringLiteral("set-sink-mute"), other, QStringLiteral("toggle")});
    return QTest::qWaitFor([&] { return muteChanges > seen; }, 10000);
  };
  const QList<int> before = ChannelVolumes(kMixerSink);
  volumeChanges = 0;
  mixer.MixerSetVolume(12345);
  EXPECT_EQ(ChannelVolumes(other), (QList<int>{12345, 12345}));
  EXPECT_EQ(ChannelVolumes(kMixerSink), before);
  ASSERT_TRUE(heardAllBefore());
  EXPECT_GE(volumeChanges, 1) << "the mixer's own change is the line's change too";
  volumeChanges = 0;
  Pactl({QStringLiteral("set-sink-volume"), kMixerSink, QStringLiteral("60%")});
  Pactl({QStringLiteral("set-sink-volume"), other, QStringLiteral("70%")});
  ASSERT_TRUE(heardAllBefore());
  EXPECT_EQ(volumeChanges, 1);  // only the line it follows counts
  Pactl({QStringLiteral("set-default-sink"), kMixerSink});
}

TEST_F(MixerTest, AnswersFromWhatItReadUntilTheLineReportsAChange) {
  MixerControl mixer;
  mixer.MixerCreate();
  ASSERT_TRUE(mixer.MixerReady());
  int volumeChanges = 0;
  QObject::connect(&mixer, &MixerControl::VolumeChanged, [&] { ++volumeChanges; });
  Pactl({QStringLiteral("set-sink-volume"), kMixerSink, QStringLiteral("30000")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return volumeChanges > 0; }, 5000));
  std::uint32_t level = 0;
  ASSERT_TRUE(mixer.MixerGetVolume(level));
  EXPECT_EQ(level, 30000u);

  // Changed elsewhere, and the notification not yet taken: the last answer stands.
  volumeChanges = 0;
  Pactl({QStringLiteral("set-sink-volume"), kMixerSink, QStringLiteral("40000")});
  ASSERT_TRUE(mixer.MixerGetVolume(level));
  EXPECT_EQ(level, 30000u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return volumeChanges > 0; }, 5000));
  ASSERT_TRUE(mixer.MixerGetVolume(level));
  EXPECT_EQ(level, 40000u);
}

TEST(MixerControl, DoesNothingWhileNotReadyAndOpensAgainWhenAsked) {
  MixerControl mixer;
  {
    ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/plitkon-test");
    mixer.MixerCreate();
    EXPECT_FALSE(mixer.MixerReady());
    EXPECT_EQ(mixer.VolumeMax(), 65535u);
    std::uint32_t level = 7;
    bool muted = true;
    EXPECT_FALSE(mixer.MixerGetVolume(level));
    EXPECT_FALSE(mixer.MixerGetMute(muted));
    mixer.MixerSetVolume(1000);
    mixer.MixerSetMute(true);
    mixer.MixerCallBack(plitkon::PulseMixer::kVolumeChanged, 0);
  }
  if (!PulseAvailable()) return;
  mixer.ReopenMixer(false);
  EXPECT_TRUE(mixer.MixerReady());
  mixer.ReopenMixer(true);
  EXPECT_TRUE(mixer.MixerReady());
  mixer.MixerDestroy();
  EXPECT_FALSE(mixer.MixerReady());
}

}  // namespace
