/*
 * Starts programs, opens files and addresses, and reads shortcut files. The opening functions sort
 * their input into program, local file, applet or URL and end in the one DesktopLauncher that
 * launcher() returns. RunFile is the widest entry and passes on to StartProcess or
 * OpenControlPanelApplet when the path calls for it. SendMail, OpenWebPage and ShowProperties
 * report failure to the user through tellCommandFailed; RunFile, StartProcess and ShellOpen only
 * return false. The launcher and the notice are plain globals, looked up at each use and not
 * locked.
 */
#include "shell/ShellUtilities.h"

#include "platform/DesktopLauncher.h"
#include "platform/ShortcutFiles.h"
#include "shell/AllMsgUnit.h"
#include "shell/PathHelpers.h"
#include "shell/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace {

// Not owned: whoever sets it must keep the object alive until it is replaced or set back to null.
DesktopLauncher* g_launcher = nullptr;
std::function<void()> g_commandFailedNotice;

// The default launcher is built on the first call and lives until the program ends. The override
// is checked at each call, so a change takes effect at once.
DesktopLauncher& launcher() {
  static DesktopLauncher desktop;
  return g_launcher ? *g_launcher : desktop;
}

void tellCommandFailed() {
  if (g_commandFailedNotice)
    g_commandFailedNotice();
  else
    ShowCommandFailed();
}

// A file to be run rather than opened: executable, and a program by its contents (an ELF
// binary or a "#!" script). The content test matters: files copied from other systems often
// carry execute bits, and starting such a document would hand it to /bin/sh.
bool isProgram(const QFileInfo& info) {
  if (!info.isFile() || !info.isExecutable())
    return false;
  const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
  // A position-independent executable is an ELF file of the shared-object type and may be labelled
  // a shared library, hence the third name. inherits() also accepts types derived from these.
  for (const char* name : {"application/x-executable", "application/x-pie-executable",
                           "application/x-sharedlib"}) {
    if (type.inherits(QString::fromLatin1(name)))
      return true;
  }
  // Scripts have many MIME types, so their first two bytes decide. A file that cannot be opened or
  // is shorter than that does not count as a program.
  QFile file(info.absoluteFilePath());
  return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

// Picks one element at random: bounded(n) gives 0 to n-1, so two choices yield index 0 or 1. The
// list must not be empty, and it must outlive the returned reference, which points into it.
const QString& oneOf(const QStringList& choices) {
  return choices.at(static_cast<qsizetype>(QRandomGenerator::global()->bounded(static_cast<quint32>(choices.size()))));
}

QUrl mailUrl(const QString& address, const QString& subject) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(address);
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("Subject"), subject);
  url.setQuery(query);
  return url;
}

// Tries a second handler program (xdg-email, xdg-open) with one URL argument.
bool startHandler(const QString& name, const QUrl& url) {
  const QString program = launcher().findProgram(name);
  return !program.isEmpty() &&
         launcher().startProgram(program, {url.toString(QUrl::FullyEncoded)}, QString());
}

}  // namespace

void SetShellLauncher(DesktopLauncher* launcherToUse) {
  g_launcher = launcherToUse;
}

void SetCommandFailedNotice(std::function<void()> notice) {
  g_commandFailedNotice = std::move(notice);
}

bool StartProcess(const QString& program, const QStringList& arguments) {
  if (program.isEmpty())
    return false;
  QString resolved;
  // A slash marks a path, taken from the current folder when relative, and it must name an
  // executable file. A name without a slash goes to the launcher's search instead.
  if (program.contains(u'/')) {
    const QFileInfo info(program);
    if (info.isFile() && info.isExecutable())
      resolved = info.absoluteFilePath();
  } else {
    resolved = launcher().findProgram(program);
  }
  if (resolved.isEmpty())
    return false;
  // The resolved file's folder becomes the working folder in both cases, also for a name found by
  // search.
  return launcher().startProgram(resolved, arguments, QFileInfo(resolved).absolutePath());
}

bool RunFile(const QString& path) {
  const QString expanded = ExpandEnvironment(path);
  if (expanded.isEmpty())
    return false;
  // Tested before existence, because an applet name such as "mmsys.cpl" is only a label here and
  // need not exist as a file.
  if (LowerExtension(expanded) == u".cpl")
    return OpenControlPanelApplet(expanded);
  const QFileInfo info(expanded);
  // Nothing exists here, so the text may be a bare program name. With a slash in it, StartProcess
  // returns false, since its own file test fails too.
  if (!info.exists())
    return StartProcess(expanded);
  // Folders, and files with an execute bit but no program content, fall through to openUrl.
  if (isProgram(info))
    return launcher().startProgram(info.absoluteFilePath(), {}, info.absolutePath());
  return launcher().openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool OpenControlPanelApplet(const QString& applet) {
  // Only the last path component counts, in any letter case, so "/x/MMSYS.CPL" is accepted as
  // well.
  if (QFileInfo(applet).fileName().compare(u"mmsys.cpl", Qt::CaseInsensitive) == 0)
    return OpenSoundControlPanel();
  return false;
}

bool OpenSoundControlPanel() {
  // Output devices first, as the Windows sound panel opened on its playback page.
  static const std::pair<const char*, QStringList> candidates[] = {
      {"pavucontrol", {QStringLiteral("--tab=3")}},
      {"pavucontrol-qt", {}},
      {"gnome-control-center", {QStringLiteral("sound")}},
      {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
      {"cinnamon-settings", {QStringLiteral("sound")}},
      {"mate-volume-control", {}},
  };
  // The first candidate found ends the search, and its start result is returned even when false.
  // Later entries serve only when the earlier ones are not found.
  for (const auto& [name, arguments] : candidates) {
    const QString program = launcher().findProgram(QString::fromLatin1(name));
    if (!program.isEmpty())
      return launcher().startProgram(program, arguments, QFileInfo(program).absolutePath());
  }
  return false;
}

bool ShellOpen(const QString& target) {
  if (target.isEmpty())
    return false;
  const QFileInfo local(target);
  // An absolute path is taken as local even if nothing is there. Other text counts as a file only
  // if it exists relative to the current folder, so an existing file wins over a reading as URL.
  if (target.startsWith(u'/') || local.exists())
    return launcher().openUrl(QUrl::fromLocalFile(local.absoluteFilePath()));
  return launcher().openUrl(QUrl(target, QUrl::StrictMode));
}

void ShowProperties(const QString& path) {
  if (!PathExists(path)) {
    tellCommandFailed();
    return;
  }
  // The outcome comes through the callback, which captures nothing and so does not depend on this
  // call's locals.
  launcher().showItemProperties(path, [](bool succeeded) {
    if (!succeeded)
      tellCommandFailed();
  });
}

void OpenWith(const QString& file) {
  if (QFileInfo(file).isFile())
    launcher().chooseApplicationFor(file, {});
}

QStringList SupportMailAddresses() {
  return {ReadString(QStringLiteral("SupportMail1"), QStringLiteral("support@example.org")),
          ReadString(QStringLiteral("SupportMail2"), QStringLiteral("plitkon@example.com"))};
}

QStringList WebSiteAddresses() {
  return {ReadString(QStringLiteral("WebSite1"), QStringLiteral("plitkon.example.org")),
          ReadString(QStringLiteral("WebSite2"), QStringLiteral("www.plitkon.example.org"))};
}

void SendMail() {
  const QStringList addresses = SupportMailAddresses();
  if (launcher().openUrl(mailUrl(oneOf(addresses), kProgramName + u' ' + QStringLiteral(PLITKON_VERSION))))
    return;
  // A new draw, so the second attempt may go to the other address.
  if (startHandler(QStringLiteral("xdg-email"), mailUrl(oneOf(addresses), kProgramName)))
    return;
  tellCommandFailed();
}

void OpenWebPage(const QString& address) {
  const QString trimmed = address.trimmed();
  const QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("https://") + trimmed,
                 QUrl::StrictMode);
  // Only web addresses: this must not become a way to open local files or run handlers.
  const bool isWeb = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == u"https" || url.scheme() == u"http");
  if (isWeb && (launcher().openUrl(url) || startHandler(QStringLiteral("xdg-open"), url)))
    return;
  tellCommandFailed();
}

bool ReadShellLink(const QString& linkFile, QString& target, QString& arguments,
                   QString& description, QString& workingFolder) {
  ShortcutFields fields;
  // The four outputs are overwritten whatever the result, so a caller's old values do not survive
  // a false.
  const bool read = ReadShortcutFile(linkFile, fields);
  target = fields.target;
  arguments = fields.arguments;
  description = fields.description;
  workingFolder = fields.workingFolder;
  return read;
}

QString ResolveShortcut(const QString& path) {
  ShortcutFields fields;
  if (ReadShortcutFile(path, fields) && PathExists(fields.target))
    return fields.target;
  return path;
}

bool FileSizeOf(const QString& path, qint64& size) {
  // Set before the tests so that the early return leaves a defined 0.
  size = 0;
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists())
    return false;
  // Folders and devices exist but are not regular files; they give true with size 0.
  if (info.isFile())
    size = info.size();
  return true;
}
