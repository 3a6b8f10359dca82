#pragma once
// How the program hands things to the desktop: documents, mail and web addresses to their
// handlers (xdg-open through Qt), programs started detached with an argument list (never
// through a shell), a file's properties to the file manager, and the choice of an application
// to the desktop portal. Callers hold the launcher as a seam: tests derive from it and record
// what would have been started instead of starting it.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class DesktopLauncher {
 public:
  using Finished = std::function<void(bool succeeded)>;

  virtual ~DesktopLauncher() = default;

  // Opens a file:, mailto:, http(s): or other URL with the desktop's handler for it.
  virtual bool openUrl(const QUrl& url);
  // Starts program (a path, or a name looked up on PATH) detached, with these arguments and
  // working folder (empty: the current one). False when it could not be started.
  virtual bool startProgram(const QString& program, const QStringList& arguments,
                            const QString& workingFolder);
  // The full path of a program found on PATH, or empty.
  virtual QString findProgram(const QString& name) const;
  // Asks the file manager (org.freedesktop.FileManager1) to show the properties of a file or
  // folder. finished runs later on this thread with the outcome of the request.
  virtual void showItemProperties(const QString& path, Finished finished);
  // Asks the desktop portal to let the user choose an application for a file. finished runs
  // later on this thread with the outcome of the request.
  virtual void chooseApplicationFor(const QString& path, Finished finished);
};
