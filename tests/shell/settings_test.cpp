// The settings store: text values in the user's configuration folder, defaults for anything
// missing, damaged or of another type, and a read-only run when the store cannot be written.
#include "settings_private_home.h"

#include "shell/Settings.h"
#include "shell/SystemInfo.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

#include <sys/stat.h>

#include <climits>

namespace {

using Settings = PrivateSettingsHome;

// Closing the store in the middle makes the later reads come from the file and not from values
// still held in memory.
TEST_F(Settings, KeepsEveryKindOfValueAsTextThatReadsBackAfterReopening) {
  // Quotes, commas, semicolons and backslashes have a meaning of their own in the INI format of
  // QSettings, so they must be escaped on writing and restored on reading.
  const QString awkward = QStringLiteral("Мой \"файл\", ; $(x) @start \\ end");
  WriteBool(QStringLiteral("Flag"), true);
  WriteInteger(QStringLiteral("Number"), -42);
  WriteString(QStringLiteral("Text"), awkward);
  WriteString(QStringLiteral("Start Menu Folder"), QStringLiteral("Игры"));
  CloseSettingsStore();

  const QByteArray file = readStoreFile();
  // A boolean is stored as the number 1, not as the word "true", which lets the integer rule read
  // it back.
  EXPECT_TRUE(file.contains("Flag=1\n")) << file.constData();
  EXPECT_TRUE(file.contains("Number=-42\n")) << file.constData();

  EXPECT_TRUE(ReadBool(QStringLiteral("Flag"), false));
  EXPECT_EQ(ReadInteger(QStringLiteral("Number"), 0), -42);
  EXPECT_EQ(ReadString(QStringLiteral("Text"), {}), awkward);
  // Written under the literal name and read through the constant, which pins the constant to that
  // spelling, spaces included.
  EXPECT_EQ(ReadString(kStartMenuFolderKey, {}), QStringLiteral("Игры"));
  EXPECT_EQ(ReadString(QStringLiteral("Missing"), QStringLiteral("default")), QStringLiteral("default"));
}

TEST_F(Settings, ReadsNumbersAndBooleansByTheIntegerRule) {
  struct Case {
    const char* stored;
    int integer;  // ReadInteger with default 100
    bool flag;    // ReadBool with default true
  };
  // Text that is not wholly an int gives the default: "12x" is not cut to 12, and "2147483648" is
  // one above INT_MAX, so both read as 100. A flag is true for a nonzero number, so "2" and "-7"
  // are true and "0" is false; unreadable text falls back to the default, here true.
  const Case cases[] = {
      {"abc", 100, true}, {"", 100, true},        {"0", 0, false},
      {"2", 2, true},     {"-7", -7, true},       {"2147483648", 100, true},
      {"12x", 100, true}, {"-2147483648", INT_MIN, true},
  };
  for (const Case& c : cases) {
    WriteString(QStringLiteral("Value"), QString::fromLatin1(c.stored));
    EXPECT_EQ(ReadInteger(QStringLiteral("Value"), 100), c.integer) << c.stored;
    EXPECT_EQ(ReadBool(QStringLiteral("Value"), true), c.flag) << c.stored;
  }
}

TEST_F(Settings, ClampsIntegersIntoTheAskedRange) {
  struct Case {
    const char* stored;
    int expected;
  };
  // Numbers outside 10 to 20 move to the nearer end, 25 to 20 and -3 to 10, and both ends are
  // allowed values. "junk" gives the default 12, not an end of the range.
  const Case cases[] = {{"25", 20}, {"-3", 10}, {"15", 15}, {"10", 10}, {"20", 20}, {"junk", 12}};
  for (const Case& c : cases) {
    WriteString(QStringLiteral("Range"), QString::fromLatin1(c.stored));
    EXPECT_EQ(ReadIntegerInRange(QStringLiteral("Range"), 12, 10, 20), c.expected) << c.stored;
  }
}

// Values of another type than plain text were not written by the program; they read as the
// default, like a DWORD in the registry.
TEST_F(Settings, ValuesOfAnotherTypeReadAsTheDefault) {
  // SetUp has left the store closed, so the file is in place before the first read opens it.
  // QSettings takes the unquoted comma in List as a separator and yields a list, not a text.
  writeStoreFile("[General]\n"
                 "StartStandard=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n"
                 "Blob=@ByteArray(abc)\n"
                 "List=a, b\n"
                 "Good=1\n");
  EXPECT_FALSE(ReadBool(QStringLiteral("StartStandard"), false));
  EXPECT_EQ(ReadString(QStringLiteral("Blob"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_EQ(ReadString(QStringLiteral("List"), QStringLiteral("d")), QStringLiteral("d"));
  // A plain value beside the odd ones still reads, so they are refused one by one and the file is
  // not rejected as a whole.
  EXPECT_TRUE(ReadBool(QStringLiteral("Good"), false));
}

TEST_F(Settings, AnEmptyListRemovesTheSubkeyAndALongOneIsCutToTheMaximum) {
  QStringList thirty;
  for (int i = 0; i < 30; ++i)
    thirty << QStringLiteral("/музыка/папка %1").arg(i);
  WriteStringList(kMusicHistoryKey, thirty, 24);
  CloseSettingsStore();

  // Looks at the stored names directly: of the 30 entries 24 are kept, under the names 0 to 23.
  SettingsStore().beginGroup(kMusicHistoryKey);
  QStringList names = SettingsStore().childKeys();
  SettingsStore().endGroup();
  names.sort();
  QStringList expectedNames;
  for (int i = 0; i < 24; ++i)
    expectedNames << QString::number(i);
  // Both lists are sorted as text, where "10" stands before "2", so the comparison does not depend
  // on the order of childKeys.
  expectedNames.sort();
  EXPECT_EQ(names, expectedNames);

  WriteStringList(kMusicHistoryKey, {}, 24);
  CloseSettingsStore();
  EXPECT_FALSE(readStoreFile().contains("[Music]"));
  // Starts with a stale entry to show that a read finding nothing empties the list as well as
  // returning false.
  QStringList read{QStringLiteral("stale")};
  EXPECT_FALSE(ReadStringList(kMusicHistoryKey, read, 24));
  EXPECT_TRUE(read.isEmpty());
}

// Value names sort as text in the file ("10" before "2"); the history must come back in the
// order it was written.
TEST_F(Settings, HistoryOfMoreThanTenEntriesKeepsItsOrderThroughAWriteAndARead) {
  QStringList history;
  // The numbers in the paths run down from 14 to 0, so neither sorting the paths nor sorting the
  // value names as text could give the written order by accident.
  for (int i = 0; i < 15; ++i)
    history << QStringLiteral("/home/user/Песни %1").arg(14 - i);
  WriteStringList(kMusicHistoryKey, history, 24);
  CloseSettingsStore();

  QStringList read;
  EXPECT_TRUE(ReadStringList(kMusicHistoryKey, read, 24));
  EXPECT_EQ(read, history);
  EXPECT_TRUE(ReadStringList(kMusicHistoryKey, read, 4));
  EXPECT_EQ(read, history.mid(0, 4));
  // A maximum of 0 means no limit: the 15 entries come back, where 4 gave the first four.
  EXPECT_TRUE(ReadStringList(kMusicHistoryKey, read, 0));
  EXPECT_EQ(read, history);
}

TEST_F(Settings, AListIsNotWrittenInAReadOnlyRun) {
  WriteStringList(kMusicHistoryKey, {QStringLiteral("a")}, 24);
  // From here on writes are dropped, so the list keeps "a", while reading goes on working.
  SetSettingsWritable(false);
  WriteStringList(kMusicHistoryKey, {QStringLiteral("b")}, 24);
  QStringList read;
  ReadStringList(kMusicHistoryKey, read, 24);
  EXPECT_EQ(read, QStringList{QStringLiteral("a")});
}

TEST_F(Settings, ErasingTheSectionRemovesValuesAndSubkeys) {
  WriteString(QStringLiteral("Left"), QStringLiteral("10"));
  WriteStringList(kMusicHistoryKey, {QStringLiteral("a")}, 24);
  EraseSettingsSection();
  CloseSettingsStore();
  EXPECT_EQ(ReadInteger(QStringLiteral("Left"), -1), -1);
  QStringList read;
  EXPECT_FALSE(ReadStringList(kMusicHistoryKey, read, 24));
}

TEST_F(Settings, ADamagedFileGivesDefaultsAndIsReplacedByTheNextWrite) {
  QByteArray noise(4096, '\0');
  // The fixed seed makes the noise the same on each run, so a failure can be repeated.
  QRandomGenerator generator(7);
  for (char& byte : noise)
    byte = static_cast<char>(generator.bounded(256));
  // Rules out the key's name turning up in the noise by chance. The replacement has the same seven
  // letters' length, so the size stays 4096.
  noise.replace("ReStart", "xxxxxxx");
  // The second sample has a readable SpeedSound=500 ahead of the broken section line. The test
  // still expects 100, so a damaged file is dropped as a whole and not used up to the damage.
  const QList<QByteArray> damaged = {
      noise,
      QByteArray("[General]\nSpeedSound=500\n[broken\nReStart=0\n"),
  };
  for (const QByteArray& bytes : damaged) {
    CloseSettingsStore();
    writeStoreFile(bytes);
    // False reports the damage, yet the store is usable afterwards: the reads give defaults and
    // the write below succeeds.
    EXPECT_FALSE(OpenSettingsStore());
    EXPECT_EQ(ReadInteger(QStringLiteral("SpeedSound"), 100), 100);
    EXPECT_TRUE(ReadBool(QStringLiteral("ReStart"), true));
    WriteInteger(QStringLiteral("SpeedSound"), 120);
    EXPECT_TRUE(SyncSettingsStore());
    CloseSettingsStore();
    EXPECT_TRUE(OpenSettingsStore());
    EXPECT_EQ(ReadInteger(QStringLiteral("SpeedSound"), 100), 120);
    QFile aside(storeFile() + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The damaged bytes are kept beside the new file. On the second pass the copy must hold the
    // second sample, so an older copy is replaced.
    EXPECT_EQ(aside.readAll(), bytes);
  }
}

// The file is replaced by a complete new one, never rewritten in place, so a failing write
// cannot leave half a file behind.
TEST_F(Settings, WritesReplaceTheFileAsAWhole) {
  WriteString(QStringLiteral("A"), QStringLiteral("1"));
  ASSERT_TRUE(SyncSettingsStore());
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(storeFile()).constData(), &before), 0);
  WriteString(QStringLiteral("A"), QStringLiteral("2"));
  ASSERT_TRUE(SyncSettingsStore());
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(storeFile()).constData(), &after), 0);
  // Rewriting in place would keep the inode number. A different one shows that another file has
  // taken the name.
  EXPECT_NE(before.st_ino, after.st_ino);
}

TEST_F(Settings, AFirstRunToleratesTwoCopiesAndLeavesReStartOff) {
  // No ReStart is stored yet, so two copies are allowed and ReStart=0 is written. The second call
  // finds that 0 and allows one; after ReStart is set to true, the third allows two again.
  GatherSystemInformation();
  EXPECT_TRUE(SettingsWritable());
  EXPECT_EQ(Startup().AllowedCopies, 2);
  EXPECT_TRUE(readStoreFile().contains("ReStart=0"));

  GatherSystemInformation();
  EXPECT_EQ(Startup().AllowedCopies, 1);
  WriteBool(QStringLiteral("ReStart"), true);
  CloseSettingsStore();
  GatherSystemInformation();
  EXPECT_EQ(Startup().AllowedCopies, 2);
}

TEST_F(Settings, TheSpeedIsReadInPerMilleWithinItsLimits) {
  struct Case {
    const char* stored;
    int perMille;
  };
  // The file holds percent and the result is ten times that: 150 gives 1500, and unreadable text
  // gives 1000. Results stay within 10 and 2000, so 0 becomes 10 and 500 becomes 2000. The largest
  // int must end at 2000 too, though ten times its value does not fit an int.
  const Case cases[] = {{"abc", 1000}, {"0", 10}, {"500", 2000}, {"2147483647", 2000}, {"-9", 10}, {"150", 1500}};
  for (const Case& c : cases) {
    writeStoreFile(QByteArray("[General]\nSpeedSound=") + c.stored + "\n");
    GatherSystemInformation();
    EXPECT_EQ(Startup().RequestedSpeed, c.perMille) << c.stored;
    // writeStoreFile needs a closed store, so it is closed before the next case.
    CloseSettingsStore();
  }
}

TEST_F(Settings, AStoreThatCannotBeWrittenMakesAQuietReadOnlyRun) {
  // Root may write anywhere; a folder below a regular file cannot exist for anyone.
  QFile blocker(home_.path() + QStringLiteral("/plain-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Overrides the fixture's folder until the end of this test; leaving the scope puts the
  // fixture's value back before TearDown runs.
  ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/config")));
  // The next open has to look up the changed folder afresh.
  CloseSettingsStore();

  GatherSystemInformation();
  EXPECT_FALSE(SettingsWritable());
  // A normal first run allows two copies; without a writable store the count stays at one.
  EXPECT_EQ(Startup().AllowedCopies, 1);
  EXPECT_EQ(Startup().RequestedSpeed, 1000);
  EXPECT_EQ(ReadString(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
  CloseSettingsStore();
}

TEST_F(Settings, AFolderInPlaceOfTheFileMakesAReadOnlyRun) {
  // Creates a folder under the very name the store's file should have, so the file can be neither
  // read nor created.
  QDir().mkpath(storeFile());
  GatherSystemInformation();
  EXPECT_FALSE(SettingsWritable());
  EXPECT_TRUE(ReadBool(QStringLiteral("Missing"), true));
}

}  // namespace
