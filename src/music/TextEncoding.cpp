#include "music/TextEncoding.h"

#include <algorithm>

namespace {

// Windows-1251, bytes 80..BF; C0..FF are А..я in order.
constexpr char16_t kHighHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr qsizetype kWindow = 8192;

// The length of the UTF-8 sequence at i when it is complete before byte n, else 0. cut tells
// whether the only thing wrong was that the sequence runs past byte n.
int Utf8SequenceAt(const uchar* p, qsizetype i, qsizetype n, bool& cut) {
  cut = false;
  const uchar b = p[i];
  if (b < 0x80)
    return 1;
  int length = 0;
  uchar secondLow = 0x80, secondHigh = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b == 0xE0) {
    length = 3;
    secondLow = 0xA0;
  } else if (b >= 0xE1 && b <= 0xEF) {
    length = 3;
  } else if (b == 0xF0) {
    length = 4;
    secondLow = 0x90;
  } else if (b >= 0xF1 && b <= 0xF3) {
    length = 4;
  } else if (b == 0xF4) {
    length = 4;
    secondHigh = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    if (i + k >= n) {
      cut = true;
      return 0;
    }
    const uchar c = p[i + k];
    const uchar low = k == 1 ? secondLow : uchar(0x80);
    const uchar high = k == 1 ? secondHigh : uchar(0xBF);
    if (c < low || c > high)
      return 0;
  }
  return length;
}

// Steps over valid UTF-8 from i towards end; returns where the run stopped. multiByte is set
// when a sequence of two or more bytes was passed, cut as Utf8SequenceAt leaves it.
qsizetype Utf8Run(const uchar* p, qsizetype i, qsizetype end, bool& multiByte, bool& cut) {
  while (i < end) {
    const int step = Utf8SequenceAt(p, i, end, cut);
    if (step == 0)
      break;
    multiByte = multiByte || step > 1;
    i += step;
  }
  return i;
}

bool LittleEndianUnit(uchar first, uchar second) {
  return second == 0x04 || (second == 0 && IsTextLikeByte(first));
}

bool BigEndianUnit(uchar first, uchar second) {
  return first == 0x04 || (first == 0 && IsTextLikeByte(second));
}

// Every whole unit of p[from*2 .. n) fits the rule.
template <typename Rule>
bool AllUnits(const uchar* p, qsizetype firstUnit, qsizetype n, Rule rule) {
  for (qsizetype k = firstUnit; 2 * k + 1 < n; ++k)
    if (!rule(p[2 * k], p[2 * k + 1]))
      return false;
  return true;
}

DetectedEncoding Utf16WithoutMark(const uchar* p, qsizetype size, qsizetype n) {
  const bool little = AllUnits(p, 2, n, LittleEndianUnit);
  const bool big = !little && AllUnits(p, 2, n, BigEndianUnit);
  if (!little && !big)
    return {};
  // The first four units decide the byte order of the whole file.
  if (size < 8)
    return {};
  if (AllUnits(p, 0, 8, LittleEndianUnit))
    return {TextEncoding::Utf16LE, 0};
  if (AllUnits(p, 0, 8, BigEndianUnit))
    return {TextEncoding::Utf16BE, 0};
  return {};
}

}  // namespace

char16_t Windows1251Char(uchar byte) {
  if (byte < 0x80)
    return byte;
  if (byte >= 0xC0)
    return char16_t(0x0410 + (byte - 0xC0));
  return kHighHalf[byte - 0x80];
}

QString DecodeWindows1251(const uchar* data, qsizetype size) {
  QString text(size, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (qsizetype i = 0; i < size; ++i)
    out[i] = Windows1251Char(data[i]);
  return text;
}

DetectedEncoding DetectTextEncoding(const uchar* p, qsizetype size) {
  if (!p || size < 1)
    return {};
  if (size >= 2) {
    if (p[0] == '<' && p[1] == '?')
      return {TextEncoding::Utf8, 0};
    if (p[0] == 0xFF && p[1] == 0xFE)
      return {TextEncoding::Utf16LE, 2};
    if (p[0] == 0xFE && p[1] == 0xFF)
      return {TextEncoding::Utf16BE, 2};
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
      return {TextEncoding::Utf8, 3};
  }
  qsizetype n = std::min(size, kWindow);
  if (n > 1)
    --n;
  const bool textLike = std::all_of(p, p + n, IsTextLikeByte);
  if (!textLike) {
    if (size % 2 == 0)
      return Utf16WithoutMark(p, size, n);
    return {};
  }
  if (n <= 7)
    return {TextEncoding::Ansi, 0};
  qsizetype i = 0;
  bool multiByte = false;
  bool cut = false;
  i = Utf8Run(p, i, n, multiByte, cut);
  if (multiByte && i == n)
    return {TextEncoding::Utf8, 0};
  // Nothing but ASCII in the examined bytes (long comment headers do that): the rest decides.
  // Valid UTF-8 to the end with a non-ASCII character somewhere is UTF-8.
  if (!multiByte && i == n && size > n) {
    i = Utf8Run(p, i, size, multiByte, cut);
    return {multiByte && i == size ? TextEncoding::Utf8 : TextEncoding::Ansi, 0};
  }
  // A sequence cut by the end of the examined bytes says nothing against UTF-8.
  if (i < n && cut && size > n && n - i <= 4)
    return {TextEncoding::Utf8, 0};
  return {TextEncoding::Ansi, 0};
}

QString DecodeText(const uchar* p, qsizetype size, DetectedEncoding encoding) {
  const qsizetype start = std::clamp<qsizetype>(encoding.start, 0, size);
  const uchar* text = p + start;
  const qsizetype length = size - start;
  switch (encoding.encoding) {
    case TextEncoding::NotText:
      return {};
    case TextEncoding::Ansi:
      return DecodeWindows1251(text, length);
    case TextEncoding::Utf8:
      return QString::fromUtf8(reinterpret_cast<const char*>(text), length);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      const bool little = encoding.encoding == TextEncoding::Utf16LE;
      const qsizetype units = length / 2;
      QString result(units, Qt::Uninitialized);
      char16_t* out = reinterpret_cast<char16_t*>(result.data());
      for (qsizetype k = 0; k < units; ++k) {
        const uchar a = text[2 * k], b = text[2 * k + 1];
        out[k] = little ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
      }
      return result;
    }
  }
  return {};
}
