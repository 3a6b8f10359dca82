// WMA tags and lengths from the ASF header objects.
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "music/ByteSource.h"
#include "music/WMAInfo.h"

namespace {

// The explicit size matters: built from the bare pointer, the array would end at the first zero
// byte, and the number helpers below produce many zeros.
QByteArray Chars(std::initializer_list<char> values) {
  return QByteArray(values.begin(), static_cast<qsizetype>(values.size()));
}

// Low byte first; each cast keeps the lowest eight bits. 0x161 becomes 61 01.
QByteArray Le16(quint16 v) { return Chars({char(v), char(v >> 8)}); }
// The low half goes first, so the order stays little-endian across all four bytes: 44100, which is
// 0xAC44, becomes 44 AC 00 00.
QByteArray Le32(quint32 v) { return Le16(quint16(v)) + Le16(quint16(v >> 16)); }
QByteArray Le64(quint64 v) { return Le32(quint32(v)) + Le32(quint32(v >> 32)); }
// Takes int because a braced list of char would reject values such as 0xB2 as narrowing where char
// is signed.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values)
    b.append(char(v));
  return b;
}

// This id and kContent differ in the first byte alone, 0x30 against 0x33, so a comparison has to
// cover that byte to tell them apart.
const QByteArray kHeader = Bytes({0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00,
                                  0xAA, 0x00, 0x62, 0xCE, 0x6C});
const QByteArray kContent = Bytes({0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00,
                                   0xAA, 0x00, 0x62, 0xCE, 0x6C});
const QByteArray kFile = Bytes({0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00,
                                0xC0, 0x0C, 0x20, 0x53, 0x65});
const QByteArray kStream = Bytes({0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00,
                                  0xC0, 0x0C, 0x20, 0x53, 0x65});
const QByteArray kExtended = Bytes({0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0,
                                    0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50});
// Matches none of the ids above, so it marks an object the reader has no use for and has to pass
// by its size.
const QByteArray kOther = QByteArray(16, '\x42');

// Two bytes for each UTF-16 unit and a two-byte terminator. The lengths written by the callers
// come from this result and so include the terminator: "Kept" counts 4 * 2 + 2 = 10 bytes.
QByteArray Text(const QString& text) {
  QByteArray b;
  for (QChar c : text)
    b += Le16(c.unicode());
  return b + Le16(0);
}
// The size field counts its own object header, 16 bytes of id and 8 of size, so an object with an
// empty payload says 24. A reader moves to the next object by adding this number to the start of
// the current one.
QByteArray Object(const QByteArray& guid, const QByteArray& payload) {
  return guid + Le64(24 + payload.size()) + payload;
}
// Five lengths come first, then the strings in the same order. The last two lengths are 0 and have
// no bytes behind them. For "Kept" and "Too" the payload is 10 + 10 + 8 + 8 = 36 bytes and the
// object 60.
QByteArray ContentDescription(const QString& title, const QString& author) {
  const QByteArray t = Text(title), a = Text(author), c = Text(QStringLiteral("(c)"));
  return Object(kContent, Le16(t.size()) + Le16(a.size()) + Le16(c.size()) + Le16(0) + Le16(0) +
                              t + a + c);
}
// The bitrate sits 76 bytes into the payload, which is 100 bytes from the start of the object.
// Everything before it is zero, so an expected duration cannot come from another field here.
QByteArray FileProperties(quint32 maxBitrate) {
  return Object(kFile, QByteArray(76, '\0') + Le32(maxBitrate));
}
// After 54 zero bytes the fields follow the order of WAVEFORMATEX: channels at payload offset 56,
// rate at 58 and average bytes at 62. The tests check those three; the other values just fill
// their places.
QByteArray StreamProperties(quint16 channels, quint32 rate, quint32 averageBytes) {
  return Object(kStream, QByteArray(54, '\0') + Le16(0x161) + Le16(channels) + Le32(rate) +
                             Le32(averageBytes) + Le16(4096) + Le16(16) + Le16(0));
}
// Both name and value carry their length in bytes, so a reader can step over a descriptor it does
// not want. "WM/Year" with the text "2004" takes 2 + 16 + 2 + 2 + 10 = 32 bytes.
QByteArray Descriptor(const QString& name, quint16 type, const QByteArray& value) {
  const QByteArray n = Text(name);
  return Le16(n.size()) + n + Le16(type) + Le16(value.size()) + value;
}
QByteArray Extended(const QList<QByteArray>& descriptors) {
  QByteArray payload = Le16(descriptors.size());
  for (const QByteArray& d : descriptors)
    payload += d;
  return Object(kExtended, payload);
}
// The 30 bytes are 16 of id, 8 of size, 4 of object count and the 2 closing bytes. The size covers
// the objects too, so whatever is appended to the result starts exactly where the header says it
// ends.
QByteArray Header(const QList<QByteArray>& objects) {
  QByteArray body;
  for (const QByteArray& o : objects)
    body += o;
  return kHeader + Le64(30 + body.size()) + Le32(objects.size()) + Bytes({1, 2}) + body;
}

struct Read {
  TID3v2Info tags;
  TWMAInfo wma;
};
// Goes past the file name check that ReadWMAInfo makes, so cut and damaged bytes can be tried
// without a file on disk. The source is given a pointer and a size, and the bytes outlive it
// because the caller holds them through the call.
Read ReadBytes(const QByteArray& bytes, int budget, bool withWma = true) {
  Read r;
  MemoryByteSource source(bytes.constData(), bytes.size());
  ReadWMAInfoFrom(source, r.tags, budget, withWma ? &r.wma : nullptr);
  return r;
}

// The defaults make both duration estimates agree: 128000 bits a second are 16000 bytes a second,
// and 160000 bytes at that rate last 10 seconds.
QByteArray TypicalFile(qint64 dataBytes = 160000, quint32 maxBitrate = 128000,
                       quint32 averageBytes = 16000) {
  // The title is padded to show trimming. The first descriptor has to be skipped by its lengths
  // before the year is reached, and the others cover three value types: 0 with text, 1 with raw
  // bytes and 3 with a 32-bit number.
  const QByteArray header = Header(
      {FileProperties(maxBitrate), StreamProperties(2, 44100, averageBytes),
       ContentDescription(QStringLiteral("  Название  "), QStringLiteral("Исполнитель")),
       Extended({Descriptor(QStringLiteral("WM/Other"), 0, Text(QStringLiteral("skip me"))),
                 Descriptor(QStringLiteral("WM/Year"), 0, Text(QStringLiteral("2004"))),
                 Descriptor(QStringLiteral("WM/AlbumTitle"), 1, QByteArray(5, '\x7F')),
                 Descriptor(QStringLiteral("WM/TrackNumber"), 3, Le32(5))})});
  return header + QByteArray(dataBytes, '\0');
}

// The file also holds a year, an album and a track, but this budget leaves the extended
// descriptors alone, so those three stay empty while the stream figures are still filled in.
TEST(WMA, TitleArtistAndTheStreamFigures) {
  const QByteArray file = TypicalFile();
  const Read r = ReadBytes(file, kBudgetTitleArtist);
  EXPECT_TRUE(r.tags.Ok);
  EXPECT_EQ(r.tags.Titel, QStringLiteral("Название"));
  EXPECT_EQ(r.tags.Artist, QStringLiteral("Исполнитель"));
  EXPECT_TRUE(r.tags.Year.isEmpty() && r.tags.Album.isEmpty() && r.tags.Track.isEmpty());
  EXPECT_EQ(r.wma.FileSize, file.size());
  EXPECT_EQ(r.wma.MaxBitrate, 128000u);
  EXPECT_EQ(r.wma.Channels, 2);
  EXPECT_EQ(r.wma.SampleRate, 44100u);
  EXPECT_EQ(r.wma.AvgBytes, 16000u);
  // Exactly 160000 bytes of data follow the header, so the rest of the file is the header's length
  // and the offset of the data.
  EXPECT_EQ(r.wma.DataStart, file.size() - 160000);
  EXPECT_EQ(r.wma.Duration, 10);
}

TEST(WMA, ABudgetOfFiveReadsTheExtendedDescriptors) {
  const Read r = ReadBytes(TypicalFile(), kBudgetAll);
  EXPECT_EQ(r.tags.Year, QStringLiteral("2004"));
  // A value of the binary type is replaced by a fixed text; its five raw bytes do not reach the
  // tag.
  EXPECT_EQ(r.tags.Album, QStringLiteral("Binary data"));
  EXPECT_EQ(r.tags.Track, QStringLiteral("5"));
}

// One estimate is data bytes * 8 / maximum bitrate, the other data bytes / average bytes. First
// case: 1408000 / 140800 = 10 and 176000 / 16000 = 11, whose mean of 10.5 goes to the even 10. In
// the lossless case, 176400 cut to 16 bits would be 45328 and stretch the second estimate from 10
// to almost 39 seconds.
TEST(WMA, TheDurationAveragesBothEstimatesAndRoundsHalvesToEven) {
  // 10 and 11 seconds give 10; 11 and 12 give 12.
  EXPECT_EQ(ReadBytes(TypicalFile(176000, 140800, 16000), 2).wma.Duration, 10);
  // 2112000 / 176000 = 12 and 264000 / 24000 = 11; the mean of 11.5 goes up, because 12 is the
  // even neighbour.
  EXPECT_EQ(ReadBytes(TypicalFile(264000, 176000, 24000), 2).wma.Duration, 12);
  // Lossless streams average more than 65 535 bytes a second: the whole figure counts.
  EXPECT_EQ(ReadBytes(TypicalFile(1764000, 1411200, 176400), 2).wma.Duration, 10);
  // Without a bitrate there is no duration.
  EXPECT_EQ(ReadBytes(TypicalFile(160000, 0, 16000), 2).wma.Duration, 0);
}

// FileProperties(1) behind the damaged object is the probe: a MaxBitrate still at 0 shows that the
// walk ended at the damage and did not carry on past it.
TEST(WMA, DamagedObjectsEndTheReadingWithWhatWasFound) {
  const QByteArray title = ContentDescription(QStringLiteral("Kept"), QStringLiteral("Too"));
  // An object of size 0 after the title.
  QByteArray zero = Header({title, kOther + Le64(0) + QByteArray(8, '\0'), FileProperties(1)});
  // A size of 0 would move the walk forward by nothing and leave it on the same object.
  Read r = ReadBytes(zero + QByteArray(100, '\0'), kBudgetAll);
  EXPECT_EQ(r.tags.Titel, QStringLiteral("Kept"));
  EXPECT_EQ(r.wma.MaxBitrate, 0u);
  // The walk did not reach the end of the header, so the start of the data stays unset.
  EXPECT_EQ(r.wma.DataStart, 0);
  // An object larger than the header around it.
  QByteArray large = Header({title, kOther + Le64(1000) + QByteArray(8, '\0'), FileProperties(1)});
  // The header is 226 bytes long, and the 2000 bytes behind it make the file long enough to hold
  // an object of 1000. So it is the header's own end that has to stop the reading, not the end of
  // the file.
  r = ReadBytes(large + QByteArray(2000, '\0'), kBudgetAll);
  EXPECT_EQ(r.tags.Titel, QStringLiteral("Kept"));
  EXPECT_EQ(r.wma.MaxBitrate, 0u);
  // More objects announced than there are, and string lengths beyond the file.
  QByteArray lying = kHeader + Le64(1000) + Le32(60000) + Bytes({1, 2}) +
                     kContent + Le64(500) + Le16(60000) + Le16(2) + Le16(0) + Le16(0) + Le16(0);
  r = ReadBytes(lying, kBudgetAll);
  // Ok tells that the ASF header was recognised, not that a tag was found. The bytes end after 64,
  // far short of the 60000 claimed for the title.
  EXPECT_TRUE(r.tags.Ok);
  EXPECT_TRUE(r.tags.Titel.isEmpty());
  // Not an ASF file at all.
  EXPECT_FALSE(ReadBytes(QByteArray(100, '\x30'), kBudgetAll).tags.Ok);
}

TEST(WMA, OnlyExistingWmaFilesAreReadAndEveryCutOfAFileIsSafe) {
  const QByteArray file = TypicalFile(3000);
  TestTree tree;
  TID3v2Info tags;
  TWMAInfo wma;
  ReadWMAInfo(tree.File(QStringLiteral("Song.WMA"), file), tags, kBudgetAll, &wma);
  EXPECT_EQ(tags.Track, QStringLiteral("5"));
  // The results of the first call are passed in again on purpose. A refused file has to reset
  // them, or the old bitrate of 128000 would still stand here.
  ReadWMAInfo(tree.File(QStringLiteral("song.asf"), file), tags, kBudgetAll, &wma);
  EXPECT_FALSE(tags.Ok);
  EXPECT_EQ(wma.MaxBitrate, 0u);
  // Tries each length from an empty file to the whole one. The fixed part of the header is 30
  // bytes, so 29 bytes are not accepted and 30 are, even with no object behind them.
  for (qsizetype size = 0; size <= file.size(); ++size) {
    const Read r = ReadBytes(file.left(size), kBudgetAll);
    EXPECT_EQ(r.tags.Ok, size >= 30);
  }
}

}  // namespace
