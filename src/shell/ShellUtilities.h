#pragma once
// Running and opening things the way the desktop does: programs, documents, the sound
// settings, a file's properties, the choice of an application, mail and web pages, and
// shortcut files. Nothing here hands a path or an address to a shell: programs start with an
// argument list, everything else goes to the desktop's handlers as a URL.
#include <QString>
#include <QStringList>

#include <functional>

class DesktopLauncher;

// Starts a program, or opens a document or folder with its application. Environment
// references ($NAME, ${NAME}) in the path are expanded first. An existing executable program
// (a binary, or a script with "#!") starts detached with its own folder as working folder;
// any other existing file or folder opens with the desktop's handler, and when that fails it
// is tried as a program. A path that names nothing is started as a program found on PATH (the
// whole text is the program's name: it is never split into arguments).
bool RunFile(const QString& path);
// Starts program (a path or a name on PATH) detached with these arguments, working folder
// the program's own folder when it is given as a path.
bool StartProcess(const QString& program, const QStringList& arguments = {});

// Opens a settings panel named by its Windows applet file. Only the sound applet
// ("mmsys.cpl") has a counterpart here, the desktop's sound settings; others give false.
bool OpenControlPanelApplet(const QString& applet);
// Opens the desktop's sound settings on its output page: the first of pavucontrol,
// pavucontrol-qt and the desktop environments' sound settings found on PATH.
bool OpenSoundControlPanel();

// Opens a URL text or a local path with the desktop's handler.
bool ShellOpen(const QString& target);
// Asks the file manager to show the properties of a file or folder; tells the user with the
// fixed "command failed" message when the path names nothing or the file manager refuses.
void ShowProperties(const QString& path);
// Lets the user choose the application for an existing file (desktop portal). Silent.
void OpenWith(const QString& file);
// Opens a new mail to one of the two support addresses (chosen at random), subject the
// program's name and version; then with xdg-email and no version; then tells the user.
void SendMail();
// Opens a web page; an address without a scheme gets "https://". Then with xdg-open; then
// tells the user.
void OpenWebPage(const QString& address);

// The support mail addresses and the web site's host names, two of each; settings of the store
// (SupportMail1/2, WebSite1/2) with defaults at example domains.
QStringList SupportMailAddresses();
QStringList WebSiteAddresses();

// The target of a shortcut file (a symbolic link, or a desktop entry of Type=Link) when it
// exists; otherwise the path unchanged.
QString ResolveShortcut(const QString& path);
// Reads a shortcut file: the target (a local path, or the URL of a link to anything else), and
// the description and working folder a desktop entry gives. False when it is not one.
bool ReadShellLink(const QString& linkFile, QString& target, QString& arguments,
                   QString& description, QString& workingFolder);

// The size of a file (a folder gives 0), following symbolic links. False and 0 when the path
// names nothing.
bool FileSizeOf(const QString& path, qint64& size);

// Seams for tests: the launcher that starts and opens things (nullptr: the desktop's), and
// what tells the user that a command failed (empty: the program's fixed message).
void SetShellLauncher(DesktopLauncher* launcher);
void SetCommandFailedNotice(std::function<void()> notice);
