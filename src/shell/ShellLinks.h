#pragma once
// Shortcuts to the program in the user's desktop places, made and removed by the "Запуск"
// menu. A shortcut is a desktop entry "Plitkon.desktop" starting the program file:
//
//   desktop          the XDG desktop folder
//   main menu        $XDG_DATA_HOME/applications
//   games group      $XDG_DATA_HOME/applications/Игры (in the menu's Games category)
//   quick launch     none on these desktops (the menu item stays hidden)
//   autostart        $XDG_CONFIG_HOME/autostart
//
// Run by root (IsElevatedAdmin), the menu, games and autostart shortcuts are made for all
// users: /usr/local/share/applications (and its "Игры") and /etc/xdg/autostart; the desktop
// has no all-users folder and stays the user's own.
#include <QString>
#include <QStringList>

enum class ShortcutPlace { Desktop, StartMenu, Games, QuickLaunch, Startup };

// The folders behind the places, for the current user or for all users.
struct ShortcutRoots {
  QString desktop;
  QString applications;
  QString autostart;
};
ShortcutRoots UserShortcutRoots();
ShortcutRoots AllUsersShortcutRoots();
// Replaces the all-users folders (tests; empty roots restore the system's).
void SetAllUsersShortcutRoots(const ShortcutRoots& roots);

// Whether the program runs with the rights to change the all-users places: as root.
bool IsElevatedAdmin();

// The shortcut file a toggle of place acts on now; empty for a place without a folder.
QString ShortcutFile(ShortcutPlace place);
// Makes the shortcut when its file does not exist, removes it when it does. Errors are
// swallowed. Returns whether the shortcut exists afterwards.
bool ToggleShortcut(ShortcutPlace place);

// Writes a desktop entry that starts target with arguments in workingFolder, with the
// program's name, icon and description. True when it was written.
bool CreateShellLink(const QString& target, const QStringList& arguments, const QString& workingFolder,
                     const QString& linkFile, const QString& description);

// The description of the shortcuts.
inline const QString kShortcutDescription = QStringLiteral("Сыграйте в игру «Plitkon»!");
// The icon name the entries give; the program's icon is put where the desktop looks for it
// when no installed copy provides one.
QString ProgramIconName();
