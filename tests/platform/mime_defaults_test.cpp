// The user's default applications: one MIME type changed, everything else in the file kept.
#include "platform/MimeDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises reading and writing one default application in a mimeapps.list file inside a temporary
// folder. The tests lay down known text, change entries through the tested functions and then look
// at the raw bytes, so that damage to other groups, comments or links shows up as well. This text
// holds audio/mpeg in two groups, which lets a test tell a change to the default from one to the
// added associations.
const QByteArray kOthers =
    "# managed by hand\n"
    "[Default Applications]\n"
    "text/html=firefox-esr.desktop\n"
    "audio/mpeg=vlc.desktop;audacious.desktop;\n"
    "\n"
    "[Added Associations]\n"
    "audio/mpeg=vlc.desktop;\n"
    "image/png=gimp.desktop;\n"
    "\n"
    "[Removed Associations]\n"
    "audio/flac=rhythmbox.desktop;\n";

// A file that cannot be opened gives the same empty result as an empty one.
QByteArray readAll(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it. A failure ends only this helper, and the calling test
// runs on.
void writeAll(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  out.write(bytes);
}

TEST(MimeDefaults, SettingAndRemovingOneDefaultKeepsEveryOtherEntry) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("mimeapps.list"));
  writeAll(file, kOthers);
  QString previous;
  // The whole list of handlers comes back, not just the first, so that it can be put back
  // unchanged later.
  ASSERT_TRUE(ReadDefaultHandler(file, QStringLiteral("audio/mpeg"), previous));
  EXPECT_EQ(previous, QStringLiteral("vlc.desktop;audacious.desktop;"));
  EXPECT_EQ(FirstHandler(previous), QStringLiteral("vlc.desktop"));

  ASSERT_TRUE(WriteDefaultHandler(file, QStringLiteral("audio/mpeg"), QStringLiteral("plitkon.desktop;")));
  ASSERT_TRUE(WriteDefaultHandler(file, QStringLiteral("audio/x-wav"), QStringLiteral("plitkon.desktop;")));
  QString now;
  ASSERT_TRUE(ReadDefaultHandler(file, QStringLiteral("audio/mpeg"), now));
  EXPECT_EQ(now, QStringLiteral("plitkon.desktop;"));

  ASSERT_TRUE(WriteDefaultHandler(file, QStringLiteral("audio/mpeg"), previous));
  // An empty value removes the key. This type was not in the file at the start, so removal is what
  // restores it.
  ASSERT_TRUE(WriteDefaultHandler(file, QStringLiteral("audio/x-wav"), QString()));
  const QByteArray after = readAll(file);
  for (const char* line : {"# managed by hand", "text/html=firefox-esr.desktop",
                           "audio/mpeg=vlc.desktop;audacious.desktop;", "image/png=gimp.desktop;",
                           "[Removed Associations]", "audio/flac=rhythmbox.desktop;"})
    EXPECT_TRUE(after.contains(line)) << line;
  EXPECT_FALSE(after.contains("audio/x-wav")) << "a removed default leaves no key";
  EXPECT_EQ(after.count("audio/mpeg="), 2) << "the default and the added association";
}

TEST(MimeDefaults, AFileThatCannotBeParsedIsNotWrittenOver) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("mimeapps.list"));
  const QByteArray broken = "this is not a key file\n[Default Applications\n";
  writeAll(file, broken);
  QString value;
  EXPECT_FALSE(ReadDefaultHandler(file, QStringLiteral("audio/mpeg"), value));
  EXPECT_FALSE(WriteDefaultHandler(file, QStringLiteral("audio/mpeg"), QStringLiteral("plitkon.desktop;")));
  // A refused write must leave the bytes exactly as they were.
  EXPECT_EQ(readAll(file), broken);
}

TEST(MimeDefaults, AMissingFileIsCreatedAndALinkedOneStaysALink) {
  QTemporaryDir dir;
  // The folder "new" does not exist yet, so the write has to create it along with the file.
  const QString missing = dir.filePath(QStringLiteral("new/mimeapps.list"));
  ASSERT_TRUE(WriteDefaultHandler(missing, QStringLiteral("audio/flac"), QStringLiteral("plitkon.desktop;")));
  EXPECT_TRUE(readAll(missing).contains("audio/flac=plitkon.desktop;"));

  const QString target = dir.filePath(QStringLiteral("dotfiles/mimeapps.list"));
  QDir().mkpath(dir.filePath(QStringLiteral("dotfiles")));
  writeAll(target, kOthers);
  const QString link = dir.filePath(QStringLiteral("mimeapps.list"));
  ASSERT_TRUE(QFile::link(target, link));
  ASSERT_TRUE(WriteDefaultHandler(link, QStringLiteral("audio/flac"), QStringLiteral("plitkon.desktop;")));
  // Replacing the file at the link's own path would turn the link into a plain file and leave the
  // target with its old contents.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(readAll(target).contains("audio/flac=plitkon.desktop;"));
}

TEST(MimeDefaults, TypeNamesBecomeMimeTypesAndUnknownOnesNone) {
  EXPECT_EQ(MimeTypeForTypeName(QStringLiteral("mp3")), QStringLiteral("audio/mpeg"));
  EXPECT_EQ(MimeTypeForTypeName(QStringLiteral("m3u")), MimeTypeForTypeName(QStringLiteral("m3u8")));
  // The comparison above would also hold if both names gave nothing, so this rules that out.
  EXPECT_FALSE(MimeTypeForTypeName(QStringLiteral("m3u")).isEmpty());
  // Taking the type of every unknown file would make the program the handler of all of them.
  EXPECT_TRUE(MimeTypeForTypeName(QStringLiteral("no-such-type-xyz")).isEmpty());
  EXPECT_TRUE(MimeTypeForTypeName(QString()).isEmpty());
}

}  // namespace
