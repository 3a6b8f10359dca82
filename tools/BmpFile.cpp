/*
 * Turns a QImage into the bytes of a BMP file held in memory, then writes them out in one go. The
 * source format picks one of three depths, and that choice settles the palette, the row size and
 * the pixel packing. Sizes and offsets are worked out before the first byte goes out, because the
 * headers that hold them come ahead of the palette and pixels.
 */
#include "BmpFile.h"

#include <QFile>

#include <cstdint>
#include <vector>

namespace plitkon::tools {
namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool writeBmp(const QString& path, const QImage& source) {
  int bits = 24;
  QImage image;
  std::vector<QRgb> palette;
  if (source.format() == QImage::Format_Indexed8) {
    bits = 8;
    image = source;
    const QList<QRgb> table = source.colorTable();
    palette.assign(table.begin(), table.end());
    // Padding with black gives the full 256 entries that the zero colour count in the header
    // stands for; a shorter table would also put the pixels before dataOffset.
    palette.resize(256, qRgb(0, 0, 0));
  } else if (source.format() == QImage::Format_Mono || source.format() == QImage::Format_MonoLSB) {
    bits = 1;
    // Normalise so that index 0 is black and index 1 white whatever the source's table says.
    image = QImage(source.size(), QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x)
        image.setPixel(x, y, qGray(source.pixel(x, y)) >= 128 ? 1 : 0);
    palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  } else {
    image = source.convertToFormat(QImage::Format_RGB32);
  }

  const int width = image.width();
  const int height = image.height();
  // Rows are padded to a multiple of four bytes: 15 pixels at 24 bits fill 45 bytes, and (360 +
  // 31) / 32 * 4 gives 48.
  const uint32_t rowBytes = uint32_t(((width * bits + 31) / 32) * 4);
  const uint32_t paletteBytes = uint32_t(palette.size() * 4);
  // The pixels start at 54 for 24-bit files, 62 with two palette entries and 1078 with 256.
  const uint32_t dataOffset = 14 + 40 + paletteBytes;
  const uint32_t imageBytes = rowBytes * uint32_t(height);

  std::vector<uint8_t> out;
  out.reserve(dataOffset + imageBytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, dataOffset + imageBytes);
  put16(out, 0);
  put16(out, 0);
  put32(out, dataOffset);

  put32(out, 40);
  put32(out, uint32_t(width));
  put32(out, uint32_t(height));  // positive: rows are stored bottom-up
  put16(out, 1);
  put16(out, uint16_t(bits));
  put32(out, 0);  // BI_RGB
  put32(out, imageBytes);
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);  // all 2^bits palette entries are present
  put32(out, 0);

  for (QRgb c : palette) {
    out.push_back(uint8_t(qBlue(c)));
    out.push_back(uint8_t(qGreen(c)));
    out.push_back(uint8_t(qRed(c)));
    out.push_back(0);
  }

  for (int y = height - 1; y >= 0; --y) {
    // Starting from zeros clears the padding and lets the 1-bit case set only the white pixels.
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 8:
          row[size_t(x)] = uint8_t(image.pixelIndex(x, y));
          break;
        case 1:
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          if (image.pixelIndex(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
          break;
        default: {
          const QRgb c = image.pixel(x, y);
          row[size_t(3 * x)] = uint8_t(qBlue(c));
          row[size_t(3 * x + 1)] = uint8_t(qGreen(c));
          row[size_t(3 * x + 2)] = uint8_t(qRed(c));
        }
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  return file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) == qint64(out.size());
}

}  // namespace plitkon::tools
