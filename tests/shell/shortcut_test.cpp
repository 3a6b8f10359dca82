// Shortcuts in the desktop places, against real files under a private XDG tree: made by one
// toggle, removed by the next, starting this very program.
#include "platform/DesktopEntries.h"
#include "platform/ProcessTable.h"
#include "settings_private_home.h"
#include "shell/ShellLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// Each test asks ShortcutFile where a place keeps its shortcut, flips it with ToggleShortcut and
// then looks at the disk. The fixture points the home folder, the data folder and the all-users
// roots below home_, so an ordinary and an elevated run both stay inside it. In these tests
// ToggleShortcut answers true when it made the shortcut, and false when it removed one or the
// place has no file.
class Shortcuts : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    homeVar_.emplace("HOME", QFile::encodeName(home_.path() + QStringLiteral("/home")));
    data_.emplace("XDG_DATA_HOME", QFile::encodeName(home_.path() + QStringLiteral("/data")));
    // Run as root, the tests must not touch the machine's own all-users folders.
    SetAllUsersShortcutRoots({home_.path() + QStringLiteral("/home/Desktop"), home_.path() + QStringLiteral("/system/applications"),
                              home_.path() + QStringLiteral("/system/autostart")});
  }
  void TearDown() override {
    // The roots are set through a free function and outlive the fixture object, so they are
    // cleared here for later tests.
    SetAllUsersShortcutRoots({});
    data_.reset();
    homeVar_.reset();
    PrivateSettingsHome::TearDown();
  }
  // Picks the expected folder by the rights of the run: for the start menu,
  // home_/data/applications for a user and home_/system/applications when elevated.
  QString Root(const QString& userPath, const QString& allUsersPath) const {
    return home_.path() + (IsElevatedAdmin() ? allUsersPath : userPath);
  }

  // Optional, so that each variable is set in SetUp and let go at a chosen point in TearDown.
  std::optional<ScopedEnvironment> homeVar_;
  std::optional<ScopedEnvironment> data_;
};

TEST_F(Shortcuts, EachPlaceIsMadeByOneToggleAndRemovedByTheNext) {
  // The desktop needs no Root(), because the fixture makes the all-users desktop the same folder
  // as the user's.
  const struct {
    ShortcutPlace place;
    QString file;
  } cases[] = {
      {ShortcutPlace::Desktop, home_.path() + QStringLiteral("/home/Desktop/Plitkon.desktop")},
      {ShortcutPlace::StartMenu, Root(QStringLiteral("/data/applications"), QStringLiteral("/system/applications")) +
                                     QStringLiteral("/Plitkon.desktop")},
      {ShortcutPlace::Games, Root(QStringLiteral("/data/applications"), QStringLiteral("/system/applications")) +
                                 QStringLiteral("/Игры/Plitkon.desktop")},
      {ShortcutPlace::Startup, Root(QStringLiteral("/config/autostart"), QStringLiteral("/system/autostart")) +
                                   QStringLiteral("/Plitkon.desktop")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortcutFile(c.place), c.file);
    EXPECT_TRUE(ToggleShortcut(c.place)) << c.file.toStdString();
    ASSERT_TRUE(QFileInfo::exists(c.file)) << c.file.toStdString();
    EXPECT_TRUE(QFileInfo(c.file).isExecutable());
    QString program;
    QString folder;
    ASSERT_TRUE(ReadDesktopEntryProgram(c.file, program, folder));
    EXPECT_EQ(program, OwnProgramFile());
    EXPECT_EQ(folder, QFileInfo(OwnProgramFile()).absolutePath());
    // Group and key are joined with a slash, so this reads Comment below [Desktop Entry]. The
    // object only reads and has nothing to write back after the file is removed.
    QSettings entry(c.file, QSettings::IniFormat);
    EXPECT_EQ(entry.value(QStringLiteral("Desktop Entry/Comment")).toString(), QStringLiteral("Сыграйте в игру «Plitkon»!"));
    EXPECT_EQ(entry.value(QStringLiteral("Desktop Entry/Name")).toString(), QStringLiteral("Plitkon"));
    EXPECT_FALSE(ToggleShortcut(c.place));
    EXPECT_FALSE(QFileInfo::exists(c.file)) << c.file.toStdString();
  }
}

TEST_F(Shortcuts, TheGamesFolderIsMadeWhenMissingAndStaysAfterwards) {
  const QString folder = QFileInfo(ShortcutFile(ShortcutPlace::Games)).absolutePath();
  ASSERT_FALSE(QFileInfo::exists(folder));
  ToggleShortcut(ShortcutPlace::Games);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  ToggleShortcut(ShortcutPlace::Games);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // Removing the shortcut takes the file alone; its folder remains, empty.
  EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST_F(Shortcuts, QuickLaunchHasNoPlaceHere) {
  EXPECT_TRUE(ShortcutFile(ShortcutPlace::QuickLaunch).isEmpty());
  EXPECT_FALSE(ToggleShortcut(ShortcutPlace::QuickLaunch));
}

TEST_F(Shortcuts, AnExistingShortcutOfAnyKindIsRemoved) {
  // A dangling link of that name counts as the shortcut, too.
  const QString file = ShortcutFile(ShortcutPlace::Desktop);
  // QFile::link does not create parent folders, so the desktop folder has to exist first.
  QDir().mkpath(QFileInfo(file).absolutePath());
  ASSERT_TRUE(QFile::link(QStringLiteral("/no/such/target"), file));
  EXPECT_FALSE(ToggleShortcut(ShortcutPlace::Desktop));
  // exists() follows links and is false for a dangling one even before the toggle; isSymLink()
  // looks at the link itself.
  EXPECT_FALSE(QFileInfo(file).isSymLink());
}

}  // namespace
