// The game's short sounds through a real SDL audio device (the dummy driver, which needs
// no sound card): a WAVE image is converted once and a new sound replaces the playing one.

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/AudioOutput.h"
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

// An open device costs processor time even when silent: it closes when idle, and the next
// sound opens it again and plays.
TEST_F(GameSound, AnIdleDeviceClosesAndTheNextSoundOpensItAgain) {
  GameSoundOutput out(std::chrono::milliseconds(100));
  ASSERT_TRUE(out.HasDevice());
  ASSERT_TRUE(out.Load(QStringLiteral("tick"), Wave(22050, 2, 16, 330)));
  out.Play(QStringLiteral("tick"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (out.DeviceOpen() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(out.DeviceOpen()) << "the device stays open while nothing plays";
  EXPECT_EQ(out.QueuedBytes(), 0u);
  ASSERT_TRUE(out.Load(QStringLiteral("long"), Wave(11025, 1, 8, 11025 * 2)));
  out.Play(QStringLiteral("long"));
  std::uint32_t queued = 0;
  while (queued == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queued = out.QueuedBytes();
  }
  EXPECT_GT(queued, 100000u) << "the sound played after the device was closed";
}

TEST_F(GameSound, DataThatIsNoWaveIsRefusedSilently) {
  GameSoundOutput out;
  EXPECT_FALSE(out.Load(QStringLiteral("junk"), QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20)));
  EXPECT_FALSE(out.Load(QStringLiteral("empty"), QByteArray()));
  out.Play(QStringLiteral("junk"));
  EXPECT_EQ(out.QueuedBytes(), 0u);
}

// Runs `action` on this thread while another thread holds SDL's set-up lock for a while; true
// when the action was over before the lock was let go.
bool FinishesWhileTheSetUpLockIsHeld(const std::function<void()>& action) {
  std::atomic<bool> locked{false};
  std::atomic<bool> done{false};
  std::atomic<bool> doneEarly{false};
  std::thread other([&] {
    std::lock_guard lock(SdlAudioSetupMutex());
    locked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    doneEarly = done.load();
  });
  while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  action();
  done = true;
  other.join();
  return doneEarly;
}

// The music opens and closes its SDL output on the playback thread while the game's sounds are
// set up on the window's: SDL's set-up calls must take turns.
TEST_F(GameSound, OpeningAndClosingTakeTurnsWithOtherSdlAudioUsers) {
  std::unique_ptr<GameSoundOutput> out;
  EXPECT_FALSE(FinishesWhileTheSetUpLockIsHeld([&] { out = std::make_unique<GameSoundOutput>(); }));
  ASSERT_TRUE(out->HasDevice());
  EXPECT_FALSE(FinishesWhileTheSetUpLockIsHeld([&] { out.reset(); }));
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
