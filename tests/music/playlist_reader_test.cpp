// The line syntax of every playlist type, how entries are resolved, and titles and lengths
// taken from M3U and PLS lists.
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "music/PlaylistReader.h"

namespace {

// One entry as the reader hands it over. Title and length are text and stay empty unless the list
// supplies them. The cases below expect kind 1 from M3U and M3U8 lists, 2 from PLS and KPL, and 0
// from the other types.
struct Found {
  QString path;
  int kind;
  QString title;
  QString length;
};

// Reads a list through the reader and notes what each entry would become.
std::vector<Found> ReadList(const QString& listFile) {
  std::vector<Found> found;
  // The title and length are asked for inside the callback, while the context belongs to the entry
  // being delivered. The unnamed flag and the file facts play no part in what the tests compare.
  ReadPlaylistFile(listFile, [&](const QString& path, int kind, bool, const FileFacts&,
                                 const PlaylistContext& context) {
    Found f{path, kind, {}, {}};
    ListTitleAndLength(context, kind, f.title, f.length);
    found.push_back(f);
  });
  return found;
}

// Puts the low byte of each UTF-16 unit first, whatever the byte order of the machine: П, U+041F,
// becomes 1F 04. With mark set, the bytes FF FE stand in front.
QByteArray Utf16LE(const QString& text, bool mark) {
  QByteArray bytes = mark ? QByteArray("\xFF\xFE") : QByteArray();
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

// Gives each test its own folder of real files, because entries are checked against the disk: a
// name that leads to no file yields no entry. Lists written by List() lie beside the songs, so a
// bare "song.mp3" in them resolves.
class PlaylistReading : public ::testing::Test {
 protected:
  void SetUp() override {
    song_ = tree_.File(QStringLiteral("music/song.mp3"));
    // The name mixes Cyrillic, guillemets, plain quotes and a space, so one file serves both the
    // encoding tests and the URI test.
    cyrillic_ = tree_.File(QStringLiteral("music/Песня «один» \"quoted\".mp3"));
    sub_ = tree_.File(QStringLiteral("music/sub dir/deep.wav"));
    // Not a sound file by its extension: the M3U case below still expects it as an entry, while
    // the plain lists drop it.
    text_ = tree_.File(QStringLiteral("music/notes.txt"));
    tree_.File(QStringLiteral("music/Кино.mp3"));
  }
  // Writes a list into the music folder.
  QString List(const QString& name, const QByteArray& content) {
    return tree_.File(QStringLiteral("music/") + name, content);
  }

  TestTree tree_;
  QString song_, cyrillic_, sub_, text_;
};

TEST_F(PlaylistReading, EachSyntaxYieldsItsEntriesWithTitlesAndLengths) {
  struct Case {
    const char* name;
    QByteArray content;
    std::vector<Found> expected;  // paths relative to the music folder
  };
  // The name of cyrillic_ relative to the music folder, as the list and the expected entry both
  // need it.
  const QString c = QStringLiteral("Песня «один» \"quoted\".mp3");
  // Expected entries stand in list order. Lines that name a missing file, a folder or the root
  // yield nothing, and a length is kept as it is written, so "-1" stays "-1".
  const Case cases[] = {
      {"m3u.m3u",
       "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\nsong.mp3\r\n#EXTINF:-1,Second\r\nsub dir/deep.wav\r\n"
       "notes.txt\r\nmissing.mp3\r\n",
       {{"song.mp3", 1, "Artist - Title", "123"}, {"sub dir/deep.wav", 1, "Second", "-1"},
        {"notes.txt", 1, {}, {}}}},
      {"length only.m3u", "#EXTINF:42\nsong.mp3\n", {{"song.mp3", 1, {}, "42"}}},
      {"utf8.m3u8", "#EXTINF:5,Заголовок\n" + c.toUtf8() + "\n", {{c, 1, "Заголовок", "5"}}},
      {"pls.pls",
       "[playlist]\nNumberOfEntries=2\nFile1=song.mp3\nTitle1=First\nLength1=61\n"
       "Title2=Before its file\nfile2=sub dir/deep.wav\nLength2=7\n",
       // The second title stands before its file line: the length after it is taken, the
       // title is not.
       {{"song.mp3", 2, "First", "61"}, {"sub dir/deep.wav", 2, {}, "7"}}},
      {"untitled first.pls", "File1=song.mp3\nFile2=sub dir/deep.wav\nTitle2=Second\nLength2=2\n",
       // The title and length after the second file line are that entry's own.
       {{"song.mp3", 2, {}, {}}, {"sub dir/deep.wav", 2, "Second", "2"}}},
      {"kpl.kpl", "File1=song.mp3\nLength1=3\nTitle1=Order does not matter\n",
       {{"song.mp3", 2, "Order does not matter", "3"}}},
      {"wpl.wpl",
       "<?wpl version=\"1.0\"?>\n<smil><body><seq>\n<media src=\"song.mp3\"/>\n"
       "<media tid=\"{0000}\" src=\"sub dir/deep.wav\"/>\n<MEDIA SRC=\"Кино.mp3\"/>\n",
       // The second line's first quoted value is another attribute.
       {{"song.mp3", 0, {}, {}}, {"Кино.mp3", 0, {}, {}}}},
      {"asx.asx", "<asx version=\"3.0\">\n<entry><ref href=\"song.mp3\"/></entry>\n<ref x=\"1\"/>\n",
       {{"song.mp3", 0, {}, {}}}},
      {"plc.plc", "|song.mp3|\n|x|\n", {{"song.mp3", 0, {}, {}}}},
      {"plain.lst", "song.mp3\nnotes.txt\nsub dir/deep.wav\n",
       {{"song.mp3", 0, {}, {}}, {"sub dir/deep.wav", 0, {}, {}}}},
      {"plain.lsf", "notes.txt\n", {}},
      {"windows.m3u", "sub dir\\deep.wav\r\n..\\music\\song.mp3\r\n",
       {{"sub dir/deep.wav", 1, {}, {}}, {"song.mp3", 1, {}, {}}}},
      {"folders.m3u", "\r\nsub dir\r\n.\r\n..\r\n/\r\n", {}},
  };
  for (const Case& k : cases) {
    const QString list = List(QString::fromUtf8(k.name), k.content);
    const std::vector<Found> found = ReadList(list);
    // Stops the test on a wrong count, since the loop below indexes both vectors by the size of
    // found.
    ASSERT_EQ(found.size(), k.expected.size()) << k.name;
    for (size_t i = 0; i < found.size(); ++i) {
      // Found paths are absolute and compared as text, so the reader must also have tidied them:
      // "..\music\song.mp3" has to come out as the plain path of song.mp3, with forward slashes
      // and without the climb.
      EXPECT_EQ(found[i].path, tree_.Path(QStringLiteral("music/") + k.expected[i].path)) << k.name;
      EXPECT_EQ(found[i].kind, k.expected[i].kind) << k.name;
      EXPECT_EQ(found[i].title, k.expected[i].title) << k.name;
      EXPECT_EQ(found[i].length, k.expected[i].length) << k.name;
    }
  }
}

TEST_F(PlaylistReading, RelativeAndRootedEntriesResolveAgainstTheListAndTheRoot) {
  // A list in another folder: bare names resolve against the list's folder, "../" climbs
  // from there, a rooted entry (written from the root of the drive) is taken from "/".
  const QString rooted = song_;
  // The same absolute path written with backslashes only. Its leading backslash marks it as
  // rooted, just as "/" does in the line before it.
  QString windowsRooted = sub_;
  windowsRooted.replace(u'/', u'\\');
  const QString list = tree_.File(QStringLiteral("lists/far/away.m3u"),
                                  ("../../music/song.mp3\n" + rooted + "\n" + windowsRooted + "\n")
                                      .toUtf8());
  const std::vector<Found> found = ReadList(list);
  ASSERT_EQ(found.size(), 3u);
  // From lists/far the two "../" steps lead to the top of the test tree, and music/song.mp3 goes
  // on from there.
  EXPECT_EQ(found[0].path, song_);
  EXPECT_EQ(found[1].path, song_);
  EXPECT_EQ(found[2].path, sub_);
}

TEST_F(PlaylistReading, TheListsFolderIsTriedBeforeTheCurrentFolder) {
  // A file of the same name where the program happens to run must not stand in for the list's.
  tree_.File(QStringLiteral("cwd/song.mp3"));
  const QString onlyHere = tree_.File(QStringLiteral("cwd/only here.mp3"));
  // The current folder belongs to the whole process, so it is remembered here and put back below.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(tree_.Path(QStringLiteral("cwd"))));
  const std::vector<Found> found =
      ReadList(List(QStringLiteral("here.m3u"), "song.mp3\nonly here.mp3\n"));
  // Restored before the first check on the result: a failing ASSERT_EQ leaves the function at
  // once, and later tests would then run in this test's folder.
  QDir::setCurrent(previous);
  ASSERT_EQ(found.size(), 2u);
  // Both folders hold a song.mp3, so only the full path tells which one was taken.
  EXPECT_EQ(found[0].path, song_);
  EXPECT_EQ(found[1].path, onlyHere) << "the current folder is still tried after the list's";
}

TEST_F(PlaylistReading, FileUrisAndXmlCharactersNameTheFilesTheyEncode) {
  const QString rock = tree_.File(QStringLiteral("music/Rock & Roll <1>.mp3"));
  // Full encoding writes the spaces and angle brackets of the name as percent codes, %20, %3C and
  // %3E, which the reader has to turn back.
  const QString rockUri = QUrl::fromLocalFile(rock).toString(QUrl::FullyEncoded);
  const QString cyrillicUri = QUrl::fromLocalFile(cyrillic_).toString(QUrl::FullyEncoded);
  // "localhost" as the host means this machine, so the entry counts as a local file. The http line
  // and the one with another host, in the same list, must yield nothing.
  const QString localhostUri = QStringLiteral("file://localhost") + QUrl::fromLocalFile(song_).path(QUrl::FullyEncoded);
  // Without percent codes in the URI the Cyrillic case would pass without any decoding.
  ASSERT_TRUE(cyrillicUri.contains(u'%'));
  const struct {
    const char* name;
    QByteArray content;
    QStringList expected;
  } cases[] = {
      {"uris.m3u",
       ("#EXTM3U\n" + rockUri + "\n" + cyrillicUri + "\n" + localhostUri +
        "\nhttp://radio.example/song.mp3\nfile://otherhost/music/song.mp3\n")
           .toUtf8(),
       {rock, cyrillic_, song_}},
      {"uri.pls", ("[playlist]\nFile1=" + rockUri + "\n").toUtf8(), {rock}},
      {"entities.wpl",
       "<?wpl version=\"1.0\"?>\n<media src=\"Rock &amp; Roll &lt;1&gt;.mp3\"/>\n"
       "<media src=\"Rock &#38; Roll &#x3C;1&#62;.mp3\"/>\n<media src=\"&#x0;song.mp3\"/>\n",
       {rock, rock}},
      {"entities.asx", "<asx>\n<ref href=\"Rock &amp; Roll &lt;1&gt;.mp3\"/>\n", {rock}},
  };
  // The WPL case expects the same file twice, once from named characters and once from decimal and
  // hexadecimal numbers. Its third line, with character number zero, gives no entry.
  for (const auto& c : cases) {
    QStringList paths;
    for (const Found& f : ReadList(List(QString::fromUtf8(c.name), c.content)))
      paths.append(f.path);
    EXPECT_EQ(paths, c.expected) << c.name;
  }
  // Whatever cannot be decoded stays as written: an unknown name, a name without its semicolon, a
  // number with bad digits. 128512 is 0x1F600, beyond 16 bits, so it must become a surrogate pair.
  EXPECT_EQ(DecodeXmlCharacters(u"a &unknown; &amp b &#xZZ; &#128512;"),
            QStringLiteral("a &unknown; &amp b &#xZZ; ") + QString::fromUcs4(U"\U0001F600", 1));
}

TEST_F(PlaylistReading, AListInAnyEncodingLoadsTheSameCyrillicEntry) {
  const QString line = QStringLiteral("Песня «один» \"quoted\".mp3\r\n");
  QByteArray cp1251;
  for (QChar ch : line) {
    const char16_t u = ch.unicode();
    // Windows-1251 keeps А to я in one run from C0 to FF, in Unicode order: П, U+041F, gives C0 +
    // 0F = CF. The guillemets keep their low byte, and the rest of this line is ASCII.
    cp1251.append(static_cast<char>(u >= 0x0410 && u <= 0x044F ? 0xC0 + (u - 0x0410)
                                    : u == 0x00AB                ? 0xAB
                                    : u == 0x00BB                ? 0xBB
                                                                 : u));
  }
  // Big-endian order after its mark FE FF: П is written as 04 1F.
  QByteArray utf16be("\xFE\xFF");
  for (QChar ch : line) {
    utf16be.append(static_cast<char>(ch.unicode() >> 8));
    utf16be.append(static_cast<char>(ch.unicode() & 0xFF));
  }
  const std::pair<const char*, QByteArray> lists[] = {
      {"utf8.lst", line.toUtf8()},
      {"utf8 mark.lst", "\xEF\xBB\xBF" + line.toUtf8()},
      {"utf16le mark.lst", Utf16LE(line, true)},
      {"utf16le.lst", Utf16LE(line, false)},
      {"utf16be mark.lst", utf16be},
      {"cp1251.lst", cp1251},
  };
  // The extension is the same throughout, so it gives no hint of the encoding. The UTF-16 list
  // without a mark and the Windows-1251 list have to be recognised from their bytes alone.
  for (const auto& [name, bytes] : lists) {
    const std::vector<Found> found = ReadList(List(QString::fromUtf8(name), bytes));
    ASSERT_EQ(found.size(), 1u) << name;
    EXPECT_EQ(found[0].path, cyrillic_) << name;
  }
}

TEST_F(PlaylistReading, BadListsYieldNothingAndNeverReachOutsideTheirLines) {
  const QByteArray megabyteLine(1 << 20, 'a');
  // The junk is given its length because it holds zero bytes, at which a plain C string would end.
  // The last list names a file that exists, so it is the missing closing quote that must keep it
  // out.
  const std::pair<const char*, QByteArray> lists[] = {
      {"empty.m3u", QByteArray()},
      {"junk.m3u", QByteArray("\x00\x9F\x01\x02\xFF\x00\x10\x11", 8)},
      {"long.m3u", megabyteLine + "\n" + megabyteLine},
      {"only info.m3u", "#EXTINF:1,x\n#EXTINF:"},
      {"dangling.pls", "File1=\nFile2\nTitle"},
      {"open quote.wpl", "<media src=\"song.mp3\n"},
  };
  for (const auto& [name, bytes] : lists)
    EXPECT_TRUE(ReadList(List(QString::fromUtf8(name), bytes)).empty()) << name;
}

TEST(FileLookup, FindsWhatALookUpOfTheWholePathFinds) {
  TestTree tree;
  // The three files differ in size, 2, 3 and 1 bytes, so facts taken from the wrong file show up
  // in the comparison.
  const QString a = tree.File(QStringLiteral("one/a.mp3"), "aa");
  const QString b = tree.File(QStringLiteral("one/b.mp3"), "bbb");
  const QString c = tree.File(QStringLiteral("two/c.mp3"), "c");
  tree.Folder(QStringLiteral("one/folder.mp3"));
  // The order matters: paths return to a folder after leaving it, repeat a file, and place a
  // missing name and a folder named like a song between files that exist. The end covers a path
  // with "..", the root, an empty path and a relative one.
  const QStringList sequence{a, b, a, tree.Path(QStringLiteral("one/gone.mp3")),
                             tree.Path(QStringLiteral("one/folder.mp3")), c, a, b,
                             tree.Path(QStringLiteral("one/../two/c.mp3")), QStringLiteral("/"),
                             QStringLiteral("/etc"), QString(), QStringLiteral("relative.mp3")};
  // One object serves the whole sequence, so anything it keeps from earlier paths is put to the
  // test by the later ones.
  FileLookup lookup;
  for (const QString& path : sequence) {
    // Fresh facts for each path: after a miss both sides must hold the same values too, not those
    // of the file before.
    FileFacts whole, beside;
    const bool expected = FindFileEntry(path, whole);
    EXPECT_EQ(lookup.Find(path, beside), expected) << path.toStdString();
    EXPECT_EQ(beside.size, whole.size) << path.toStdString();
    EXPECT_EQ(beside.time, whole.time) << path.toStdString();
  }
}

TEST(ExtractQuoted, TakesTheFirstQuotedValueOfALineWithTagAndAttribute) {
  struct Case {
    const char* line;
    const char* tag;
    const char* attribute;
    char16_t open, close;
    const char* value;
  };
  // The tag is matched in either case and after leading spaces, but with its own trailing space,
  // so "<mediasrc" fails. The attribute only has to occur in the line: with tid first, the value
  // is "{1234}". An unclosed quote and the short "a.m" give nothing.
  const Case cases[] = {
      {R"(<media src="a.mp3"/>)", "<media ", "src", u'"', u'"', "a.mp3"},
      {R"(  <MEDIA SRC="C:\A.MP3" tid="x"/>)", "<media ", "src", u'"', u'"', "C:\\A.MP3"},
      {R"(<media tid="{1234}" src="a.mp3"/>)", "<media ", "src", u'"', u'"', "{1234}"},
      {R"(<media src="a.m"/>)", "<media ", "src", u'"', u'"', ""},
      {R"(<mediasrc="a.mp3"/>)", "<media ", "src", u'"', u'"', ""},
      {R"(<ref href="x.wma">)", "<ref ", "href", u'"', u'"', "x.wma"},
      {R"(<ref href="x.wma)", "<ref ", "href", u'"', u'"', ""},
      {"|a b.mp3|", "", "", u'|', u'|', "a b.mp3"},
      {"nothing here", "", "", u'|', u'|', ""},
  };
  // No match and an empty value look the same here, since Qt compares a null string equal to an
  // empty one.
  for (const Case& c : cases)
    EXPECT_EQ(ExtractQuoted(QString::fromUtf8(c.line), QString::fromUtf8(c.tag),
                            QString::fromUtf8(c.attribute), c.open, c.close)
                  .toString(),
              QString::fromUtf8(c.value))
        << c.line;
}

}  // namespace
