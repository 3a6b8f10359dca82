// MP3 tags and frame headers: ID3v2 frames and their texts, ID3v1 and v1.1, the first frame
// with its durations, Xing and VBRI, and damaged files.
#include <QFile>
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "music/ByteSource.h"
#include "music/MP3Info.h"

namespace {

// The length comes from the list, not from a terminator, so zero bytes stay in the result.
QByteArray Chars(std::initializer_list<char> values) {
  return QByteArray(values.begin(), static_cast<qsizetype>(values.size()));
}

// Most significant byte first. Each cast to char keeps the low eight bits, so no masks are needed.
QByteArray Big32(quint32 v) {
  return Chars({char(v >> 24), char(v >> 16), char(v >> 8), char(v)});
}
// Spreads 28 bits over four bytes, seven in each, with the top bit clear: 257 becomes 00 00 02 01.
// Higher bits of the value are dropped.
QByteArray Synchsafe(quint32 v) {
  return Chars({char((v >> 21) & 0x7F), char((v >> 14) & 0x7F), char((v >> 7) & 0x7F),
                     char(v & 0x7F)});
}
// A ten-byte frame header (ID, size, two zero flag bytes) and then the data. The size counts the
// data alone, and exactly four bytes are read from id. Frame("TIT2", Latin("t")) is 12 bytes long.
QByteArray Frame(const char* id, const QByteArray& data, bool synchsafe = false) {
  return QByteArray(id, 4) + (synchsafe ? Synchsafe(data.size()) : Big32(data.size())) +
         QByteArray(2, '\0') + data;
}
// The size field counts frames and padding but not the ten header bytes, so a reader has to add 10
// to find the end of the tag. The version is stored as a raw byte, not as a digit.
QByteArray Tag(const QByteArray& frames, int padding = 0, char version = 3) {
  return QByteArray("ID3") + version + QByteArray(2, '\0') + Synchsafe(frames.size() + padding) +
         frames + QByteArray(padding, '\0');
}
// The leading zero is the encoding byte for single-byte text. No terminator is added, so the frame
// size alone ends the text.
QByteArray Latin(const char* text) { return QByteArray(1, '\0') + text; }
// Splits each UTF-16 unit by shifting, so the byte order does not depend on the machine. Neither a
// byte order mark nor a terminator is added; callers that need them put them around the result.
QByteArray Units(const QString& text, bool littleEndian) {
  QByteArray bytes;
  for (QChar c : text) {
    const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
    bytes.append(littleEndian ? low : high);
    bytes.append(littleEndian ? high : low);
  }
  return bytes;
}
// Encoding byte 1, the little-endian mark FF FE, the text and a closing zero unit.
QByteArray Utf16Mark(const QString& text) {
  return QByteArray("\x01\xFF\xFE") + Units(text, true) + QByteArray(2, '\0');
}
// Maps only А to я, U+0410 to U+044F, onto C0 to FF: К, U+041A, becomes CA. Other characters keep
// just their low byte, which is right for ASCII but not for Ё, so pass only ASCII and letters from
// that range.
QByteArray Cp1251(const QString& text) {
  QByteArray bytes;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    bytes.append(char(u >= 0x0410 && u <= 0x044F ? 0xC0 + (u - 0x0410) : u));
  }
  return bytes;
}
// Pads with zeros or cuts, so the result has exactly the given width and the fields after it stay
// at their offsets.
QByteArray Field(const QByteArray& text, int width) {
  return (text + QByteArray(width, '\0')).left(width);
}
// The widths must add up to 128: 3 + 30 + 30 + 30 + 4 + 28 + 1 + 1 + 1. That puts the zero that
// marks version 1.1 at byte 125, the track at 126 and the genre at 127.
QByteArray Id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                 const QByteArray& year, int track) {
  QByteArray block = "TAG" + Field(title, 30) + Field(artist, 30) + Field(album, 30) +
                     Field(year, 4) + Field("comment", 28) + QByteArray(1, '\0') +
                     QByteArray(1, char(track)) + QByteArray(1, char(12));
  return block;
}
// A frame header: FF, then the second to fourth bytes.
QByteArray Header(uchar b1, uchar b2, uchar b3) {
  return Chars({char(0xFF), char(b1), char(b2), char(b3)});
}
// MPEG-1 Layer III, 44100 Hz, joint stereo; 128 kbit/s.
QByteArray Mpeg1Layer3(bool padding = false) { return Header(0xFB, padding ? 0x92 : 0x90, 0x44); }

struct Read {
  TID3v1Info v1;
  TID3v2Info v2;
  TMPEGInfo mpeg;
};
// Parses from memory, so no file name or extension plays a part. The source gets a pointer into
// the caller's bytes and is gone before they are.
Read ReadBytes(const QByteArray& bytes, int budget = kBudgetAll) {
  Read r;
  MemoryByteSource source(bytes.constData(), bytes.size());
  ReadMP3InfoFrom(source, r.v1, r.v2, &r.mpeg, budget);
  return r;
}

TEST(ID3v2Text, DecodesEachEncodingAndEndsAtTheFirstZero) {
  struct Case {
    const char* what;
    QByteArray data;
    QString text;
  };
  // Data with a zero inside is built with an explicit length, since a plain literal would end
  // there. Some literals are split because a hex escape takes in every hex digit that follows:
  // "\x01B" would be one character. In the odd-length case, FF FE is followed by 61 00 62, one
  // whole unit and half of another, so only "a" is left.
  const Case cases[] = {
      {"Windows-1251 between blanks", QByteArray("\0  ", 3) + Cp1251(QStringLiteral("Кино")) + "  ",
       QStringLiteral("Кино")},
      {"controls inside are left out, a zero ends", QByteArray("\0A\x01" "B\x1F" "C\0junk", 10),
       QStringLiteral("ABC")},
      {"UTF-16 little-endian, zero unit ends", Utf16Mark(QStringLiteral("Заголовок")),
       QStringLiteral("Заголовок")},
      {"UTF-16 big-endian mark", "\x01\xFE\xFF" + Units(QStringLiteral("Ёж"), false),
       QStringLiteral("Ёж")},
      {"second value after the zero", "\x01\xFF\xFE" + Units(QStringLiteral("ab"), true) +
                                          QByteArray(2, '\0') + Units(QStringLiteral("cd"), true),
       QStringLiteral("ab")},
      {"empty UTF-16 text stays empty", QByteArray("\x01\xFF\xFE\x00\x00", 5), QString()},
      {"odd length drops the half unit", QByteArray("\x01\xFF\xFE" "a\0b", 6), QStringLiteral("a")},
      {"UTF-16 too short falls back to single bytes", QByteArray("\x01\xC6\xE6", 3),
       QStringLiteral("Жж")},
      {"UTF-16 without mark falls back", "\x01" + Cp1251(QStringLiteral("Кино")),
       QStringLiteral("Кино")},
      {"UTF-16 big-endian without mark", "\x02" + Units(QStringLiteral("Ёлка"), false) +
                                             QByteArray(2, '\0') + "xx",
       QStringLiteral("Ёлка")},
      {"UTF-8", "\x03 " + QStringLiteral("Ёлка").toUtf8() + QByteArray("\0tail", 5),
       QStringLiteral("Ёлка")},
      {"nothing", QByteArray(), QString()},
  };
  // The size goes along with the pointer, because the data may hold zeros. In the last case it is
  // 0, so the decoder may not even look for an encoding byte.
  for (const Case& c : cases)
    EXPECT_EQ(DecodeID3v2Text(reinterpret_cast<const uchar*>(c.data.constData()), c.data.size()),
              c.text)
        << c.what;
}

TEST(ID3v2, TheSizeIsSynchsafeAndCountsTheHeader) {
  // The size bytes 02 01 mean 2 * 128 + 1 = 257, and the header adds 10. Read as a plain number
  // they would give 513.
  QByteArray file = QByteArray("ID3\x03\x00\x00\x00\x00\x02\x01", 10) + QByteArray(400, '\0');
  EXPECT_EQ(ReadBytes(file).mpeg.ID3v2Size, 267u);
  EXPECT_TRUE(ReadBytes(file).v2.Ok);
}

TEST(ID3v2, TheBudgetDecidesWhichFramesAreReadAndWhenReadingStops) {
  // The order matters: the year comes first to show whether it is counted, the title comes twice
  // to show that the later one wins, and the track is the sixth frame.
  const QByteArray frames = Frame("TYER", Latin("1999")) + Frame("TIT2", Latin("First")) +
                            Frame("TIT2", Latin("Second")) + Frame("TPE1", Latin("Artist")) +
                            Frame("TALB", Latin("Album")) + Frame("TRCK", Latin("7"));
  const QByteArray file = Tag(frames, 64) + QByteArray(100, '\0');
  Read two = ReadBytes(file, kBudgetTitleArtist);
  // The year does not count with a budget of 2; the second title does, and ends the reading.
  EXPECT_EQ(two.v2.Titel, QStringLiteral("Second"));
  // The artist frame stands after the second title, where reading has already stopped.
  EXPECT_TRUE(two.v2.Artist.isEmpty());
  EXPECT_TRUE(two.v2.Year.isEmpty());
  // With this budget the year counts as well: year, two titles, artist and album use it up just
  // before the track.
  Read five = ReadBytes(file, kBudgetAll);
  EXPECT_EQ(five.v2.Year, QStringLiteral("1999"));
  EXPECT_EQ(five.v2.Titel, QStringLiteral("Second"));
  EXPECT_EQ(five.v2.Artist, QStringLiteral("Artist"));
  EXPECT_EQ(five.v2.Album, QStringLiteral("Album"));
  EXPECT_TRUE(five.v2.Track.isEmpty()) << "five frames were decoded before it";
}

TEST(ID3v2, PaddingBetweenFramesIsSkippedAndDamageKeepsWhatWasRead) {
  // Two zeros, a blank and another zero stand where the next frame ID is expected, and the reader
  // has to get past them to reach TPE1.
  QByteArray frames = Frame("TIT2", Utf16Mark(QStringLiteral("Песня"))) +
                      QByteArray("\0\0 \0", 4) + Frame("TPE1", Latin("Group"));
  Read r = ReadBytes(Tag(frames, 20) + QByteArray(10, 'x'), kBudgetTitleArtist);
  EXPECT_EQ(r.v2.Titel, QStringLiteral("Песня"));
  EXPECT_EQ(r.v2.Artist, QStringLiteral("Group"));

  // A frame that claims more than the tag holds ends the reading.
  frames = Frame("TIT2", Latin("Kept")) + QByteArray("TPE1") + Big32(0xFFFFFFF0u) +
           QByteArray(2, '\0') + Latin("Lost");
  // The claimed size is close to 2^32. The data of this frame starts at byte 35, and 35 +
  // 0xFFFFFFF0 wraps to 19 in 32 bits, which would seem to fit into the tag.
  r = ReadBytes(Tag(frames, 30) + QByteArray(10, 'x'));
  EXPECT_TRUE(r.v2.Ok);
  EXPECT_EQ(r.v2.Titel, QStringLiteral("Kept"));
  EXPECT_TRUE(r.v2.Artist.isEmpty());

  // A tag larger than the file: the tag is there, its frames are not read.
  QByteArray cut = Tag(Frame("TIT2", Latin("Never")), 500);
  // The 40 bytes left still hold the whole 16-byte title frame, so the title stays empty because
  // of the size the tag claims, not because its bytes are gone.
  cut.truncate(40);
  r = ReadBytes(cut);
  EXPECT_TRUE(r.v2.Ok);
  EXPECT_TRUE(r.v2.Titel.isEmpty());
  // The size is reported as the header claims it, here 526 for a file of 40 bytes. It may
  // therefore point past the end of the data.
  EXPECT_EQ(r.mpeg.ID3v2Size, 10u + Frame("TIT2", Latin("Never")).size() + 500);

  // Size bytes with their top bits set: those bits do not count.
  r = ReadBytes(QByteArray("ID3\x03\x00\x00\xFF\xFF\xFF\xFF", 10) + QByteArray(100, 'x'));
  EXPECT_EQ(r.mpeg.ID3v2Size, 0x0FFFFFFFu + 10);
}

TEST(ID3v2, Version4FrameSizesAreSynchsafe) {
  // A 200-byte frame: its synchsafe size bytes read as a plain number would claim 328 bytes.
  const QByteArray frames = Frame("TXXX", QByteArray(200, 'x'), true) +
                            Frame("TIT2", Latin("After the big frame"), true);
  // Version 4 in the tag header is what selects synchsafe frame sizes. The title's size of 20
  // reads the same either way; only the large frame before it tells the two readings apart.
  const Read r = ReadBytes(Tag(frames, 10, 4) + QByteArray(10, 'y'));
  EXPECT_EQ(r.v2.Titel, QStringLiteral("After the big frame"));
}

TEST(ID3v1, FieldsAndTheVersion11Track) {
  // The title has blanks on both sides, which must be trimmed, and the artist has bytes after a
  // zero, which must be ignored.
  const QByteArray block =
      Id3v1(Cp1251(QStringLiteral("  Песня  ")), QByteArray("Artist\0junk", 11), "Album", "2001", 7);
  Read five = ReadBytes(QByteArray(300, 'a') + block, kBudgetAll);
  EXPECT_TRUE(five.v1.Ok);
  EXPECT_EQ(five.mpeg.ID3v1Size, 128);
  EXPECT_EQ(five.v1.Titel, QStringLiteral("Песня"));
  EXPECT_EQ(five.v1.Artist, QStringLiteral("Artist"));
  EXPECT_EQ(five.v1.Album, QStringLiteral("Album"));
  EXPECT_EQ(five.v1.Year, QStringLiteral("2001"));
  EXPECT_EQ(five.v1.Track, QStringLiteral("7"));
  // The budget applies to ID3v1 too: the smaller one leaves the album and the track empty although
  // the block holds both.
  Read two = ReadBytes(QByteArray(300, 'a') + block, kBudgetTitleArtist);
  EXPECT_TRUE(two.v1.Track.isEmpty());
  EXPECT_TRUE(two.v1.Album.isEmpty());
  // Version 1.0: byte 125 is part of the comment.
  QByteArray v10 = block;
  // Byte 126 still holds 7, so only the byte before it decides whether that is a track.
  v10[125] = 'c';
  EXPECT_TRUE(ReadBytes(QByteArray(300, 'a') + v10).v1.Track.isEmpty());
  // Exactly 128 bytes is enough; 127 is not.
  EXPECT_TRUE(ReadBytes(block).v1.Ok);
  EXPECT_FALSE(ReadBytes(block.left(127)).v1.Ok);
}

TEST(MpegFrame, ConstantBitrateDurationAndFrameLength) {
  for (bool padding : {false, true}) {
    const QByteArray tag = Tag(Frame("TIT2", Latin("t")), 0);
    // The audio is exactly 1000000 bytes, header included. At 128 kbit/s, 16000 bytes a second,
    // that is 62.5 s, cut to 62. The tag's bytes must not count.
    const QByteArray file = tag + Mpeg1Layer3(padding) + QByteArray(1000000 - 4, '\0');
    const TMPEGInfo m = ReadBytes(file).mpeg;
    EXPECT_TRUE(m.Valid);
    EXPECT_EQ(m.FirstFrame, static_cast<quint32>(tag.size()));
    EXPECT_EQ(m.Layer, 3);
    EXPECT_EQ(m.Version, 1.0f);
    EXPECT_EQ(m.SampleRate, 44100);
    EXPECT_EQ(m.Bitrate, 128);
    EXPECT_EQ(m.Padding, padding ? 1 : 0);
    EXPECT_EQ(m.Duration, 62);
    // 144 * 128000 / 44100 is 417.96, cut to 417; the padding bit adds one byte.
    EXPECT_EQ(m.FrameLength, padding ? 418 : 417);
    EXPECT_EQ(m.FrameCount, 1000000u / (padding ? 418 : 417));
    // Samples per frame divided by 8: 1152 / 8 = 144.
    EXPECT_EQ(m.SamplesPerFrame8, 144);
    // Four header bytes and the 32 bytes of side information of MPEG-1 with two channels.
    EXPECT_EQ(m.XingOffset, 36);
    // The four bytes FF FB 90 44 are held with the first one lowest, so the padding bit, 0x02 of
    // the third byte, shows up as 0x20000.
    EXPECT_EQ(m.Header, 0x4490FBFFu + (padding ? 0x20000u : 0u));
  }
}

TEST(MpegFrame, HeaderFieldsForOtherVersionsAndLayers) {
  struct Case {
    uchar b1, b2, b3;
    float version;
    int layer, rate, bitrate, samples8, xing;
  };
  // The second byte carries version and layer, the third the bitrate and sample rate indexes, the
  // fourth the channel mode: 0x44 is joint stereo, 0xC4 one channel. The xing column is 4 plus 32,
  // 17 or 9 and follows version and channels, not the layer.
  const Case cases[] = {
      {0xF3, 0x80, 0x44, 2.0f, 3, 22050, 64, 72, 21},   // MPEG-2 Layer III
      {0xF3, 0x80, 0xC4, 2.0f, 3, 22050, 64, 72, 13},   // the same, one channel
      {0xE3, 0x84, 0x44, 2.5f, 3, 12000, 64, 72, 21},   // MPEG-2.5, 48000 / 4
      {0xFD, 0x90, 0x44, 1.0f, 2, 44100, 160, 144, 36}, // MPEG-1 Layer II
      {0xFF, 0x90, 0xC4, 1.0f, 1, 44100, 288, 48, 21},  // MPEG-1 Layer I, one channel
      {0xF9, 0x90, 0x44, 1.0f, 0, 44100, 0, 0, 36},     // reserved layer
      {0xFB, 0xF0, 0x44, 1.0f, 3, 44100, -1, 144, 36},  // forbidden bitrate index
      {0xFB, 0x9C, 0x44, 1.0f, 3, 0, 128, 144, 36},     // reserved sample rate
  };
  for (const Case& c : cases) {
    const TMPEGInfo m = ReadBytes(Header(c.b1, c.b2, c.b3) + QByteArray(5000, '\0')).mpeg;
    // Valid holds even for reserved or forbidden fields, so code that uses the result must check
    // layer, bitrate and sample rate itself.
    EXPECT_TRUE(m.Valid);
    EXPECT_EQ(m.Version, c.version) << int(c.b1);
    EXPECT_EQ(m.Layer, c.layer) << int(c.b1);
    EXPECT_EQ(m.SampleRate, c.rate) << int(c.b1);
    EXPECT_EQ(m.Bitrate, c.bitrate) << int(c.b1);
    EXPECT_EQ(m.SamplesPerFrame8, c.samples8) << int(c.b1);
    EXPECT_EQ(m.XingOffset, c.xing) << int(c.b1);
    // Without a layer, a bitrate or a sample rate there is no frame length to compute. Zero or
    // less marks that, and code that steps from frame to frame must not advance by it.
    if (c.layer == 0 || c.bitrate < 1 || c.rate == 0) {
      EXPECT_LE(m.FrameLength, 0) << int(c.b1);
    }
    // The constant-bitrate duration divides by the bitrate, so both 0 and -1 have to end in a
    // duration of 0.
    if (c.bitrate < 1) {
      EXPECT_EQ(m.Duration, 0) << int(c.b1);
    }
  }
}

TEST(MpegFrame, XingAndVbriGiveTheVariableBitrateDuration) {
  QByteArray xing = Mpeg1Layer3() + QByteArray(32, '\0') + "Xing" + Big32(0x0F) + Big32(1000) +
                    Big32(417000);
  // Fills the file up to the byte count given in the Xing header, so both sizes agree.
  xing += QByteArray(417000 - xing.size(), '\0');
  TMPEGInfo m = ReadBytes(xing).mpeg;
  EXPECT_TRUE(m.HasXing);
  EXPECT_FALSE(m.HasVBRI);
  EXPECT_EQ(m.FrameCount, 1000u);
  EXPECT_EQ(m.StreamBytes, 417000u);
  // 1000 frames * 1152 samples / 44100 is 26.12 s.
  EXPECT_EQ(m.Duration, 26);
  // 417000 * 8 bits over 26.12 s is 127.7 kbit/s, cut to 127. The frame header says 128, so this
  // is the average of the stream.
  EXPECT_EQ(m.Bitrate, 127);
  EXPECT_EQ(m.FrameLength, 417);

  // One channel: the Xing header stands 21 bytes after the frame start.
  QByteArray mono = Header(0xFB, 0x90, 0xC4) + QByteArray(17, '\0') + "Xing" + Big32(3) +
                    Big32(2000) + Big32(100000) + QByteArray(1000, '\0');
  m = ReadBytes(mono).mpeg;
  EXPECT_TRUE(m.HasXing);
  // The file is only about 1 KB, so 52 s can come from the frame count alone.
  EXPECT_EQ(m.Duration, 2000 * 1152 / 44100);

  // VBRI gives the byte count before the frame count, the reverse of Xing, with six other bytes
  // ahead of both.
  QByteArray vbri = Mpeg1Layer3() + QByteArray(32, '\0') + "VBRI" + QByteArray(6, '\1') +
                    Big32(836000) + Big32(2000) + QByteArray(1000, '\0');
  m = ReadBytes(vbri).mpeg;
  EXPECT_TRUE(m.HasVBRI);
  EXPECT_EQ(m.StreamBytes, 836000u);
  EXPECT_EQ(m.FrameCount, 2000u);
  EXPECT_EQ(m.Duration, 52);

  // Counts of zero leave the constant-bitrate figures.
  QByteArray empty = Mpeg1Layer3() + QByteArray(32, '\0') + "Xing" + Big32(0) + Big32(0) +
                     Big32(0) + QByteArray(16000 * 3, '\0');
  // 48052 bytes at 16000 a second give 3 s. The header is still reported as present, so HasXing
  // does not promise usable counts.
  m = ReadBytes(empty).mpeg;
  EXPECT_TRUE(m.HasXing);
  EXPECT_EQ(m.Duration, 3);
}

TEST(MpegFrame, TheFirstFrameIsFoundInRiffFilesAndAfterJunkBelow8192) {
  // 4 + 58 bytes put "data" at 62; its ID and size take eight more, so the audio starts at 70. The
  // next file has two more filler bytes, which moves it to 72.
  QByteArray riff70 = "RIFF" + QByteArray(58, 'r') + "data" + QByteArray(4, 's') + Mpeg1Layer3() +
                      QByteArray(2000, '\0');
  TMPEGInfo m = ReadBytes(riff70).mpeg;
  EXPECT_EQ(m.RiffOffset, 70u);
  EXPECT_EQ(m.FirstFrame, 70u);
  EXPECT_TRUE(m.Valid);

  QByteArray riff72 = "RIFF" + QByteArray(60, 'r') + "data" + QByteArray(4, 's') + Mpeg1Layer3() +
                      QByteArray(2000, '\0');
  m = ReadBytes(riff72).mpeg;
  EXPECT_EQ(m.RiffOffset, 72u);
  EXPECT_EQ(m.FirstFrame, 72u);

  const QByteArray tag = Tag(Frame("TIT2", Latin("t")));
  m = ReadBytes(tag + QByteArray(100, 'j') + Mpeg1Layer3() + QByteArray(2000, '\0')).mpeg;
  EXPECT_EQ(m.FirstFrame, static_cast<quint32>(tag.size() + 100));

  // This header covers bytes 8189 to 8192, so the limit applies to where it starts, not to where
  // it ends.
  m = ReadBytes(QByteArray(8189, 'j') + Mpeg1Layer3() + QByteArray(100, '\0')).mpeg;
  EXPECT_TRUE(m.Valid) << "a header starting at 8189 still counts";
  m = ReadBytes(QByteArray(8192, 'j') + Mpeg1Layer3() + QByteArray(100, '\0')).mpeg;
  EXPECT_FALSE(m.Valid);
}

TEST(MP3Files, OnlyExistingMp3FilesAreReadAndEveryCutOfAFileIsSafe) {
  const QByteArray whole = Tag(Frame("TIT2", Utf16Mark(QStringLiteral("Песня"))) +
                               Frame("TPE1", Latin("Artist")), 30) +
                           Mpeg1Layer3() + QByteArray(32, '\0') + "Xing" + Big32(0x0F) +
                           Big32(100) + Big32(41700) + QByteArray(500, '\0') +
                           Id3v1("t", "a", "b", "1999", 3);
  TestTree tree;
  // The upper-case extension must be accepted; the .mp2 copy holds the same bytes, so only its
  // name can keep it from being read.
  const QString upper = tree.File(QStringLiteral("Song.MP3"), whole);
  const QString other = tree.File(QStringLiteral("song.mp2"), whole);
  TID3v1Info v1;
  TID3v2Info v2;
  TMPEGInfo m;
  ReadMP3Info(upper, v1, v2, &m, kBudgetAll);
  EXPECT_EQ(v2.Titel, QStringLiteral("Песня"));
  EXPECT_TRUE(v1.Ok);
  EXPECT_TRUE(m.HasXing);
  EXPECT_EQ(m.FileSize, whole.size());
  // The three results still hold what the first file gave. The call must clear them even when it
  // reads nothing, or the old tags would pass for those of this file.
  ReadMP3Info(other, v1, v2, &m, kBudgetAll);
  EXPECT_FALSE(v2.Ok || v1.Ok || m.Valid);
  ReadMP3Info(tree.Path(QStringLiteral("missing.mp3")), v1, v2, &m, kBudgetAll);
  EXPECT_FALSE(v2.Ok || v1.Ok || m.Valid);

  // Every prefix of the file: the sanitizers watch for reads outside the data.
  for (qsizetype size = 0; size <= whole.size(); size += size < 200 ? 1 : 37) {
    // Lengths up to 200 are tried one by one, because the tag ends at byte 82 and the Xing counts
    // at 134. Beyond that, steps of 37 are enough for the filler and the ID3v1 block.
    const Read r = ReadBytes(whole.left(size));
    EXPECT_EQ(r.mpeg.FileSize, size);
    EXPECT_LE(r.mpeg.FirstFrame, static_cast<quint32>(std::max<qsizetype>(size, 0)));
  }
}

}  // namespace
