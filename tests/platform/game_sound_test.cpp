// The game's short sounds through a real SDL audio device (the dummy driver, which needs
// no sound card): a WAVE image is converted once and a new sound replaces the playing one.

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/GameSoundOutput.h"

namespace plitkon {
namespace {

QByteArray Wave(int rate, int channels, int bits, int frames) {
  QByteArray data;
  const int bytes = frames * channels * bits / 8;
  auto put32 = [&data](quint32 v) { for (int i = 0; i < 4; ++i) data.append(char((v >> (8 * i)) & 0xff)); };
  auto put16 = [&data](quint16 v) { data.append(char(v & 0xff)); data.append(char(v >> 8)); };
  data.append("RIFF");
  put32(36 + bytes);
  data.append("WAVEfmt ");
  put32(16);
  put16(1);
  put16(quint16(channels));
  put32(quint32(rate));
  put32(quint32(rate * channels * bits / 8));
  put16(quint16(channels * bits / 8));
  put16(quint16(bits));
  data.append("data");
  put32(quint32(bytes));
  for (int i = 0; i < bytes; ++i) data.append(char(bits == 8 ? 128 + (i % 32) : i % 7));
  return data;
}

class GameSound : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(GameSound, EveryFormatOfTheBuiltInSoundsConvertsAndANewSoundReplacesTheOld) {
  GameSoundOutput out;
  ASSERT_TRUE(out.HasDevice());
  // The formats of the game's sounds: 8-bit mono at three rates, 16-bit stereo.
  EXPECT_TRUE(out.Load(QStringLiteral("long"), Wave(11025, 1, 8, 11025 * 2)));
  EXPECT_TRUE(out.Load(QStringLiteral("alarm"), Wave(22050, 1, 8, 2000)));
  EXPECT_TRUE(out.Load(QStringLiteral("thunder"), Wave(8000, 1, 8, 800)));
  EXPECT_TRUE(out.Load(QStringLiteral("tick"), Wave(22050, 2, 16, 330)));
  out.Play(QStringLiteral("long"));
  const std::uint32_t queuedLong = out.QueuedBytes();
  EXPECT_GT(queuedLong, 100000u);
  out.Play(QStringLiteral("tick"));
  EXPECT_LT(out.QueuedBytes(), queuedLong / 20) << "the tick replaced the long sound";
  out.Play(QStringLiteral("nothing by that name"));
  EXPECT_LT(out.QueuedBytes(), queuedLong / 20);
}

TEST_F(GameSound, DataThatIsNoWaveIsRefusedSilently) {
  GameSoundOutput out;
  EXPECT_FALSE(out.Load(QStringLiteral("junk"), QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20)));
  EXPECT_FALSE(out.Load(QStringLiteral("empty"), QByteArray()));
  out.Play(QStringLiteral("junk"));
  EXPECT_EQ(out.QueuedBytes(), 0u);
}

TEST(GameSoundWithoutDevice, NoAudioAtAllMeansSilenceNotAnError) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  GameSoundOutput out;
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(out.HasDevice());
  EXPECT_FALSE(out.Load(QStringLiteral("x"), Wave(8000, 1, 8, 100)));
  out.Play(QStringLiteral("x"));
}

}  // namespace
}  // namespace plitkon
