// Paths, extensions and environment references.
#include "shell/PathHelpers.h"

#include "settings_private_home.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(TrailingSlash, IsRemovedOrAddedButTheRootKeepsIts) {
  struct Case {
    const char* path;
    const char* stripped;
    const char* added;
  };
  // One slash at most is taken off, so "/a//" becomes "/a/", and none is added where one already
  // stands. The empty path stays empty: adding a slash would turn it into the root.
  const Case cases[] = {
      {"/", "/", "/"},           {"/home/", "/home", "/home/"}, {"/home", "/home", "/home/"},
      {"", "", ""},              {"a/", "a", "a/"},             {"/a//", "/a/", "/a//"},
      {"/Музыка/", "/Музыка", "/Музыка/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripTrailingBackslash(QString::fromUtf8(c.path)), QString::fromUtf8(c.stripped)) << c.path;
    EXPECT_EQ(AddTrailingBackslash(QString::fromUtf8(c.path)), QString::fromUtf8(c.added)) << c.path;
  }
}

TEST(Extensions, AreLowerCaseWithTheirDotAndKeyedWithASemicolon) {
  struct Case {
    const char* name;
    const char* lower;
    const char* key;
  };
  // The last dot of the file name counts, so the dot in "/dir.d/file" is ignored and ".hidden" is
  // an extension as a whole. "name." has the extension "." but an empty key. Lowering covers
  // Cyrillic letters too.
  const Case cases[] = {
      {"Песня.MP3", ".mp3", ".mp3;"},
      {"/music/Альбом.ФЛАК", ".флак", ".флак;"},
      {"archive.tar.GZ", ".gz", ".gz;"},
      {"/dir.d/file", "", ""},
      {"name.", ".", ""},
      {"noext", "", ""},
      {".hidden", ".hidden", ".hidden;"},
      {"a.b", ".b", ".b;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowerExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.lower)) << c.name;
    EXPECT_EQ(ExtensionKey(QString::fromUtf8(c.name)), QString::fromUtf8(c.key)) << c.name;
  }
  EXPECT_TRUE(QStringLiteral(".mid;.rmi;.midi;").contains(ExtensionKey(QStringLiteral("x.RMI"))));
  // The semicolon closes the key: ".mi" would be found inside ".mid", but ".mi;" is not in the
  // list.
  EXPECT_FALSE(QStringLiteral(".mid;.rmi;.midi;").contains(ExtensionKey(QStringLiteral("x.mi"))));
}

TEST(ExpandEnvironment, ReplacesSetVariablesAndLeavesEverythingElseAlone) {
  // The value itself contains $HOME, which must come out unchanged: inserted text is not expanded
  // a second time.
  ScopedEnvironment folder("PLITKON_TEST_FOLDER", "/opt/Плиткон и $HOME");
  // Set but empty counts as set and expands to nothing, so "a${PLITKON_TEST_EMPTY}b" becomes "ab".
  // The unset name below keeps its reference as written.
  ScopedEnvironment empty("PLITKON_TEST_EMPTY", "");
  qunsetenv("PLITKON_TEST_UNSET");
  struct Case {
    const char* text;
    const char* expanded;
  };
  // Braces end the name, so an x can follow directly. An unclosed or empty brace, "$(", "$5" and a
  // lone "$" are no references and stay as they are, as do quotes and backquotes.
  const Case cases[] = {
      {"$PLITKON_TEST_FOLDER/bin", "/opt/Плиткон и $HOME/bin"},
      {"${PLITKON_TEST_FOLDER}x", "/opt/Плиткон и $HOMEx"},
      {"a${PLITKON_TEST_EMPTY}b", "ab"},
      {"$PLITKON_TEST_UNSET/x", "$PLITKON_TEST_UNSET/x"},
      {"${PLITKON_TEST_UNSET}", "${PLITKON_TEST_UNSET}"},
      {"${PLITKON_TEST_FOLDER", "${PLITKON_TEST_FOLDER"},
      {"${}", "${}"},
      {"$(rm -rf ~); `id` $", "$(rm -rf ~); `id` $"},
      {"cost $5", "cost $5"},
      {"/path/with 'quotes' and \"more\"", "/path/with 'quotes' and \"more\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandEnvironment(QString::fromUtf8(c.text)), QString::fromUtf8(c.expanded)) << c.text;
}

TEST(PathExists, SeesFilesFoldersAndDanglingLinks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.path() + QStringLiteral("/Файл с 'кавычками' \"и\" пробелами.mp3");
  QFile created(file);
  ASSERT_TRUE(created.open(QIODevice::WriteOnly));
  created.close();
  const QString dangling = dir.path() + QStringLiteral("/link");
  // The link's target does not exist. A check that follows links would answer false, while
  // PathExists must see the link itself.
  ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/gone"), dangling));

  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(dir.path()));
  EXPECT_TRUE(PathExists(dangling));
  EXPECT_FALSE(PathExists(dir.path() + QStringLiteral("/missing")));
  EXPECT_FALSE(PathExists(QString()));
}

}  // namespace
