/*
 * Reads title, artist, year, album and track from the header of an ASF file and, on request, the
 * figures from which the playing time is estimated. ReadWMAInfoFrom checks the header object and
 * walks the objects inside it by their sizes, handing the two description objects to readers that
 * move a Cursor over their fields. These share one Reading, whose count of filled fields is held
 * against the budget and can end the walk early. Damaged or short data ends the reading without an
 * error, and what was found until then stays in the results.
 */
#include "music/WMAInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "music/ByteSource.h"
#include "music/SoundTypes.h"

namespace {

using Guid = uchar[16];

// The standard ASF object identifiers, in their byte order on disk.
constexpr Guid kHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kContentDescription = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                  0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kStreamProperties = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kExtendedContentDescription = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                              0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

quint16 Little16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 Little32(const uchar* p) {
  // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
  // fit a signed int.
  return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
quint64 Little64(const uchar* p) { return quint64(Little32(p)) | (quint64(Little32(p + 4)) << 32); }

// UTF-16 little-endian up to the first zero unit, without the characters of value 32 or below
// at either end.
QString TrimmedUtf16(const uchar* p, qsizetype bytes) {
  // An odd last byte is left out, as it makes no whole unit.
  const qsizetype units = bytes / 2;
  QString text;
  text.reserve(units);
  for (qsizetype k = 0; k < units; ++k) {
    const char16_t unit = char16_t(p[2 * k] | (p[2 * k + 1] << 8));
    if (unit == 0)
      break;
    text.append(QChar(unit));
  }
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() <= 32)
    ++begin;
  while (end > begin && text[end - 1].unicode() <= 32)
    --end;
  return text.mid(begin, end - begin);
}

// Reads bytes at a cursor that moves on; any short read makes every later read fail too.
class Cursor {
 public:
  Cursor(ByteSource& source, qint64 position) : source_(source), position_(position) {}

  // A failed read leaves the position where it was but sets failed_, so callers may chain reads
  // and return at the first false.
  bool Read(void* buffer, qint64 count) {
    if (failed_ || count < 0 || !source_.ReadExactly(position_, buffer, count)) {
      failed_ = true;
      return false;
    }
    position_ += count;
    return true;
  }
  bool Read16(quint16& value) {
    uchar b[2];
    if (!Read(b, 2))
      return false;
    value = Little16(b);
    return true;
  }
  // A UTF-16 string of the given byte length.
  bool ReadText(qint64 bytes, QString& text) {
    // A length the file cannot hold is a damaged header; nothing is allocated for it.
    if (failed_ || bytes > source_.Size() - position_) {
      failed_ = true;
      return false;
    }
    // The whole byte length is consumed even when the text ends earlier at a zero unit, so the
    // cursor stands at the next field.
    std::vector<uchar> data(static_cast<size_t>(bytes));
    if (!Read(data.data(), bytes))
      return false;
    text = TrimmedUtf16(data.data(), bytes);
    return true;
  }
  // Checks against the file size, because moving the position alone would not reveal that the data
  // is missing.
  bool Skip(qint64 count) {
    if (failed_ || count > source_.Size() - position_) {
      failed_ = true;
      return false;
    }
    position_ += count;
    return true;
  }

 private:
  ByteSource& source_;
  qint64 position_;
  bool failed_ = false;
};

// Carries the tags and the budget through both description readers, so fields found in one object
// count against what the other may still add.
struct Reading {
  TID3v2Info& tags;
  int budget;
  int filled = 0;
  bool Wanted() const { return filled < budget; }
};

// The fields start 24 bytes into the object, after its 16-byte identifier and 8-byte size. Five
// lengths come first, then the strings in the same order; only the first two strings are read. The
// budget is not tested here, so both are taken once the object is visited.
void ReadContentDescription(ByteSource& source, qint64 object, Reading& r) {
  Cursor cursor(source, object + 24);
  quint16 lengths[5];
  for (quint16& length : lengths)
    if (!cursor.Read16(length))
      return;
  QString title, author;
  // The title has to be read even if it turns out blank, because the author's text begins right
  // after its bytes.
  if (!cursor.ReadText(lengths[0], title))
    return;
  if (!title.isEmpty()) {
    r.tags.Titel = title;
    ++r.filled;
  }
  if (!cursor.ReadText(lengths[1], author))
    return;
  if (!author.isEmpty()) {
    r.tags.Artist = author;
    ++r.filled;
  }
}

void ReadExtendedContentDescription(ByteSource& source, qint64 object, Reading& r) {
  Cursor cursor(source, object + 24);
  quint16 count = 0;
  if (!cursor.Read16(count))
    return;
  // With a budget of 5, title and artist already filled leave room for three more fields, and the
  // loop ends once they are found, whatever the count says.
  for (int i = 0; i < count && r.Wanted(); ++i) {
    quint16 nameLength = 0, type = 0, valueLength = 0;
    QString name;
    if (!cursor.Read16(nameLength) || !cursor.ReadText(nameLength, name) ||
        !cursor.Read16(type) || !cursor.Read16(valueLength))
      return;
    QString* field = nullptr;
    if (name == u"WM/Year")
      field = &r.tags.Year;
    else if (name == u"WM/AlbumTitle")
      field = &r.tags.Album;
    else if (name == u"WM/TrackNumber")
      field = &r.tags.Track;
    // An attribute of no interest still has to be stepped over, or the next name would be read
    // from the middle of its value.
    if (!field) {
      if (!cursor.Skip(valueLength))
        return;
      continue;
    }
    QString value;
    if (type == 0) {
      if (!cursor.ReadText(valueLength, value))
        return;
    } else if (type == 1) {
      if (!cursor.Skip(valueLength))
        return;
      value = QStringLiteral("Binary data");
    } else if (type == 3) {
      // The number is little-endian and may be shorter than four bytes; the zeroed array supplies
      // the missing high ones. Bytes 07 00 give "7". Of a longer value the first four bytes count
      // and the rest is skipped.
      uchar number[4] = {};
      const qint64 used = std::min<qint64>(valueLength, 4);
      if (!cursor.Read(number, used) || !cursor.Skip(valueLength - used))
        return;
      value = QString::number(Little32(number));
    } else if (!cursor.Skip(valueLength)) {
      return;
    }
    *field = value;
    ++r.filled;
  }
}

}  // namespace

// Both results are cleared first, so nothing of an earlier file remains when this one is rejected.
// A null wma asks for tags only. Ok is set as soon as the header object is recognised, even if no
// field is found after it.
void ReadWMAInfoFrom(ByteSource& source, TID3v2Info& tags, int budget, TWMAInfo* wma) {
  tags = TID3v2Info();
  if (wma)
    *wma = TWMAInfo();
  uchar head[30];
  if (!source.ReadExactly(0, head, 30) || std::memcmp(head, kHeaderObject, 16) != 0)
    return;
  tags.Ok = true;
  const quint64 headerSize = Little64(head + 16);
  const int objects = Little16(head + 24);

  // The first inner object begins after the 30-byte start of the header object. With wma given the
  // walk goes on after the budget is met, since the last object's end is needed for DataStart.
  Reading reading{tags, budget};
  bool seenFileProperties = false, seenStreamProperties = false;
  qint64 position = 30;
  for (int k = 0; k < objects && (reading.Wanted() || wma); ++k) {
    uchar object[24];
    if (!source.ReadExactly(position, object, 24))
      return;
    // The size includes the object's own 24 bytes, so position plus size is where the next one
    // starts. In the test below, position is compared with headerSize before the subtraction,
    // which is unsigned and would wrap. With a header of 500 bytes, an object at 30 may take up to
    // 470.
    const quint64 size = Little64(object + 16);
    // An object must lie inside the header object: size 0 or one that runs past it is damage.
    if (size == 0 || size >= headerSize || static_cast<quint64>(position) > headerSize ||
        size > headerSize - static_cast<quint64>(position) ||
        size > static_cast<quint64>(std::numeric_limits<qint64>::max() - position))
      return;
    // Once the tags are complete, objects are still examined until both property objects have been
    // seen.
    const bool propertiesMissing = wma && (!seenFileProperties || !seenStreamProperties);
    if (reading.Wanted() || propertiesMissing) {
      if (std::memcmp(object, kContentDescription, 16) == 0) {
        ReadContentDescription(source, position, reading);
      } else if (std::memcmp(object, kFileProperties, 16) == 0) {
        if (wma && !seenFileProperties) {
          uchar bitrate[4];
          wma->FileSize = source.Size();
          if (source.ReadExactly(position + 100, bitrate, 4))
            wma->MaxBitrate = Little32(bitrate);
        }
        // Set even when the bitrate could not be read, so the first such object decides and a
        // later one is ignored.
        seenFileProperties = true;
      } else if (std::memcmp(object, kStreamProperties, 16) == 0) {
        if (wma && !seenStreamProperties) {
          uchar format[10];
          // Offset 80 lies just past the format tag of the wave format: two bytes of channels,
          // four of sample rate, four of average bytes per second.
          if (source.ReadExactly(position + 80, format, 10)) {
            wma->Channels = Little16(format);
            wma->SampleRate = Little32(format + 2);
            wma->AvgBytes = Little32(format + 6);
          }
        }
        seenStreamProperties = true;
      } else if (budget > 2 && std::memcmp(object, kExtendedContentDescription, 16) == 0) {
        ReadExtendedContentDescription(source, position, reading);
      }
    }
    // Only the last object gets past this step; where it ends, the header ends and the data
    // begins.
    if (k + 1 < objects) {
      position += static_cast<qint64>(size);
      continue;
    }
    if (!wma)
      return;
    wma->DataStart = position + static_cast<qint64>(size);
    // The duration is the mean of two estimates, one from the bitrate in bits and one from the
    // average bytes per second; a zero in either would divide by zero and leaves Duration at its
    // default. For 1,600,000 data bytes, 128,000 bits/s gives 100 s and 20,000 bytes/s gives 80 s,
    // so the result is 90.
    if (wma->MaxBitrate != 0 && wma->AvgBytes != 0) {
      const double dataBytes = static_cast<double>(std::max<qint64>(0, wma->FileSize - wma->DataStart));
      const double seconds =
          (dataBytes * 8 / wma->MaxBitrate + dataBytes / wma->AvgBytes) / 2;
      // Halves to even, as the default rounding mode does.
      wma->Duration = static_cast<qint32>(
          std::min<double>(std::nearbyint(seconds), std::numeric_limits<qint32>::max()));
    }
  }
}

// The results are cleared before the extension is tested, so a file of another kind or one that
// does not open yields empty tags with Ok false.
void ReadWMAInfo(const QString& path, TID3v2Info& tags, int budget, TWMAInfo* wma) {
  tags = TID3v2Info();
  if (wma)
    *wma = TWMAInfo();
  if (FileExtension(path).compare(u".wma", Qt::CaseInsensitive) != 0)
    return;
  FileByteSource source(path);
  if (!source.IsOpen())
    return;
  ReadWMAInfoFrom(source, tags, budget, wma);
}
