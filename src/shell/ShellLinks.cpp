/*
 * Turns a shortcut place into a file path and creates or deletes the desktop entry there.
 * ShortcutFile picks one set of root folders by the effective user id, maps the place to a folder
 * and appends the link name. ToggleShortcut then decides by that file's existence alone whether to
 * delete it or to write it through CreateShellLink, which also sees to the icon. The only state
 * held here is the optional replacement for the all-users folders.
 */
#include "shell/ShellLinks.h"

#include "platform/DesktopEntries.h"
#include "platform/ProcessTable.h"
#include "shell/AllMsgUnit.h"
#include "shell/PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>
#include <unistd.h>

namespace {

// Unset means the system's folders; when set, it replaces all three together.
std::optional<ShortcutRoots> gAllUsersRoots;

const QString kGamesFolder = QStringLiteral("Игры");
const QString kIconName = QStringLiteral("plitkon");

QString linkName() { return kProgramName + QStringLiteral(".desktop"); }

}  // namespace

ShortcutRoots UserShortcutRoots() {
  return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
          QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart")};
}

ShortcutRoots AllUsersShortcutRoots() {
  if (gAllUsersRoots)
    return *gAllUsersRoots;
  return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
          QStringLiteral("/usr/local/share/applications"), QStringLiteral("/etc/xdg/autostart")};
}

void SetAllUsersShortcutRoots(const ShortcutRoots& roots) {
  // Only a set with all three folders empty clears the override. A set with one folder filled is
  // kept as it is, and its empty folders make ShortcutFile return an empty path instead of falling
  // back to the system's.
  if (roots.desktop.isEmpty() && roots.applications.isEmpty() && roots.autostart.isEmpty())
    gAllUsersRoots.reset();
  else
    gAllUsersRoots = roots;
}

bool IsElevatedAdmin() { return ::geteuid() == 0; }

QString ShortcutFile(ShortcutPlace place) {
  const bool allUsersPossible = place != ShortcutPlace::QuickLaunch;
  const ShortcutRoots roots = allUsersPossible && IsElevatedAdmin() ? AllUsersShortcutRoots() : UserShortcutRoots();
  QString folder;
  switch (place) {
    case ShortcutPlace::Desktop:
      folder = roots.desktop;
      break;
    case ShortcutPlace::StartMenu:
      folder = roots.applications;
      break;
    case ShortcutPlace::Games:
      // An empty root must stay empty: joined with the games folder it would become "/Игры", which
      // the emptiness test at the end would let through.
      folder = roots.applications.isEmpty() ? QString() : roots.applications + u'/' + kGamesFolder;
      break;
    case ShortcutPlace::QuickLaunch:
      break;
    case ShortcutPlace::Startup:
      folder = roots.autostart;
      break;
  }
  return folder.isEmpty() ? QString() : QDir(folder).filePath(linkName());
}

bool ToggleShortcut(ShortcutPlace place) {
  const QString file = ShortcutFile(place);
  if (file.isEmpty())
    return false;
  if (PathExists(file)) {
    QFile::remove(file);
    // The file is looked up again instead of relying on the result of remove(), so a failed delete
    // gives true: the shortcut is still there.
    return PathExists(file);
  }
  const QString program = OwnProgramFile();
  return CreateShellLink(program, {}, QFileInfo(program).absolutePath(), file, kShortcutDescription);
}

QString ProgramIconName() {
  // An installed copy brings its icon into the theme; a copy run from elsewhere puts its own
  // there once, so that every entry can name it.
  const QString relative = QStringLiteral("icons/hicolor/256x256/apps/") + kIconName + QStringLiteral(".png");
  if (QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative).isEmpty() &&
      QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                             QStringLiteral("icons/hicolor/48x48/apps/") + kIconName + QStringLiteral(".png"))
          .isEmpty()) {
    const QIcon icon = QGuiApplication::windowIcon();
    const QString target =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + relative;
    // QSaveFile writes to a temporary file and puts it in place on commit(). When the PNG cannot
    // be written, commit() is not reached and the target stays absent, so a later call tries
    // again.
    QSaveFile out(target);
    if (!icon.isNull() && QDir().mkpath(QFileInfo(target).absolutePath()) && out.open(QIODevice::WriteOnly) &&
        icon.pixmap(256, 256).save(&out, "PNG"))
      out.commit();
  }
  // The bare name is returned even when no icon could be stored, so a missing icon does not stop
  // the entry from being written.
  return kIconName;
}

bool CreateShellLink(const QString& target, const QStringList& arguments, const QString& workingFolder,
                     const QString& linkFile, const QString& description) {
  DesktopEntry entry;
  entry.name = kProgramName;
  entry.comment = description;
  entry.program = target;
  entry.arguments = arguments;
  entry.workingFolder = workingFolder;
  entry.icon = ProgramIconName();
  entry.categories = {QStringLiteral("Game"), QStringLiteral("BlockGame")};
  return WriteDesktopEntry(linkFile, entry);
}
