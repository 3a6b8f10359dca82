// The built-in resources are read by the game exactly as they are: the cells as 8-bit
// bitmaps whose centres the vanishing animation copies, the masked pictures through
// AND/OR drawing, the sounds as WAVE images handed straight to the audio layer. These
// tests read the bytes compiled into the program and the demo content beside it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t littleEndian(const QByteArray& bytes, int offset, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | uint8_t(bytes.at(offset + i));
  return value;
}

struct PictureCase {
  const char* path;
  int width;
  int height;
  int bmpBits;  // bits per pixel in the BMP header; 0 where any depth will do
};

const PictureCase kPictures[] = {
    {":/bitmaps/BM1.bmp", 15, 15, 8},     {":/bitmaps/BM2.bmp", 15, 15, 8},    {":/bitmaps/BM3.bmp", 15, 15, 8},
    {":/bitmaps/BM4.bmp", 15, 15, 8},     {":/bitmaps/BM5.bmp", 15, 15, 8},    {":/bitmaps/BM6.bmp", 15, 15, 8},
    {":/bitmaps/BM7.bmp", 15, 15, 8},     {":/bitmaps/BM8.bmp", 15, 15, 8},    {":/bitmaps/BM9.bmp", 15, 15, 8},
    {":/bitmaps/BM10.bmp", 15, 15, 8},    {":/bitmaps/BM11.bmp", 15, 15, 8},   {":/bitmaps/BM12.bmp", 15, 15, 8},
    {":/bitmaps/BM13.bmp", 15, 15, 8},    {":/bitmaps/BM14.bmp", 15, 15, 8},   {":/bitmaps/BM15.bmp", 15, 15, 8},
    {":/bitmaps/BOMB.bmp", 15, 15, 0},    {":/bitmaps/BOMB0.bmp", 15, 15, 1},  {":/bitmaps/SPHERE.bmp", 15, 15, 0},
    {":/bitmaps/SPHERE0.bmp", 15, 15, 1}, {":/bitmaps/STOP.bmp", 67, 67, 0},   {":/bitmaps/STOP0.bmp", 67, 67, 1},
    {":/bitmaps/OVER.bmp", 122, 58, 0},   {":/bitmaps/OVER0.bmp", 122, 58, 1}, {":/icons/plitkon.png", 256, 256, 0},
};

TEST(BuiltInPictures, LoadWithTheirExactSizeAndBitDepth) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.path);
    const QImage image(c.path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    if (c.bmpBits != 0) {
      const QByteArray bytes = contents(c.path);
      ASSERT_GE(bytes.size(), 54);
      EXPECT_EQ(bytes.left(2), "BM");
      EXPECT_EQ(littleEndian(bytes, 28, 2), uint32_t(c.bmpBits));
    }
  }
}

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

// Lit from the top left: the top and left edges are lighter than the face, the bottom and
// right edges darker; and the centres that the vanishing animation shows tell all fifteen
// colours apart.
TEST(BuiltInPictures, CellsAreBevelledAndDistinctInTheirCentres) {
  QList<QRgb> centres;
  for (int colour = 1; colour <= 15; ++colour) {
    SCOPED_TRACE(colour);
    const QImage cell(QString(":/bitmaps/BM%1.bmp").arg(colour));
    ASSERT_FALSE(cell.isNull());
    const QRgb centre = cell.pixel(7, 7);
    EXPECT_GT(brightness(cell.pixel(7, 0)), brightness(centre));
    EXPECT_GT(brightness(cell.pixel(0, 7)), brightness(centre));
    EXPECT_LT(brightness(cell.pixel(7, 14)), brightness(centre));
    EXPECT_LT(brightness(cell.pixel(14, 7)), brightness(centre));
    EXPECT_FALSE(centres.contains(centre));
    centres.append(centre);
  }
}

// Drawing the mask with AND and then the picture with OR only works if the picture is pure
// black wherever the mask is white (transparent).
TEST(BuiltInPictures, MasksMatchTheirPictures) {
  for (const char* name : {"BOMB", "SPHERE", "STOP", "OVER"}) {
    SCOPED_TRACE(name);
    const QImage picture(QString(":/bitmaps/%1.bmp").arg(name));
    const QImage mask(QString(":/bitmaps/%1").arg(name) + "0.bmp");
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(mask.size(), picture.size());
    int opaque = 0;
    int transparent = 0;
    int leaks = 0;
    int lit = 0;
    for (int y = 0; y < mask.height(); ++y) {
      for (int x = 0; x < mask.width(); ++x) {
        const QRgb m = mask.pixel(x, y);
        ASSERT_TRUE(m == qRgb(0, 0, 0) || m == qRgb(255, 255, 255)) << x << "," << y;
        const bool isTransparent = m == qRgb(255, 255, 255);
        const bool isBlack = (picture.pixel(x, y) & 0xFFFFFF) == 0;
        transparent += isTransparent;
        opaque += !isTransparent;
        leaks += isTransparent && !isBlack;
        lit += !isTransparent && !isBlack;
      }
    }
    EXPECT_EQ(leaks, 0);
    EXPECT_GT(opaque, mask.width() * mask.height() / 3);
    EXPECT_GT(transparent, 0);
    EXPECT_GT(lit, opaque / 2);  // the shape shows in colour, not as a black hole
  }
}

struct SoundCase {
  const char* name;
  int channels;
  int sampleRate;
  int bits;
  double seconds;
};

const SoundCase kSounds[] = {
    {"RBEGIN", 1, 11025, 8, 1.8},    {"RTICK", 2, 22050, 16, 0.015}, {"RMOVE", 1, 11025, 8, 0.1},
    {"RVANISH", 1, 11025, 8, 0.46},  {"RTHUNDER", 1, 8000, 8, 2.9},  {"RALARM", 1, 22050, 8, 0.85},
    {"RDEATH", 1, 22050, 8, 1.2},    {"REND", 1, 11025, 8, 2.9},
};

TEST(BuiltInSounds, AreCanonicalPcmWavesOfTheirFormatAndLength) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = contents(QString(":/sounds/%1.wav").arg(c.name));
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    EXPECT_EQ(littleEndian(bytes, 4, 4), uint32_t(bytes.size() - 8));
    EXPECT_EQ(bytes.mid(8, 4), "WAVE");
    EXPECT_EQ(bytes.mid(12, 4), "fmt ");
    EXPECT_EQ(littleEndian(bytes, 16, 4), 16u);
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1u);  // PCM
    EXPECT_EQ(littleEndian(bytes, 22, 2), uint32_t(c.channels));
    EXPECT_EQ(littleEndian(bytes, 24, 4), uint32_t(c.sampleRate));
    const uint32_t blockAlign = uint32_t(c.channels * c.bits / 8);
    EXPECT_EQ(littleEndian(bytes, 28, 4), uint32_t(c.sampleRate) * blockAlign);
    EXPECT_EQ(littleEndian(bytes, 32, 2), blockAlign);
    EXPECT_EQ(littleEndian(bytes, 34, 2), uint32_t(c.bits));
    EXPECT_EQ(bytes.mid(36, 4), "data");
    const uint32_t dataBytes = littleEndian(bytes, 40, 4);
    EXPECT_LE(44 + dataBytes, uint32_t(bytes.size()));
    const double seconds = double(dataBytes) / blockAlign / c.sampleRate;
    EXPECT_NEAR(seconds, c.seconds, 0.2 * c.seconds);
  }
}

TEST(BuiltInLogos, AreJpegsOfTheirExactSize) {
  const struct {
    const char* path;
    QSize size;
  } logos[] = {{":/logos/LOGO1.jpg", {240, 78}}, {":/logos/LOGO2.jpg", {48, 48}}};
  for (const auto& logo : logos) {
    SCOPED_TRACE(logo.path);
    EXPECT_TRUE(contents(logo.path).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage(logo.path).size(), logo.size);
  }
}

// The well is at most 319 x 639 pixels; a smaller picture would be blown up.
TEST(DemoContent, PictureFolderHoldsLargeJpegAndPngPictures) {
  const QDir folder(PLITKON_DATA_DIR "/Picture");
  EXPECT_TRUE(folder.exists("001.jpg"));
  int jpegs = 0;
  int pngs = 0;
  for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
    SCOPED_TRACE(file.fileName().toStdString());
    QImageReader reader(file.filePath());
    const QByteArray format = reader.format();  // from the file's content, not its name
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 320);
    EXPECT_GE(image.height(), 640);
    jpegs += format == "jpeg";
    pngs += format == "png";
  }
  EXPECT_GE(jpegs + pngs, 6);
  EXPECT_GE(jpegs, 1);
  EXPECT_GE(pngs, 1);
}

TEST(DemoContent, SoundFolderHoldsMidiAndCompressedMusic) {
  const QDir folder(PLITKON_DATA_DIR "/Sound");
  int midi = 0;
  int compressed = 0;
  for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
    const QByteArray head = contents(file.filePath()).left(4);
    const QString suffix = file.suffix().toLower();
    if (suffix == "mid") {
      EXPECT_EQ(head, "MThd") << file.fileName().toStdString();
      ++midi;
    } else if (suffix == "mp3") {
      EXPECT_EQ(head.left(3), "ID3") << file.fileName().toStdString();  // carries its title tag
      ++compressed;
    } else if (suffix == "ogg") {
      EXPECT_EQ(head, "OggS") << file.fileName().toStdString();
      ++compressed;
    }
  }
  EXPECT_GE(midi, 1);
  EXPECT_GE(compressed, 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing here is shown on a screen, so the tests need no display when run by hand.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
