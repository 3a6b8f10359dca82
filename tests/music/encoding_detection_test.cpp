// How the text of a playlist is recognised: byte-order marks, the UTF-8 check with its window,
// UTF-16 without a mark, and the Windows-1251 code page of older lists.
#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include "list_test_support.h"
#include "music/PlaylistReader.h"
#include "music/TextEncoding.h"

namespace {

QByteArray Utf16(const QString& text, bool littleEndian) {
  QByteArray bytes;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    bytes.append(littleEndian ? low : high);
    bytes.append(littleEndian ? high : low);
  }
  return bytes;
}

QByteArray Cp1251(const char* utf8) {
  // Only Cyrillic А..я and ASCII are used in these tests.
  QByteArray bytes;
  for (QChar c : QString::fromUtf8(utf8)) {
    const char16_t u = c.unicode();
    bytes.append(static_cast<char>(u >= 0x0410 && u <= 0x044F ? 0xC0 + (u - 0x0410) : u));
  }
  return bytes;
}

const char* Name(TextEncoding e) {
  switch (e) {
    case TextEncoding::NotText: return "NotText";
    case TextEncoding::Ansi: return "Ansi";
    case TextEncoding::Utf8: return "Utf8";
    case TextEncoding::Utf16LE: return "Utf16LE";
    case TextEncoding::Utf16BE: return "Utf16BE";
  }
  return "?";
}

struct Case {
  const char* what;
  QByteArray bytes;
  TextEncoding encoding;
  QString text;  // decoded; not checked when null
};

QByteArray Ascii(qsizetype count) { return QByteArray(count, 'a'); }

TEST(EncodingDetection, FollowsEveryRuleOfTheTable) {
  const QString cyrillic = QStringLiteral("Привет, мир\r\n");
  const Case cases[] = {
      {"XML declaration", QByteArray("<?xml version=\"1.0\"?><a>Ж</a>"), TextEncoding::Utf8,
       QStringLiteral("<?xml version=\"1.0\"?><a>Ж</a>")},
      {"UTF-16 LE mark", QByteArray("\xFF\xFE") + Utf16(cyrillic, true), TextEncoding::Utf16LE,
       cyrillic},
      {"UTF-16 BE mark", QByteArray("\xFE\xFF") + Utf16(cyrillic, false), TextEncoding::Utf16BE,
       cyrillic},
      {"UTF-8 mark", QByteArray("\xEF\xBB\xBF") + cyrillic.toUtf8(), TextEncoding::Utf8, cyrillic},
      {"UTF-8 without mark", QByteArray("/music/") + QStringLiteral("Песня.mp3\r\n").toUtf8(),
       TextEncoding::Utf8, QStringLiteral("/music/Песня.mp3\r\n")},
      {"plain ASCII is ANSI", QByteArray("/music/song.mp3\r\n"), TextEncoding::Ansi,
       QStringLiteral("/music/song.mp3\r\n")},
      {"Windows-1251", Cp1251("/music/Песня.mp3\r\n"), TextEncoding::Ansi,
       QStringLiteral("/music/Песня.mp3\r\n")},
      {"seven examined bytes are too few for UTF-8", QByteArray("ab\xD0\x96\xD0\xB6\n\n"),
       TextEncoding::Ansi, {}},
      {"one broken sequence makes ANSI", QByteArray("\xD0\x96 abcdefg \xD0 abcdefg\n"),
       TextEncoding::Ansi, {}},
      {"overlong E0 80 is no UTF-8", QByteArray("abcdefgh\xE0\x80\x80 ok \xD0\x96\n"),
       TextEncoding::Ansi, {}},
      {"F4 90 lies beyond Unicode", QByteArray("abcdefgh\xF4\x90\x80\x80 \xD0\x96\n"),
       TextEncoding::Ansi, {}},
      {"four-byte sequence", QByteArray("abcdefgh\xF0\x9F\x8E\xB5 x\n"), TextEncoding::Utf8,
       QStringLiteral("abcdefgh\U0001F3B5 x\n")},
      // The last byte is never examined: a sequence ending on it is cut by the window.
      {"sequence cut by the end of a small file", QByteArray("abcdefgh\xD0\x96"),
       TextEncoding::Utf8, QStringLiteral("abcdefghЖ")},
      // Windows-1251 "Жж" near the end: a lead byte followed by one that cannot continue it.
      {"a broken pair near the end stays ANSI", QByteArray("abcdefgh \xC6\xE6\r\n"),
       TextEncoding::Ansi, QStringLiteral("abcdefgh Жж\r\n")},
      {"UTF-16 LE Latin without mark", Utf16(QStringLiteral("/music/a.mp3\r\n"), true),
       TextEncoding::Utf16LE, QStringLiteral("/music/a.mp3\r\n")},
      {"UTF-16 BE Latin without mark", Utf16(QStringLiteral("/music/a.mp3\r\n"), false),
       TextEncoding::Utf16BE, QStringLiteral("/music/a.mp3\r\n")},
      {"UTF-16 LE Cyrillic without mark", Utf16(QStringLiteral("/Музыка/Песня.mp3"), true),
       TextEncoding::Utf16LE, QStringLiteral("/Музыка/Песня.mp3")},
      {"UTF-16 whose first units are no text", QByteArray("\x01\x00", 2) +
                                                    Utf16(QStringLiteral("abcdef"), true),
       TextEncoding::NotText, {}},
      {"UTF-16 of Greek is not recognised", Utf16(QStringLiteral("αβγδεζηθ"), true),
       TextEncoding::NotText, {}},
      {"binary of even size", QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07", 8),
       TextEncoding::NotText, {}},
      {"binary of odd size", QByteArray("a\0b\0c\0\0", 7), TextEncoding::NotText, {}},
      {"one byte", QByteArray("a"), TextEncoding::Ansi, QStringLiteral("a")},
      {"nothing", QByteArray(), TextEncoding::NotText, {}},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const uchar*>(c.bytes.constData());
    const DetectedEncoding found = DetectTextEncoding(data, c.bytes.size());
    EXPECT_STREQ(Name(found.encoding), Name(c.encoding)) << c.what;
    if (!c.text.isNull()) {
      EXPECT_EQ(DecodeText(data, c.bytes.size(), found), c.text) << c.what;
    }
  }
}

TEST(EncodingDetection, AMultiByteSequenceCutByTheWindowOfALargeFileCountsAsUtf8) {
  // n = 8191 examined bytes; the only multi-byte sequence starts at 8190 and ends outside.
  QByteArray bytes = Ascii(8190) + QByteArray("\xD0\x96") + Ascii(100);
  auto found = DetectTextEncoding(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
  EXPECT_EQ(found.encoding, TextEncoding::Utf8);
  // The same bytes with the sequence whole inside the window and no other: UTF-8 as well.
  bytes = Ascii(8000) + QByteArray("\xD0\x96") + Ascii(500);
  found = DetectTextEncoding(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
  EXPECT_EQ(found.encoding, TextEncoding::Utf8);
  // Only ASCII in the window (a long comment header), UTF-8 after it: the rest decides.
  bytes = Ascii(9000) + QStringLiteral("Мой список.mp3").toUtf8() + Ascii(10);
  found = DetectTextEncoding(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
  EXPECT_EQ(found.encoding, TextEncoding::Utf8);
  // Only ASCII in the window, Windows-1251 after it: ANSI.
  bytes = Ascii(9000) + QByteArray("\xC6\xE6");
  found = DetectTextEncoding(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
  EXPECT_EQ(found.encoding, TextEncoding::Ansi);
  // A control byte beyond the window does not matter.
  bytes = Ascii(8192) + QByteArray("\x01", 1);
  found = DetectTextEncoding(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
  EXPECT_EQ(found.encoding, TextEncoding::Ansi);
}

TEST(Windows1251, AgreesWithTheSystemConverterOnEveryAssignedByte) {
  iconv_t converter = iconv_open("UTF-16LE", "CP1251");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 1; byte < 256; ++byte) {
    char in[1] = {static_cast<char>(byte)};
    char out[4] = {};
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1)) {
      EXPECT_EQ(byte, 0x98) << "only 98 is unassigned";
      EXPECT_EQ(Windows1251Char(static_cast<uchar>(byte)), u'\uFFFD');
      continue;
    }
    const char16_t expected = char16_t(static_cast<uchar>(out[0]) | (static_cast<uchar>(out[1]) << 8));
    EXPECT_EQ(Windows1251Char(static_cast<uchar>(byte)), expected) << "byte " << byte;
  }
  iconv_close(converter);
}

TEST(SplitLines, BreaksAtCrLfCrAndLfWithoutATrailingEmptyLine) {
  struct LineCase {
    const char* text;
    QStringList lines;
  };
  const LineCase cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\r", {"a", ""}},
      {"", {}},
  };
  for (const LineCase& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    std::vector<QStringView> views;
    SplitLines(text, views);
    QStringList lines;
    for (QStringView v : views)
      lines.append(v.toString());
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(LoadTextFile, ReadsTextAndRefusesEverythingElse) {
  TestTree tree;
  QStringList lines;
  EXPECT_FALSE(LoadTextFile(lines, tree.Path(QStringLiteral("missing.m3u"))));
  EXPECT_FALSE(LoadTextFile(lines, tree.File(QStringLiteral("empty.m3u"), {})));
  EXPECT_FALSE(LoadTextFile(lines, tree.Folder(QStringLiteral("folder.m3u"))));
  EXPECT_FALSE(LoadTextFile(lines, tree.File(QStringLiteral("junk.m3u"),
                                             QByteArray("\x00\x01\xFF\xFE\x7F\x02\x03", 7))));
  EXPECT_TRUE(lines.isEmpty());

  // A pipe would block a reader that waits for a writer: it is refused at once.
  const QString pipe = tree.Path(QStringLiteral("pipe.m3u"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  EXPECT_FALSE(LoadTextFile(lines, pipe));

  // One byte past the limit: refused without reading (a sparse file costs no disk).
  const QString huge = tree.File(QStringLiteral("huge.m3u"), QByteArray("a\n"));
  ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), kMaxTextFileSize + 1), 0);
  EXPECT_FALSE(LoadTextFile(lines, huge));

  // A line of a megabyte and Windows-1251 text around it.
  const QByteArray longLine(1 << 20, 'x');
  ASSERT_TRUE(LoadTextFile(lines, tree.File(QStringLiteral("long.lst"),
                                            Cp1251("Первая\r\n") + longLine + Cp1251("\r\nпоследняя"))));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("Первая"));
  EXPECT_EQ(lines[1].size(), longLine.size());
  EXPECT_EQ(lines[2], QStringLiteral("последняя"));
}

}  // namespace
