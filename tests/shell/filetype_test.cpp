// File associations against real files under a private XDG tree: the user's mimeapps.list,
// the program's desktop entry, and the handler of another program given back.
#include "platform/DesktopEntries.h"
#include "platform/MimeDefaults.h"
#include "platform/ProcessTable.h"
#include "settings_private_home.h"
#include "shell/FileTypeUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Checks that associating a file type rewrites the user's default handlers and the program's
// desktop entry, and that taking the association back undoes both. The tests turn a type name such
// as mp3 into its MIME type, call SetAssociation or go through the dialog, then read the resulting
// files again. The fixture points the XDG variables into the private home first, because the tests
// write real files. State passes between calls through those files and the settings store, which
// also holds the handler to give back. The later tests cover the repair at start and the dialog.
class FileTypes : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    // The base set-up comes first; the data folder is then placed below the same private home.
    data_.emplace("XDG_DATA_HOME", QFile::encodeName(home_.path() + QStringLiteral("/data")));
    // The desktop's name decides which desktop-specific list is looked up: TEST leads to
    // test-mimeapps.list, which one of the tests below writes.
    desktop_.emplace("XDG_CURRENT_DESKTOP", QByteArray("TEST"));
    // QFile does not create missing folders, so without this WriteList could not open a list in
    // the config folder.
    QDir().mkpath(home_.path() + QStringLiteral("/config"));
    program_ = OwnProgramFile();
  }
  void TearDown() override {
    // Released in the reverse order of their setting, and before the base class takes its own part
    // down.
    desktop_.reset();
    data_.reset();
    PrivateSettingsHome::TearDown();
  }
  static QString Default(const QString& type) {
    // The result of ReadDefaultHandler is not looked at: a type without an entry shows up as an
    // empty string, which the tests compare against.
    QString value;
    ReadDefaultHandler(UserMimeAppsFile(), MimeTypeForTypeName(type), value);
    return value;
  }
  static void WriteList(const QString& file, const QByteArray& text) {
    QFile out(file);
    // A failed ASSERT leaves just this helper, not the calling test; the macro also requires the
    // function to return void.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
  }

  // Optional, so that the variables are set in SetUp and released in TearDown instead of living
  // exactly as long as the fixture object.
  std::optional<ScopedEnvironment> data_;
  std::optional<ScopedEnvironment> desktop_;
  QString program_;
};

TEST_F(FileTypes, TheFifteenTypesComeFromTheMasks) {
  EXPECT_EQ(FileTypeNames(FileTypeMasks()),
            (QStringList{"m3u", "m3u8", "pls", "wpl", "asx", "ac3", "ape", "flac", "m4a", "mid", "midi", "mp3", "rmi",
                         "wav", "wma"}));
  // Empty parts between semicolons are skipped, a leading star, dot or both is cut off, and the
  // name is put in lower case: "*.MP3" gives mp3, ".ogg" gives ogg, "*flac" gives flac.
  EXPECT_EQ(FileTypeNames(QStringLiteral(";*.MP3;;.ogg;*flac;")), (QStringList{"mp3", "ogg", "flac"}));
}

TEST_F(FileTypes, AnotherProgramsHandlerComesBackAndIsNotLostToASecondAssociation) {
  // The list starts with a foreign handler for the MIME type of mp3 and an unrelated entry for
  // html, which must come through untouched.
  WriteList(UserMimeAppsFile(), "[Default Applications]\naudio/mpeg=vlc.desktop;\ntext/html=firefox.desktop\n"
                                "[Added Associations]\naudio/mpeg=vlc.desktop;\n");
  SetAssociation(true, QStringLiteral("mp3"), program_);
  EXPECT_TRUE(IsAssociated(QStringLiteral("mp3")));
  EXPECT_EQ(Default(QStringLiteral("mp3")), QStringLiteral("plitkon.desktop;"));
  EXPECT_TRUE(DesktopEntryMimeTypes(AssociationEntryFile()).contains(QStringLiteral("audio/mpeg")));
  // By now the current default is the program's own entry. Saving that as the previous handler
  // would overwrite vlc.desktop in the backup, and the removal below could not bring it back.
  SetAssociation(true, QStringLiteral("mp3"), program_);
  SetAssociation(false, QStringLiteral("mp3"), program_);
  EXPECT_FALSE(IsAssociated(QStringLiteral("mp3")));
  EXPECT_EQ(Default(QStringLiteral("mp3")), QStringLiteral("vlc.desktop;"));
  QString html;
  ReadDefaultHandler(UserMimeAppsFile(), QStringLiteral("text/html"), html);
  EXPECT_EQ(html, QStringLiteral("firefox.desktop")) << "other programs' entries stay";
  EXPECT_FALSE(QFile::exists(AssociationEntryFile())) << "no type left: the entry goes";
  // The backup is used up by giving the handler back; a value left here could be restored later
  // although it is out of date.
  EXPECT_TRUE(ReadString(BackupKey(QStringLiteral("audio/mpeg")), {}).isEmpty());
}

TEST_F(FileTypes, ATypeWithoutAHandlerBeforeEndsWithoutOne) {
  SetAssociation(true, QStringLiteral("flac"), program_);
  // The second type is there to keep the desktop entry in use. With flac alone, removing it would
  // delete the file, as in the test above.
  SetAssociation(true, QStringLiteral("wav"), program_);
  ASSERT_TRUE(IsAssociated(QStringLiteral("flac")));
  SetAssociation(false, QStringLiteral("flac"), program_);
  // There was no handler to save, so the removal has to leave no default at all, not the program's
  // own entry.
  EXPECT_TRUE(Default(QStringLiteral("flac")).isEmpty());
  EXPECT_FALSE(IsAssociated(QStringLiteral("flac")));
  EXPECT_TRUE(IsAssociated(QStringLiteral("wav"))) << "the other type keeps the entry";
  EXPECT_EQ(DesktopEntryMimeTypes(AssociationEntryFile()), QStringList{MimeTypeForTypeName(QStringLiteral("wav"))});
}

TEST_F(FileTypes, TheDesktopsOwnChoiceOfAnotherProgramMeansNotAssociated) {
  SetAssociation(true, QStringLiteral("ogg-less"), program_);  // unknown to the database: nothing
  EXPECT_FALSE(QFile::exists(AssociationEntryFile()));
  SetAssociation(true, QStringLiteral("mp3"), program_);
  // The list named after the desktop takes precedence over mimeapps.list, so vlc wins here
  // although the user's general list still names the program.
  WriteList(home_.path() + QStringLiteral("/config/test-mimeapps.list"), "[Default Applications]\naudio/mpeg=vlc.desktop;\n");
  EXPECT_FALSE(IsAssociated(QStringLiteral("mp3")));
  // Written with a capital P, while SetAssociation writes plitkon.desktop: the entry is still
  // expected to count as the program's own.
  WriteList(home_.path() + QStringLiteral("/config/test-mimeapps.list"), "[Default Applications]\naudio/mpeg=Plitkon.desktop;\n");
  EXPECT_TRUE(IsAssociated(QStringLiteral("mp3")));
}

TEST_F(FileTypes, RestoreAtStartRegistersAgainWhatWasRemovedBehindTheProgramsBack) {
  // Two keys work together: RestoreType switches the repair on, and a key named after the type
  // selects that type. The key for wav is not set, so wav must stay alone.
  WriteBool(QStringLiteral("RestoreType"), true);
  WriteBool(QStringLiteral("mp3"), true);
  RestoreFileTypesAtStart();
  ASSERT_TRUE(IsAssociated(QStringLiteral("mp3")));
  // Both traces of the association go, the desktop entry and the default in the user's list, so
  // the second call has to rebuild each of them.
  QFile::remove(AssociationEntryFile());
  WriteList(UserMimeAppsFile(), "[Default Applications]\n");
  RestoreFileTypesAtStart();
  EXPECT_TRUE(IsAssociated(QStringLiteral("mp3")));
  EXPECT_TRUE(QFile::exists(AssociationEntryFile()));
  EXPECT_FALSE(IsAssociated(QStringLiteral("wav"))) << "only the types whose key is set";
}

TEST_F(FileTypes, TheDialogListsTheTypesSortedInFourColumnsAndApplies) {
  TFileTypeForm dialog;
  // The item rectangles compared below belong to a laid-out list, so the dialog is shown before
  // they are read.
  dialog.show();
  QStringList shown;
  for (int i = 0; i < dialog.SoundCLB->count(); ++i)
    shown.append(dialog.SoundCLB->item(i)->text());
  QStringList sorted = FileTypeNames(FileTypeMasks());
  // The masks give the names in their own order, starting with m3u; sorted, the list starts with
  // ac3.
  sorted.sort();
  EXPECT_EQ(shown, sorted);
  EXPECT_EQ(dialog.GroupBox1->title(), QStringLiteral("Ассоциировать Plitkon c файлами:"));
  // Counted from 0: thirteen letters, a space at 13, the program name from 14 to 20, a space at
  // 21, then the letter at 22. It looks like the Cyrillic one, so a retyped title could differ
  // unseen.
  EXPECT_EQ(dialog.GroupBox1->title().at(22), QChar(u'c')) << "a Latin c";
  // Column by column, four rows each: the fifth type starts the second column.
  const QRect first = dialog.SoundCLB->visualItemRect(dialog.SoundCLB->item(0));
  const QRect fourth = dialog.SoundCLB->visualItemRect(dialog.SoundCLB->item(3));
  const QRect fifth = dialog.SoundCLB->visualItemRect(dialog.SoundCLB->item(4));
  const QRect last = dialog.SoundCLB->visualItemRect(dialog.SoundCLB->item(14));
  EXPECT_EQ(fourth.left(), first.left());
  EXPECT_EQ(fifth.top(), first.top());
  EXPECT_GT(fifth.left(), first.left());
  // Fifteen types fill columns of 4, 4, 4 and 3. The last one lying inside the viewport means that
  // nothing has to be scrolled.
  EXPECT_TRUE(dialog.SoundCLB->viewport()->rect().contains(last)) << "all fifteen are seen";

  // m3u and m3u8 share their MIME type, so they share the check mark.
  auto item = [&dialog](const QString& type) { return dialog.SoundCLB->findItems(type, Qt::MatchExactly).value(0); };
  item(QStringLiteral("m3u"))->setCheckState(Qt::Checked);
  EXPECT_EQ(item(QStringLiteral("m3u8"))->checkState(), Qt::Checked);
  item(QStringLiteral("mp3"))->setCheckState(Qt::Checked);
  dialog.CheckBox1->setChecked(true);
  dialog.OKBtn->click();
  EXPECT_TRUE(IsAssociated(QStringLiteral("mp3")));
  // Just m3u was ticked by hand; m3u8 follows through the shared MIME type.
  EXPECT_TRUE(IsAssociated(QStringLiteral("m3u8")));
  EXPECT_TRUE(ReadBool(QStringLiteral("mp3"), false));
  EXPECT_TRUE(ReadBool(QStringLiteral("RestoreType"), false));
  EXPECT_FALSE(IsAssociated(QStringLiteral("wav")));
}

TEST_F(FileTypes, WithoutAWritableStoreTheDialogChangesNothing) {
  // Set before the dialog is built, so the form meets the read-only store from its creation on.
  SetSettingsWritable(false);
  TFileTypeForm dialog;
  dialog.SoundCLB->findItems(QStringLiteral("mp3"), Qt::MatchExactly).value(0)->setCheckState(Qt::Checked);
  dialog.OKBtn->click();
  EXPECT_FALSE(IsAssociated(QStringLiteral("mp3")));
  // The set-up makes the config folder but no list in it, so a file found here would have been
  // written by the click on OK.
  EXPECT_FALSE(QFile::exists(UserMimeAppsFile()));
}

}  // namespace
