/*
 * Reads tags and stream figures from an MP3 file into three records. ReadMP3InfoFrom takes the
 * ID3v2 tag at the start, then the ID3v1 block at the end, and last, if asked, the first audio
 * frame. That order matters: the size of the first tag tells where the frame search begins, and
 * both tag sizes shape the audio length. DecodeHeader estimates duration and frame count from a
 * constant bitrate, and ReadVariableBitrateHeader replaces them when the frame carries usable
 * totals. Failed reads end a stage early and leave what was found so far.
 */
#include "music/MP3Info.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "music/ByteSource.h"
#include "music/SoundTypes.h"
#include "music/TextEncoding.h"

namespace {

// The first frame header is looked for below this file position.
constexpr qint64 kFrameSearchLimit = 8192;

qint32 ClampToInt32(qint64 value) {
  return static_cast<qint32>(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max()));
}

quint32 BigEndian32(const uchar* p) {
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

quint32 Synchsafe32(const uchar* p) {
  // Each byte carries seven bits, the top bit being masked off: 00 00 02 01 is 2 * 128 + 1 = 257.
  return (quint32(p[0] & 0x7F) << 21) | (quint32(p[1] & 0x7F) << 14) |
         (quint32(p[2] & 0x7F) << 7) | quint32(p[3] & 0x7F);
}

// The bytes of a single-byte text: blanks and controls (≤ 32) off both ends, the text ended
// by a zero byte, control characters inside left out.
QByteArray CleanSingleByteText(const uchar* p, qsizetype size) {
  if (size <= 0)
    return {};
  qsizetype begin = 0, end = size;
  while (begin < end && p[begin] <= 32)
    ++begin;
  // The closing zero is looked for only after the leading blanks, which include zeros: 00 41 00 42
  // gives "A", not an empty text.
  end = std::find(p + begin, p + end, uchar(0)) - p;
  while (end > begin && p[end - 1] <= 32)
    --end;
  QByteArray text;
  text.reserve(end - begin);
  for (qsizetype i = begin; i < end; ++i)
    if (p[i] >= 32)
      text.append(static_cast<char>(p[i]));
  return text;
}

QString AnsiText(const uchar* p, qsizetype size) {
  const QByteArray bytes = CleanSingleByteText(p, size);
  return DecodeWindows1251(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

// UTF-16 units up to the first zero unit.
QString Utf16Text(const uchar* p, qsizetype units, bool littleEndian) {
  QString text;
  text.reserve(units);
  for (qsizetype k = 0; k < units; ++k) {
    const uchar a = p[2 * k], b = p[2 * k + 1];
    const char16_t unit = littleEndian ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    if (unit == 0)
      break;
    text.append(QChar(unit));
  }
  return text;
}

void ClearRecords(TID3v1Info& v1, TID3v2Info& v2, TMPEGInfo* mpeg) {
  v1 = TID3v1Info();
  v2 = TID3v2Info();
  if (mpeg)
    *mpeg = TMPEGInfo();
}

// The field a frame fills, or null when the frame is not wanted with this budget.
QString* FieldOfFrame(const uchar* id, TID3v2Info& v2, int budget) {
  // Title and artist are wanted at any budget, the other three only from 3 up, so a small budget
  // is not spent on them.
  if (std::memcmp(id, "TIT2", 4) == 0)
    return &v2.Titel;
  if (std::memcmp(id, "TPE1", 4) == 0)
    return &v2.Artist;
  if (budget >= 3) {
    if (std::memcmp(id, "TYER", 4) == 0)
      return &v2.Year;
    if (std::memcmp(id, "TALB", 4) == 0)
      return &v2.Album;
    if (std::memcmp(id, "TRCK", 4) == 0)
      return &v2.Track;
  }
  return nullptr;
}

// Returns the tag's size + 10 from its header, 0 without a tag.
quint32 ReadID3v2(ByteSource& source, TID3v2Info& v2, int budget) {
  uchar header[10];
  if (!source.ReadExactly(0, header, 10) || std::memcmp(header, "ID3", 3) != 0)
    return 0;
  v2.Ok = true;
  const quint32 size = Synchsafe32(header + 6);
  // The size in the header leaves out the ten header bytes. Its 28 bits plus 10 can't overflow 32
  // bits.
  const quint32 tagSize = size + 10;
  // A tag that claims to reach past the end of the file counts as present, but none of its frames
  // are read. The size returned then also keeps ReadMP3InfoFrom from looking for audio.
  if (static_cast<qint64>(tagSize) > source.Size())
    return tagSize;
  // Version 2.4 writes frame sizes synchsafe as well; earlier versions as plain numbers.
  const bool synchsafeFrames = header[3] >= 4;
  qint64 remaining = size;
  qint64 position = 10;
  int decoded = 0;
  while (remaining > 10 && decoded < budget) {
    uchar frame[10];
    bool found = false;
    // Steps over padding one byte at a time until a byte above 32 can begin a frame id. It gives
    // up once nine or fewer bytes remain, too few for another full header, so a byte that is found
    // still has the nine others within the tag.
    while (true) {
      if (!source.ReadExactly(position, frame, 1))
        return tagSize;
      ++position;
      --remaining;
      if (frame[0] > 32) {
        found = true;
        break;
      }
      if (remaining <= 9)
        break;
    }
    if (!found || !source.ReadExactly(position, frame + 1, 9))
      return tagSize;
    position += 9;
    remaining -= 9;
    // Bytes 4 to 7 of the frame header hold the size; the two flag bytes after them are read but
    // not used.
    const qint64 frameSize = synchsafeFrames ? Synchsafe32(frame + 4) : BigEndian32(frame + 4);
    if (frameSize > remaining)
      return tagSize;
    // The position is already past this header, so the next round starts at the following frame.
    if (frameSize == 0)
      continue;
    if (QString* field = FieldOfFrame(frame, v2, budget)) {
      // Within the tag, and the tag lies within the file: the buffer is never larger than it.
      std::vector<uchar> data(static_cast<size_t>(frameSize));
      if (!source.ReadExactly(position, data.data(), frameSize))
        return tagSize;
      *field = DecodeID3v2Text(data.data(), frameSize);
      // Only wanted frames count towards the budget; the rest are skipped by their size without
      // reading their data.
      ++decoded;
    }
    position += frameSize;
    remaining -= frameSize;
  }
  return tagSize;
}

QString ID3v1Field(const uchar* block, int first, int last) {
  // Both ends are inclusive: 3 to 32 is a field of 30 bytes.
  return AnsiText(block + first, last - first + 1);
}

bool ReadID3v1(ByteSource& source, TID3v1Info& v1, int budget) {
  uchar block[128];
  // The caller checks that the file has at least 128 bytes, so the offset can't be negative.
  if (!source.ReadExactly(source.Size() - 128, block, 128) || std::memcmp(block, "TAG", 3) != 0)
    return false;
  v1.Ok = true;
  v1.Titel = ID3v1Field(block, 3, 32);
  v1.Artist = ID3v1Field(block, 33, 62);
  if (budget > 2) {
    v1.Album = ID3v1Field(block, 63, 92);
    v1.Year = ID3v1Field(block, 93, 96);
    // ID3v1.1 takes the last two bytes of the comment for the track: a zero, then the number. A
    // non-zero byte at 125 means the comment runs on and there is no track.
    if (block[125] == 0 && block[126] != 0)
      v1.Track = QString::number(block[126]);
  }
  return true;
}

// Tests the eleven sync bits only: FF FB passes, FF D8 does not. Reserved versions and layers pass
// too and are sorted out in DecodeHeader.
bool IsFrameHeader(const uchar* p) { return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0; }

// Kbit/s by version (MPEG-1, or MPEG-2 and 2.5), layer (I..III) and index.
constexpr qint16 kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -1},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -1},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1}},
};

void DecodeHeader(TMPEGInfo& m) {
  // Header holds the first file byte in its lowest bits, so the shifts yield the second, third and
  // fourth bytes. For FF FB 90 00, b1 = FB gives version bits 3 and layer bits 1 (MPEG-1, Layer
  // III), and b2 = 90 gives bitrate index 9 and rate index 0: 128 kbit/s at 44100 Hz.
  const uchar b1 = static_cast<uchar>(m.Header >> 8);
  const uchar b2 = static_cast<uchar>(m.Header >> 16);
  const uchar b3 = static_cast<uchar>(m.Header >> 24);
  m.Protection = b1 & 1;
  m.LayerBits = (b1 >> 1) & 3;
  m.VersionBits = (b1 >> 3) & 3;
  m.Private = b2 & 1;
  m.Padding = (b2 >> 1) & 1;
  m.SampleRateIndex = (b2 >> 2) & 3;
  m.BitrateIndex = (b2 >> 4) & 15;
  m.Emphasis = b3 & 3;
  m.Original = (b3 >> 2) & 1;
  m.Copyright = (b3 >> 3) & 1;
  m.ModeExtension = (b3 >> 4) & 3;
  m.ChannelMode = (b3 >> 6) & 3;
  m.Valid = true;

  static constexpr quint8 kLayers[4] = {0, 3, 2, 1};
  m.Layer = kLayers[m.LayerBits];
  const bool mpeg1 = m.VersionBits == 3;
  const bool mpeg2 = m.VersionBits == 2;
  const bool mpeg25 = m.VersionBits == 0;
  m.Version = mpeg1 ? 1.0f : mpeg2 ? 2.0f : mpeg25 ? 2.5f : 0.0f;

  static constexpr qint32 kRates[4] = {44100, 48000, 32000, 0};
  m.SampleRate = kRates[m.SampleRateIndex];
  if (mpeg2)
    m.SampleRate /= 2;
  else if (mpeg25)
    m.SampleRate /= 4;

  // A reserved version or layer has no row in the bitrate table; Layer - 1 would even be negative
  // for layer 0.
  const bool known = m.Version != 0.0f && m.Layer != 0;
  if (known) {
    m.Bitrate = kBitrates[mpeg1 ? 0 : 1][m.Layer - 1][m.BitrateIndex];
    // Samples per frame divided by eight: 144 stands for 1152 samples.
    if (mpeg1)
      m.SamplesPerFrame8 = m.Layer == 1 ? 48 : 144;
    else
      m.SamplesPerFrame8 = m.Layer == 2 ? 144 : 72;
  }
  const bool single = m.ChannelMode == 3;
  // Counted from the start of the frame: four header bytes plus the side information, whose length
  // depends on version and channel mode, as in 4 + 32 = 36 for MPEG-1 stereo.
  if (m.Version != 0.0f)
    m.XingOffset = mpeg1 ? (single ? 21 : 36) : (single ? 13 : 21);

  const qint64 audioBytes =
      std::max<qint64>(0, m.FileSize - static_cast<qint64>(m.FirstFrame) - m.ID3v1Size);
  // One kbit/s is 125 bytes a second, so 4,800,000 bytes at 128 kbit/s last 300 seconds. Table
  // values 0 and -1 give no rate to divide by and leave the duration alone.
  if (m.Bitrate >= 1)
    m.Duration = ClampToInt32(audioBytes / (qint64(m.Bitrate) * 125));
  if (known && m.SampleRate > 0) {
    if (m.Layer == 1)
      m.FrameLength = ((mpeg1 ? 12000 : 6000) * m.Bitrate / m.SampleRate + m.Padding) * 4;
    else
      m.FrameLength = (mpeg1 ? 144000 : 72000) * m.Bitrate / m.SampleRate + m.Padding;
  }
  // A bitrate of 0 or -1 can make the length zero or negative, and then no frame count is
  // estimated.
  if (m.FrameLength > 0)
    m.FrameCount = static_cast<quint32>(std::min<qint64>(audioBytes / m.FrameLength,
                                                         std::numeric_limits<quint32>::max()));
}

void ReadVariableBitrateHeader(ByteSource& source, TMPEGInfo& m) {
  const qint64 frame = m.FirstFrame;
  uchar xing[16] = {};
  // The read may come back short near the end of the file, so each field below is taken only if
  // all its bytes arrived.
  const qint64 xingRead = source.ReadAt(frame + m.XingOffset, xing, 16);
  if (xingRead >= 8 && std::memcmp(xing, "Xing", 4) == 0) {
    m.HasXing = true;
    if (xingRead >= 12)
      m.FrameCount = BigEndian32(xing + 8);
    if (xingRead >= 16)
      m.StreamBytes = BigEndian32(xing + 12);
  } else {
    uchar vbri[18] = {};
    // Unlike Xing, this header stands at a fixed 36 bytes from the frame start, whatever the
    // version or channel mode.
    const qint64 vbriRead = source.ReadAt(frame + 36, vbri, 18);
    if (vbriRead >= 10 && std::memcmp(vbri, "VBRI", 4) == 0) {
      m.HasVBRI = true;
      if (vbriRead >= 14)
        m.StreamBytes = BigEndian32(vbri + 10);
      if (vbriRead >= 18)
        m.FrameCount = BigEndian32(vbri + 14);
    }
  }
  // Without both totals the figures from the constant-bitrate estimate stand; the test also rules
  // out the divisions by zero below.
  if (!(m.HasXing || m.HasVBRI) || m.FrameCount == 0 || m.StreamBytes == 0 ||
      m.SampleRate <= 0 || m.SamplesPerFrame8 <= 0)
    return;
  const qint64 frames = m.FrameCount;
  // 10,000 frames of 144 * 8 samples at 44100 Hz give 261 seconds.
  m.Duration = ClampToInt32(frames * m.SamplesPerFrame8 * 8 / m.SampleRate);
  // The average bitrate from whole bytes per frame: 4,170,000 bytes in 10,000 frames is 417, and
  // 417 * 44100 / 144 / 1000 is cut down to 127.
  m.Bitrate = ClampToInt32((qint64(m.StreamBytes) / frames - m.Padding) * m.SampleRate /
                           m.SamplesPerFrame8 / 1000);
  const qint64 audioBytes =
      std::max<qint64>(0, m.FileSize - static_cast<qint64>(m.FirstFrame) - m.ID3v1Size);
  m.FrameLength = ClampToInt32(audioBytes / frames);
}

void ReadFirstFrame(ByteSource& source, TMPEGInfo& m) {
  const qint64 start = m.ID3v2Size;
  uchar candidate[4] = {};
  if (!source.ReadExactly(start, candidate, 4))
    return;
  if (std::memcmp(candidate, "RIFF", 4) == 0) {
    uchar mark[4];
    if (source.ReadExactly(start + 62, mark, 4) && std::memcmp(mark, "data", 4) == 0) {
      // The audio begins after the four-byte "data" mark and its four-byte length: 62 + 8 = 70,
      // and 72 for the longer layout.
      m.RiffOffset = 70;
    } else if (source.ReadExactly(start + 64, mark, 4) && std::memcmp(mark, "data", 4) == 0) {
      m.RiffOffset = 72;
    }
    // If the bytes behind the RIFF header can't be read, the candidate is zeroed so that it fails
    // the header test and the search below takes over.
    if (m.RiffOffset != 0 && !source.ReadExactly(start + m.RiffOffset, candidate, 4))
      std::memset(candidate, 0, 4);
  }
  qint64 found = -1;
  if (IsFrameHeader(candidate)) {
    found = start + m.RiffOffset;
  } else {
    // Byte by byte from there, below the search limit: one read covers every position.
    const qint64 from = start + m.RiffOffset;
    // The limit is a position in the file, not a distance from the tag: behind a tag of 8192 bytes
    // or more only the candidate tested above counts.
    const qint64 until = std::min<qint64>(kFrameSearchLimit, source.Size());
    if (from < until) {
      // Three bytes more than there are positions, so a header starting at the last one still has
      // its four bytes in the window.
      std::vector<uchar> window(static_cast<size_t>(until - from + 3));
      const qint64 got = source.ReadAt(from, window.data(), static_cast<qint64>(window.size()));
      for (qint64 i = 0; i + 4 <= got && from + i < until; ++i) {
        if (IsFrameHeader(window.data() + i)) {
          found = from + i;
          std::memcpy(candidate, window.data() + i, 4);
          break;
        }
      }
    }
  }
  if (found < 0)
    return;
  m.FirstFrame = static_cast<quint32>(found);
  m.Header = quint32(candidate[0]) | (quint32(candidate[1]) << 8) | (quint32(candidate[2]) << 16) |
             (quint32(candidate[3]) << 24);
  // Must come first: the variable-bitrate step needs XingOffset, SampleRate and SamplesPerFrame8
  // from it.
  DecodeHeader(m);
  ReadVariableBitrateHeader(source, m);
}

}  // namespace

QString DecodeID3v2Text(const uchar* p, qsizetype size) {
  if (size <= 0)
    return {};
  switch (p[0]) {
    case 1: {
      qsizetype i = 0;
      // Skips the encoding byte itself, and any other low bytes, to reach the byte order mark.
      // Without a mark the text is read as single bytes.
      while (i < size && p[i] <= 32)
        ++i;
      const qsizetype rest = size - i;
      if (rest >= 4) {
        if (p[i] == 0xFF && p[i + 1] == 0xFE)
          return Utf16Text(p + i + 2, rest / 2 - 1, true);
        if (p[i] == 0xFE && p[i + 1] == 0xFF)
          return Utf16Text(p + i + 2, rest / 2 - 1, false);
      }
      return AnsiText(p, size);
    }
    case 2:
      return Utf16Text(p + 1, (size - 1) / 2, false);
    case 3: {
      const QByteArray bytes = CleanSingleByteText(p + 1, size - 1);
      return QString::fromUtf8(bytes);
    }
    default:
      // The encoding byte goes in with the text; at 32 or below it is trimmed off as a leading
      // blank.
      return AnsiText(p, size);
  }
}

void ReadMP3InfoFrom(ByteSource& source, TID3v1Info& v1, TID3v2Info& v2, TMPEGInfo* mpeg,
                     int budget) {
  ClearRecords(v1, v2, mpeg);
  const qint64 size = source.Size();
  TMPEGInfo scratch;
  // Without a caller's record the sizes go to a scratch one, so the tags are read the same way and
  // only the frame search is left out.
  TMPEGInfo& m = mpeg ? *mpeg : scratch;
  m.FileSize = size;
  if (size > 10)
    m.ID3v2Size = ReadID3v2(source, v2, budget);
  if (size > 127 && ReadID3v1(source, v1, budget))
    m.ID3v1Size = 128;
  if (mpeg && size >= static_cast<qint64>(m.ID3v2Size) + 4)
    ReadFirstFrame(source, m);
}

void ReadMP3Info(const QString& path, TID3v1Info& v1, TID3v2Info& v2, TMPEGInfo* mpeg,
                 int budget) {
  // Cleared before any check, so a wrong extension or a file that won't open leaves empty records,
  // not those of the file before.
  ClearRecords(v1, v2, mpeg);
  if (FileExtension(path).compare(u".mp3", Qt::CaseInsensitive) != 0)
    return;
  FileByteSource source(path);
  if (!source.IsOpen())
    return;
  ReadMP3InfoFrom(source, v1, v2, mpeg, budget);
}
