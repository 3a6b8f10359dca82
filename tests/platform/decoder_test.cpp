// Sound files made here decode to the expected PCM: format, length, block times, pitch,
// exact seeks; and files that are not sound, or are damaged, neither open wrongly nor hang.
#include "platform/AudioDecoder.h"
#include "platform/audio_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace audio_fixtures;
using plitkon::AudioDecoder;
using plitkon::kTimeUnitsPerSecond;

// Channel 0 of decoded PCM as signed 16-bit.
std::vector<std::int16_t> FirstChannel(const std::vector<std::uint8_t>& pcm, const plitkon::PcmFormat& f) {
  std::vector<std::int16_t> out;
  for (size_t at = 0; at + static_cast<size_t>(f.BlockAlign()) <= pcm.size();
       at += static_cast<size_t>(f.BlockAlign())) {
    if (f.bits == 8) {
      out.push_back(static_cast<std::int16_t>((pcm[at] - 128) * 256));
    } else {
      std::int16_t v;
      std::memcpy(&v, &pcm[at], 2);
      out.push_back(v);
    }
  }
  return out;
}

// Reads to the end in blocks of `block` bytes, checking that every block starts where the
// previous one ended.
std::vector<std::uint8_t> ReadAll(AudioDecoder& decoder, int block, std::int64_t from = 0) {
  std::vector<std::uint8_t> all;
  std::vector<std::uint8_t> buffer(static_cast<size_t>(block));
  std::int64_t expected = from;
  for (int guard = 0; guard < 10000; ++guard) {
    std::int64_t start = -1;
    std::int64_t end = -1;
    const int n = decoder.Read(buffer.data(), block, &start, &end);
    if (n == 0) break;
    EXPECT_EQ(start, expected);
    EXPECT_GT(end, start);
    expected = end;
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
  }
  return all;
}

struct KindCase {
  const char* file;
  Encoding encoding;
  int bits;
  int channels;
  int frameTolerance;  // MP3 frames are 1152 samples; the lossless kinds are exact
};

TEST(AudioDecoder, DeliversEachKindInItsFormatWithContinuousTimesAndTheTonesPitch) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const KindCase cases[] = {
      {"tone.mp3", {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 16, 2, 1152},
      {"tone.flac", {"flac", AV_CODEC_ID_FLAC, 48000, 2}, 16, 2, 0},
      {"tone8.wav", {"wav", AV_CODEC_ID_PCM_U8, 22050, 1}, 8, 1, 0},
      {"tone16.wav", {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2}, 16, 2, 0},
      {"surround.flac", {"flac", AV_CODEC_ID_FLAC, 44100, 6}, 16, 2, 0},  // mixed down to stereo
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    ASSERT_TRUE(EncodeTone(path, c.encoding, 2.0, 440));
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(path));
    const plitkon::PcmFormat format = decoder.Format();
    EXPECT_EQ(format.rate, c.encoding.rate);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.bits, c.bits);
    EXPECT_NEAR(double(decoder.Duration()) / kTimeUnitsPerSecond, 2.0, 0.05);

    const std::vector<std::uint8_t> pcm = ReadAll(decoder, format.BytesPerSecond());
    const auto frames = static_cast<int>(pcm.size() / static_cast<size_t>(format.BlockAlign()));
    EXPECT_NEAR(frames, 2 * c.encoding.rate, c.frameTolerance);
    std::int64_t start = 0;
    std::uint8_t byte;
    EXPECT_EQ(decoder.Read(&byte, 1, &start, nullptr), 0);

    const std::vector<std::int16_t> left = FirstChannel(pcm, format);
    ASSERT_GT(left.size(), size_t(format.rate));
    EXPECT_NEAR(DominantFrequency(left.data() + format.rate / 2, size_t(format.rate / 2), format.rate), 440,
                4);
  }
}

TEST(AudioDecoder, AnMp3FromLameGivesExactlyItsSamplesWithoutTheEncodersDelayOrPadding) {
  // LAME writes its delay and padding into the file's first frame; the demuxer marks them to
  // be dropped. Played as an album, a file that kept them would add a gap at every track change.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("exact.mp3"));
  constexpr int kRate = 44100;
  constexpr std::int64_t kFrames = kRate + 12345;  // no whole number of MP3 frames
  // Loud from its first sample to its last: silence at either end would be the encoder's.
  const Signal loud = [](std::int64_t frame, int) { return 0.5 * std::cos(2 * M_PI * 441 * double(frame) / kRate); };
  ASSERT_TRUE(EncodeFile(path, {"mp3", AV_CODEC_ID_MP3, kRate, 2}, kFrames, loud));
  AudioDecoder decoder;
  ASSERT_TRUE(decoder.Open(path));
  const plitkon::PcmFormat format = decoder.Format();
  const std::vector<std::int16_t> left = FirstChannel(ReadAll(decoder, format.BytesPerSecond()), format);
  EXPECT_EQ(static_cast<std::int64_t>(left.size()), kFrames);
  ASSERT_GT(left.size(), 100u);
  // The cosine's first peak is the file's first sample, and its last stretch is still loud.
  EXPECT_GT(left.front(), 10000);
  int loudAtTheEnd = 0;
  for (size_t i = left.size() - 100; i < left.size(); ++i) loudAtTheEnd += std::abs(left[i]) > 3000;
  EXPECT_GT(loudAtTheEnd, 50);
}

TEST(AudioDecoder, SeeksToTheSoughtTimeAndTimesTheNextBlockFromThere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // 440 Hz in the first second, 660 in the second, 880 in the third; the right channel carries
  // a frame counter so that a lossless seek can be checked to the frame.
  const int rate = 44100;
  auto signal = [](std::int64_t frame, int channel) {
    if (channel == 1) return double(frame % 20000) / 20000.0 - 0.5;
    const double hertz = 440.0 + 220.0 * double(frame / rate);
    return 0.5 * std::sin(2 * M_PI * hertz * double(frame) / rate);
  };
  const Encoding kinds[] = {{"wav", AV_CODEC_ID_PCM_S16LE, rate, 2},
                            {"flac", AV_CODEC_ID_FLAC, rate, 2},
                            {"mp3", AV_CODEC_ID_MP3, rate, 2}};
  for (const Encoding& kind : kinds) {
    SCOPED_TRACE(kind.container);
    const QString path = dir.filePath(QStringLiteral("steps.") + QString::fromLatin1(kind.container));
    ASSERT_TRUE(EncodeFile(path, kind, 3 * rate, signal));
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.Open(path));
    const int block = decoder.Format().BlockAlign();
    const std::vector<std::uint8_t> whole = ReadAll(decoder, rate * block);

    const std::int64_t target = 2 * kTimeUnitsPerSecond + kTimeUnitsPerSecond / 4;  // 2.25 s
    ASSERT_TRUE(decoder.Seek(target));
    std::vector<std::uint8_t> part(static_cast<size_t>(rate / 2 * block));
    std::int64_t start = -1;
    std::int64_t end = -1;
    ASSERT_EQ(decoder.Read(part.data(), static_cast<int>(part.size()), &start, &end), int(part.size()));
    EXPECT_EQ(start, target);
    EXPECT_EQ(end, target + kTimeUnitsPerSecond / 2);
    const std::vector<std::int16_t> left = FirstChannel(part, decoder.Format());
    EXPECT_NEAR(DominantFrequency(left.data(), left.size(), rate), 880, 6);
    if (kind.codec != AV_CODEC_ID_MP3) {
      const size_t from = size_t(rate * 2 + rate / 4) * size_t(block);
      EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(from)));
    }

    // Back to the start after the end, as the ring's rewind does.
    ReadAll(decoder, rate * block, end);
    ASSERT_TRUE(decoder.Seek(0));
    ASSERT_GT(decoder.Read(part.data(), static_cast<int>(part.size()), &start, &end), 0);
    EXPECT_EQ(start, 0);
    if (kind.codec != AV_CODEC_ID_MP3) {
      EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
    }
  }
}

TEST(AudioDecoder, RefusesWhatIsNotSoundAndEndsDamagedFilesWithoutHanging) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  AudioDecoder decoder;
  EXPECT_FALSE(decoder.Open(dir.filePath(QStringLiteral("missing.mp3"))));
  ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("empty.mp3")), {}));
  EXPECT_FALSE(decoder.Open(dir.filePath(QStringLiteral("empty.mp3"))));
  ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("notes.mp3")),
                         QByteArray("Список покупок: хлеб, молоко.\n").repeated(40)));
  EXPECT_FALSE(decoder.Open(dir.filePath(QStringLiteral("notes.mp3"))));
  EXPECT_FALSE(decoder.IsOpen());

  // A WAV file cut off after a quarter of its data: its header still promises two seconds.
  const QString cut = dir.filePath(QStringLiteral("cut.wav"));
  ASSERT_TRUE(EncodeTone(cut, {"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2}, 2.0, 440));
  {
    QFile file(cut);
    const qint64 header = file.size() - 2 * 44100 * 4;
    ASSERT_TRUE(file.resize(header + 44100 * 4 / 2));
  }
  ASSERT_TRUE(decoder.Open(cut));
  EXPECT_EQ(ReadAll(decoder, 44100 * 4).size(), size_t(44100 * 4 / 2));

  // An MP3 file with a stretch of garbage in the middle decodes around it to the end.
  const QString damaged = dir.filePath(QStringLiteral("damaged.mp3"));
  ASSERT_TRUE(EncodeTone(damaged, {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 3.0, 440));
  {
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 middle = file.size() / 2;
    ASSERT_TRUE(file.seek(middle));
    QByteArray garbage(4000, '\0');
    for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) & 0xff);
    file.write(garbage);
  }
  ASSERT_TRUE(decoder.Open(damaged));
  const size_t decoded = ReadAll(decoder, 44100 * 4).size() / 4;
  EXPECT_GT(decoded, size_t(44100 * 2));
  EXPECT_LT(decoded, size_t(44100 * 3 + 2000));
}

}  // namespace
