// Desktop entries that start the program: the quoting of Exec= for any path, read back the way
// a desktop reads it, and files written whole with the keys of others kept.
#include "platform/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Quoting and percent doubling are checked as separate rules. A space, dollar sign, double quote,
// backtick, backslash or semicolon puts the whole argument in double quotes, and inside them the
// middle four also get a backslash. A percent sign is doubled but needs no quotes by itself, so
// /opt/100%/plitkon becomes /opt/100%%/plitkon, while the space in "50% off" brings in both rules.
TEST(DesktopEntries, ExecQuotesWhatTheFormatReserves) {
  const struct {
    QString argument;
    QString quoted;
  } cases[] = {
      {QStringLiteral("/usr/games/plitkon"), QStringLiteral("/usr/games/plitkon")},
      {QStringLiteral("/opt/my games/plitkon"), QStringLiteral("\"/opt/my games/plitkon\"")},
      {QStringLiteral("/opt/$HOME/plitkon"), QStringLiteral("\"/opt/\\$HOME/plitkon\"")},
      {QStringLiteral("/opt/a\"b`c\\d"), QStringLiteral("\"/opt/a\\\"b\\`c\\\\d\"")},
      {QStringLiteral("/opt/100%/plitkon"), QStringLiteral("/opt/100%%/plitkon")},
      {QStringLiteral("/opt/50% off/%F"), QStringLiteral("\"/opt/50%% off/%%F\"")},
      {QStringLiteral("/opt/a;b"), QStringLiteral("\"/opt/a;b\"")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted) << c.argument.toStdString();
}

// Writing and reading are tested as a pair: whatever escaping WriteDesktopEntry applies,
// ReadDesktopEntryProgram must undo exactly. One file serves all the paths, so each write after
// the first also has to replace the previous program and folder.
TEST(DesktopEntries, AnyProgramPathReadsBackUnchanged) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Plitkon.desktop"));
  for (const QString& program : {QStringLiteral("/usr/games/plitkon"), QStringLiteral("/opt/Мои игры/plitkon"),
                                QStringLiteral("/opt/$(rm -rf ~)/`id`/plitkon"), QStringLiteral("/opt/a\\b\"c'd/p"),
                                QStringLiteral("/opt/100%F/plitkon"), QStringLiteral("/opt/new\nline/plitkon")}) {
    DesktopEntry entry;
    entry.name = QStringLiteral("Plitkon");
    entry.program = program;
    // The field code is kept apart from the program, so the reader must drop this %F yet keep the
    // one that belongs to the folder name in /opt/100%F/plitkon.
    entry.fieldCodes = QStringLiteral("%F");
    // The folder takes the same odd characters as the program: for the last path it is "/opt/new",
    // a line break, then "line".
    entry.workingFolder = QFileInfo(program).absolutePath();
    ASSERT_TRUE(WriteDesktopEntry(file, entry));
    QString readProgram;
    QString readFolder;
    ASSERT_TRUE(ReadDesktopEntryProgram(file, readProgram, readFolder)) << program.toStdString();
    EXPECT_EQ(readProgram, program);
    EXPECT_EQ(readFolder, entry.workingFolder);
  }
}

TEST(DesktopEntries, AnEntryIsExecutableWrittenWholeAndKeepsForeignKeys) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("apps/plitkon.desktop"));
  QDir().mkpath(dir.filePath(QStringLiteral("apps")));
  {
    // The inner scope closes the file, which flushes QFile's buffer, before WriteDesktopEntry
    // looks for keys to keep.
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("# a note\n[Desktop Entry]\nType=Application\nName=Old\nX-Other-Key=kept\n"
                   "[Desktop Action x]\nName=X\n");
  }
  DesktopEntry entry;
  entry.name = QStringLiteral("Plitkon");
  entry.comment = QStringLiteral("Сыграйте в игру «Plitkon»!");
  entry.program = QStringLiteral("/usr/games/plitkon");
  entry.fieldCodes = QStringLiteral("%F");
  entry.mimeTypes = {QStringLiteral("audio/mpeg"), QStringLiteral("audio/flac")};
  ASSERT_TRUE(WriteDesktopEntry(file, entry));

  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(written.readAll());
  EXPECT_TRUE(text.contains(QStringLiteral("Name=Plitkon\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Comment=Сыграйте в игру «Plitkon»!\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=/usr/games/plitkon %F\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("MimeType=audio/mpeg;audio/flac;\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("X-Other-Key=kept\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("[Desktop Action x]")));
  EXPECT_TRUE(text.contains(QStringLiteral("# a note")));
  // The file was created above as plain data, so the execute permission has to come from
  // WriteDesktopEntry.
  EXPECT_TRUE(QFileInfo(file).isExecutable());
  // The semicolon after the last type must not read back as an empty third one.
  EXPECT_EQ(DesktopEntryMimeTypes(file), entry.mimeTypes);
  // Hidden files are listed too, so a leftover with a leading dot would also be noticed.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("apps"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("plitkon.desktop")})
      << "no temporary file is left beside it";
}

}  // namespace
