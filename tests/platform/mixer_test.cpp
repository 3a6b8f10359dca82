// The libpulse mixer layer on a null sink of the test's own: what it reads and writes, and
// changes made by another program arriving on the user-interface thread.
#include "platform/PulseMixer.h"
#include "platform/audio_fixtures.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace audio_fixtures;
using plitkon::MixerChannelLevels;
using plitkon::PulseMixer;

TEST(PulseMixer, ReadsWritesAndHearsOfChangesOnTheUserInterfaceThread) {
  if (!PulseAvailable()) GTEST_SKIP() << "no PulseAudio server";
  const QString name = QStringLiteral("plitkon_layer_test");
  OwnNullSink sink(name);
  ASSERT_GE(sink.Index(), 0);
  const auto line = static_cast<std::uint32_t>(sink.Index());

  PulseMixer mixer;
  ASSERT_TRUE(mixer.Open());
  struct Heard {
    int kind;
    quint32 line;
    bool onOwnThread;
  };
  std::vector<Heard> heard;
  QObject::connect(&mixer, &PulseMixer::Changed, [&heard](int kind, quint32 changed) {
    heard.push_back({kind, changed, QThread::currentThread() == QCoreApplication::instance()->thread()});
  });

  ASSERT_TRUE(mixer.SetVolume(line, 2, 40000));
  MixerChannelLevels levels;
  ASSERT_TRUE(mixer.GetVolume(line, levels));
  ASSERT_EQ(levels.count, 2);
  EXPECT_EQ(levels.level[0], 40000u);
  EXPECT_EQ(levels.level[1], 40000u);
  ASSERT_TRUE(mixer.SetMute(line, true));
  bool muted = false;
  ASSERT_TRUE(mixer.GetMute(line, muted));
  EXPECT_TRUE(muted);
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 5000));

  // Other programs' sinks come and go on the same server meanwhile (tests running beside this
  // one): what counts is the change of this sink.
  auto find = [&](int kind) {
    return std::find_if(heard.begin(), heard.end(),
                        [&](const Heard& h) { return h.kind == kind && h.line == line; });
  };
  heard.clear();
  Pactl({QStringLiteral("set-sink-volume"), name, QStringLiteral("20000"), QStringLiteral("30000")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return find(PulseMixer::kVolumeChanged) != heard.end(); }, 5000));
  EXPECT_TRUE(find(PulseMixer::kVolumeChanged)->onOwnThread);
  ASSERT_TRUE(mixer.GetVolume(line, levels));
  EXPECT_EQ(levels.level[0], 20000u);
  EXPECT_EQ(levels.level[1], 30000u);

  heard.clear();
  Pactl({QStringLiteral("set-sink-mute"), name, QStringLiteral("0")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return find(PulseMixer::kMuteChanged) != heard.end(); }, 5000));
  EXPECT_TRUE(find(PulseMixer::kMuteChanged)->onOwnThread);

  mixer.Close();
  EXPECT_FALSE(mixer.GetVolume(line, levels));
  EXPECT_FALSE(mixer.SetMute(line, true));
}

TEST(PulseMixer, WithoutASoundServerThereIsNoMixer) {
  ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/plitkon-test");
  PulseMixer mixer;
  EXPECT_FALSE(mixer.Open());
  EXPECT_FALSE(mixer.IsOpen());
  plitkon::MixerLine line;
  EXPECT_FALSE(mixer.DefaultLine(line));
}

}  // namespace
