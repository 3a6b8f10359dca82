// Running, opening and resolving real files in a private home, with a launcher that records
// what the desktop would have been asked to do instead of doing it.
#include "shell/ShellUtilities.h"

#include "platform/DesktopLauncher.h"
#include "settings_private_home.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace {

// One recorded startProgram call, kept whole so that tests can check the arguments and the folder
// as well as the program.
struct Started {
  QString program;
  QStringList arguments;
  QString workingFolder;
};

// Stands in for the desktop. The lists record what was asked; the two flags and onPath decide the
// answers. By default requests succeed but no program is installed.
class RecordingLauncher : public DesktopLauncher {
 public:
  bool openUrl(const QUrl& url) override {
    // Recorded before the answer is given, so a refused open still appears in the list.
    opened.append(url);
    return opensSucceed;
  }
  bool startProgram(const QString& program, const QStringList& arguments,
                    const QString& workingFolder) override {
    started.append({program, arguments, workingFolder});
    return true;
  }
  // QMap::value gives an empty string for a name that was not entered, which serves as "not
  // installed".
  QString findProgram(const QString& name) const override { return onPath.value(name); }
  void showItemProperties(const QString& path, Finished finished) override {
    properties.append(path);
    // The answer comes within the request itself, so a test can check the failure count straight
    // after ShowProperties.
    finished(fileManagerAnswers);
  }
  void chooseApplicationFor(const QString& path, Finished finished) override {
    chosen.append(path);
    if (finished)
      finished(true);
  }

  bool opensSucceed = true;
  bool fileManagerAnswers = true;
  QMap<QString, QString> onPath;
  QList<QUrl> opened;
  QList<Started> started;
  QStringList properties;
  QStringList chosen;
};

// Installs the recording launcher and counts the failure notices in failures_, where the user
// would have been told. Tests fill launcher_ first, call the shell function, then compare the
// records.
class ShellUtilities : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    ASSERT_TRUE(files_.isValid());
    // The shell code gets the address of a member, and the notice below captures this. TearDown
    // has to take both back before the fixture is destroyed.
    SetShellLauncher(&launcher_);
    SetCommandFailedNotice([this] { ++failures_; });
  }
  void TearDown() override {
    SetShellLauncher(nullptr);
    SetCommandFailedNotice({});
    PrivateSettingsHome::TearDown();
  }
  QString makeFile(const QString& name, const QByteArray& contents, bool executable = false) {
    const QString path = files_.path() + u'/' + name;
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    // Closed before the permissions change, so the contents are on disk when the file becomes
    // executable.
    file.close();
    if (executable)
      file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return path;
  }

  QTemporaryDir files_;
  RecordingLauncher launcher_;
  int failures_ = 0;
};

// A name built to break anything that passes it through a shell.
const QString kHostileName = QStringLiteral("Мой 'файл' \"x\"; $(touch pwned) `touch pwned2`.mp3");

TEST_F(ShellUtilities, RunFileOpensADocumentWithItsApplicationAndRunsNothingElse) {
  const QString song = makeFile(kHostileName, "ID3");
  EXPECT_TRUE(RunFile(song));
  ASSERT_EQ(launcher_.opened.size(), 1);
  EXPECT_EQ(launcher_.opened[0], QUrl::fromLocalFile(song));
  // Reading the path back out of the URL shows that quotes, spaces and backquotes survived the
  // encoding.
  EXPECT_EQ(launcher_.opened[0].toLocalFile(), song);
  EXPECT_TRUE(launcher_.started.isEmpty());
  EXPECT_FALSE(QFile::exists(files_.path() + QStringLiteral("/pwned")));
}

TEST_F(ShellUtilities, RunFileStartsAProgramInItsOwnFolderButNeverAnExecutableDocument) {
  const QString script = makeFile(QStringLiteral("Программа с пробелом"), "#!/bin/sh\nexit 0\n", true);
  // Has the execute bit just like the script, but its name ends in .mp3, and that decides the
  // outcome.
  const QString markedSong = makeFile(kHostileName, "echo not a program\n", true);

  EXPECT_TRUE(RunFile(script));
  ASSERT_EQ(launcher_.started.size(), 1);
  EXPECT_EQ(launcher_.started[0].program, script);
  EXPECT_TRUE(launcher_.started[0].arguments.isEmpty());
  // A program starts in the folder that holds it, not in the current folder of the caller.
  EXPECT_EQ(launcher_.started[0].workingFolder, files_.path());

  // Execute bits come along with files from other systems; such a file is opened, not run.
  EXPECT_TRUE(RunFile(markedSong));
  // Still the one start from before: the marked song went to openUrl.
  EXPECT_EQ(launcher_.started.size(), 1);
  ASSERT_EQ(launcher_.opened.size(), 1);
  EXPECT_EQ(launcher_.opened[0].toLocalFile(), markedSong);
}

TEST_F(ShellUtilities, RunFileExpandsEnvironmentReferencesInThePath) {
  const QString script = makeFile(QStringLiteral("tool"), "#!/bin/sh\n", true);
  ScopedEnvironment folder("PLITKON_TOOLS", QFile::encodeName(files_.path()));
  // Expansion has to come before the file is looked for, and the working folder is taken from the
  // expanded path.
  EXPECT_TRUE(RunFile(QStringLiteral("${PLITKON_TOOLS}/tool")));
  ASSERT_EQ(launcher_.started.size(), 1);
  EXPECT_EQ(launcher_.started[0].program, script);
  EXPECT_EQ(launcher_.started[0].workingFolder, files_.path());
}

TEST_F(ShellUtilities, RunFileStartsAMissingNameFromThePathWithoutSplittingIt) {
  // No such file exists under the bare name, so RunFile falls back to findProgram and starts the
  // full path it returns, in that program's folder.
  launcher_.onPath[QStringLiteral("pavucontrol")] = QStringLiteral("/usr/bin/pavucontrol");
  EXPECT_TRUE(RunFile(QStringLiteral("pavucontrol")));
  ASSERT_EQ(launcher_.started.size(), 1);
  EXPECT_EQ(launcher_.started[0].program, QStringLiteral("/usr/bin/pavucontrol"));
  EXPECT_EQ(launcher_.started[0].workingFolder, QStringLiteral("/usr/bin"));

  // The whole text is looked up as one name. Splitting it at the semicolon or the space would find
  // pavucontrol and start it.
  EXPECT_FALSE(RunFile(QStringLiteral("pavucontrol; rm -rf ~")));
  EXPECT_FALSE(RunFile(files_.path() + QStringLiteral("/missing program")));
  EXPECT_FALSE(RunFile(QString()));
  EXPECT_EQ(launcher_.started.size(), 1);
  EXPECT_TRUE(launcher_.opened.isEmpty());
}

TEST_F(ShellUtilities, TheSoundAppletOpensTheFirstSoundSettingsFound) {
  // Nothing is on the path yet, so both ways of asking must report failure.
  EXPECT_FALSE(OpenSoundControlPanel());
  EXPECT_FALSE(RunFile(QStringLiteral("mmsys.cpl")));

  launcher_.onPath[QStringLiteral("gnome-control-center")] = QStringLiteral("/usr/bin/gnome-control-center");
  // The applet's name is matched without regard to case and leads to the sound page of the program
  // that is installed.
  EXPECT_TRUE(RunFile(QStringLiteral("MMSYS.CPL")));
  ASSERT_EQ(launcher_.started.size(), 1);
  EXPECT_EQ(launcher_.started[0].arguments, QStringList{QStringLiteral("sound")});

  // Now both programs are available and pavucontrol is preferred, although it was added later.
  launcher_.onPath[QStringLiteral("pavucontrol")] = QStringLiteral("/usr/bin/pavucontrol");
  EXPECT_TRUE(OpenSoundControlPanel());
  ASSERT_EQ(launcher_.started.size(), 2);
  EXPECT_EQ(launcher_.started[1].program, QStringLiteral("/usr/bin/pavucontrol"));
  EXPECT_EQ(launcher_.started[1].arguments, QStringList{QStringLiteral("--tab=3")});

  // An applet without a counterpart is refused and nothing is started for it.
  EXPECT_FALSE(OpenControlPanelApplet(QStringLiteral("desk.cpl")));
  EXPECT_EQ(launcher_.started.size(), 2);
}

TEST_F(ShellUtilities, ShellOpenHandsPathsAsFilesAndAddressesAsUrls) {
  const QString song = makeFile(kHostileName, "x");
  // A path must be turned into a file URL. Parsed as an address, its special characters could be
  // misread, whereas the mailto text below has to keep its scheme.
  EXPECT_TRUE(ShellOpen(song));
  EXPECT_TRUE(ShellOpen(QStringLiteral("mailto:someone@example.org")));
  ASSERT_EQ(launcher_.opened.size(), 2);
  EXPECT_EQ(launcher_.opened[0].toLocalFile(), song);
  EXPECT_EQ(launcher_.opened[1].scheme(), QStringLiteral("mailto"));
}

TEST_F(ShellUtilities, PropertiesOfAMissingPathOrARefusedRequestTellTheUser) {
  const QString song = makeFile(kHostileName, "x");
  ShowProperties(song);
  EXPECT_EQ(launcher_.properties, QStringList{song});
  EXPECT_EQ(failures_, 0);

  ShowProperties(files_.path() + QStringLiteral("/missing"));
  // The missing path is caught before the launcher is asked, so the record stays at one while the
  // failure count rises.
  EXPECT_EQ(launcher_.properties.size(), 1);
  EXPECT_EQ(failures_, 1);

  // This time the path exists and the request goes out, but the file manager refuses; that counts
  // as a second failure.
  launcher_.fileManagerAnswers = false;
  ShowProperties(files_.path());
  EXPECT_EQ(failures_, 2);
}

TEST_F(ShellUtilities, OpenWithOffersOnlyExistingFiles) {
  const QString song = makeFile(kHostileName, "x");
  OpenWith(song);
  // A folder and a missing path are passed over in silence: no application choice and no failure
  // notice.
  OpenWith(files_.path());
  OpenWith(files_.path() + QStringLiteral("/missing"));
  EXPECT_EQ(launcher_.chosen, QStringList{song});
  EXPECT_EQ(failures_, 0);
}

TEST_F(ShellUtilities, MailGoesToASupportAddressWithTheVersionThenToXdgEmailThenFails) {
  WriteString(QStringLiteral("SupportMail1"), QStringLiteral("one@example.org"));
  WriteString(QStringLiteral("SupportMail2"), QStringLiteral("two@example.org"));
  // Either address may be picked, so the checks accept both and do not rely on one.
  const QStringList addresses{QStringLiteral("one@example.org"), QStringLiteral("two@example.org")};

  SendMail();
  ASSERT_EQ(launcher_.opened.size(), 1);
  const QUrl first = launcher_.opened[0];
  EXPECT_EQ(first.scheme(), QStringLiteral("mailto"));
  EXPECT_TRUE(addresses.contains(first.path()));
  // The subject has a space before the version, which is encoded in the URL, so it is compared
  // fully decoded.
  EXPECT_EQ(QUrlQuery(first).queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
            QStringLiteral("Plitkon " PLITKON_VERSION));

  // With openUrl refusing, the mail goes to xdg-email as a single mailto argument. That subject
  // carries the name without the version.
  launcher_.opensSucceed = false;
  launcher_.onPath[QStringLiteral("xdg-email")] = QStringLiteral("/usr/bin/xdg-email");
  SendMail();
  ASSERT_EQ(launcher_.started.size(), 1);
  EXPECT_EQ(launcher_.started[0].program, QStringLiteral("/usr/bin/xdg-email"));
  ASSERT_EQ(launcher_.started[0].arguments.size(), 1);
  const QUrl second(launcher_.started[0].arguments[0]);
  EXPECT_TRUE(addresses.contains(second.path()));
  EXPECT_EQ(QUrlQuery(second).queryItemValue(QStringLiteral("Subject")), QStringLiteral("Plitkon"));
  // A fallback that starts counts as success, so the user is not told about the refused first
  // attempt.
  EXPECT_EQ(failures_, 0);

  // With openUrl still refusing and xdg-email gone, no route is left, and the notice comes exactly
  // once.
  launcher_.onPath.clear();
  SendMail();
  EXPECT_EQ(failures_, 1);
}

TEST_F(ShellUtilities, WebPagesOpenOverHttpsAndNothingButWebAddressesIsOpened) {
  OpenWebPage(WebSiteAddresses().at(1));
  ASSERT_EQ(launcher_.opened.size(), 1);
  // The page opens with the https scheme in front of the host.
  EXPECT_EQ(launcher_.opened[0], QUrl(QStringLiteral("https://www.plitkon.example.org")));

  OpenWebPage(QStringLiteral("plitkon.example.org/index/contribute/0-15"));
  EXPECT_EQ(launcher_.opened.last().path(), QStringLiteral("/index/contribute/0-15"));

  // Two foreign schemes, an empty text and an address without a host. Each gives one notice and
  // nothing reaches the launcher, so the count of opened pages stays at two.
  for (const char* refused : {"file:///etc/passwd", "", "javascript:alert(1)", "http://"}) {
    const int before = failures_;
    OpenWebPage(QString::fromLatin1(refused));
    EXPECT_EQ(failures_, before + 1) << refused;
  }
  EXPECT_EQ(launcher_.opened.size(), 2);

  launcher_.opensSucceed = false;
  launcher_.onPath[QStringLiteral("xdg-open")] = QStringLiteral("/usr/bin/xdg-open");
  const int before = failures_;
  OpenWebPage(QStringLiteral("plitkon.example.org"));
  ASSERT_EQ(launcher_.started.size(), 1);
  // The fallback receives the completed address, not the bare host that was passed in.
  EXPECT_EQ(launcher_.started[0].arguments, QStringList{QStringLiteral("https://plitkon.example.org")});
  // Compared with the count taken just before, because the refused addresses above have already
  // raised it.
  EXPECT_EQ(failures_, before);
}

TEST_F(ShellUtilities, ShortcutsResolveToTargetsThatExist) {
  const QString song = makeFile(QStringLiteral("Песня с пробелом.mp3"), "x");
  const QString link = files_.path() + QStringLiteral("/ярлык");
  ASSERT_TRUE(QFile::link(song, link));
  const QString dangling = files_.path() + QStringLiteral("/битый");
  ASSERT_TRUE(QFile::link(files_.path() + QStringLiteral("/gone.mp3"), dangling));
  // The link file stores its target as an encoded file URL, so resolving it must decode the
  // Cyrillic letters and spaces to get the real path.
  const QString entry = makeFile(QStringLiteral("Песня.desktop"),
                                 "[Desktop Entry]\nType=Link\nName=Песня\nComment=Любимая\nPath=/tmp\nURL=" +
                                     QUrl::fromLocalFile(song).toEncoded() + "\n");
  const QString web = makeFile(QStringLiteral("web.desktop"),
                               "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org/\n");
  // Exec names a file that exists, yet the entry is an application and not a link, so it must
  // resolve to itself.
  const QString application = makeFile(QStringLiteral("app.desktop"),
                                       "[Desktop Entry]\nType=Application\nName=App\nExec=" +
                                           QFile::encodeName(song) + "\n");

  EXPECT_EQ(ResolveShortcut(link), song);
  EXPECT_EQ(ResolveShortcut(entry), song);
  // Whatever does not lead to an existing local file comes back unchanged, so the caller still has
  // a usable path: the broken link, the web link and the ordinary song.
  EXPECT_EQ(ResolveShortcut(dangling), dangling);
  EXPECT_EQ(ResolveShortcut(web), web);
  EXPECT_EQ(ResolveShortcut(application), application);
  EXPECT_EQ(ResolveShortcut(song), song);

  QString target, arguments, description, folder;
  EXPECT_TRUE(ReadShellLink(entry, target, arguments, description, folder));
  EXPECT_EQ(target, song);
  EXPECT_EQ(description, QStringLiteral("Любимая"));
  EXPECT_EQ(folder, QStringLiteral("/tmp"));
  EXPECT_TRUE(arguments.isEmpty());
  // ReadShellLink reports what the entry says, web addresses included, while ResolveShortcut above
  // kept the entry's own path for the same file.
  EXPECT_TRUE(ReadShellLink(web, target, arguments, description, folder));
  EXPECT_EQ(target, QStringLiteral("https://example.org/"));
  // False for a file that is no link at all, and below for a .desktop file without a readable
  // entry.
  EXPECT_FALSE(ReadShellLink(song, target, arguments, description, folder));
  EXPECT_FALSE(ReadShellLink(makeFile(QStringLiteral("broken.desktop"), "\x01\x02 no entry"), target,
                             arguments, description, folder));
}

TEST_F(ShellUtilities, FileSizesAreReadFromTheFileItself) {
  const QString song = makeFile(kHostileName, QByteArray(1234, 'x'));
  // Starts at -1, a size no file can have, so the check shows that the value was really filled in.
  qint64 size = -1;
  EXPECT_TRUE(FileSizeOf(song, size));
  EXPECT_EQ(size, 1234);
  EXPECT_TRUE(FileSizeOf(files_.path(), size));
  // A folder counts as found, with size 0; a missing path differs by the false result.
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(FileSizeOf(files_.path() + QStringLiteral("/missing"), size));
  EXPECT_EQ(size, 0);
}

}  // namespace
