#pragma once
// Desktop entries of Type=Application that start this program: the shortcuts in the user's
// desktop places and the entry the file associations name. Written through KeyFileText, so a
// file is replaced atomically and keys other programs added to an existing entry are kept.
#include <QString>
#include <QStringList>

inline const QString kDesktopEntryGroup = QStringLiteral("Desktop Entry");

struct DesktopEntry {
  QString name;
  QString comment;
  QString program;        // full path of the program file
  QStringList arguments;  // fixed arguments after the program, each quoted as needed
  QString fieldCodes;     // field codes after them ("%F"), written as they are
  QString workingFolder;  // Path=
  QString icon;           // Icon=
  QStringList categories;
  QStringList mimeTypes;
};

// One argument of Exec= in the quoted form of the desktop-entry format: an argument
// that holds a reserved character (space, tab, newline, quotes, backslash, $, `, and the
// shell's other specials) is put in double quotes with ", `, $ and \ escaped by a backslash,
// and every % becomes %% so that no path can be taken for a field code.
QString QuoteExecArgument(const QString& argument);
// The whole Exec= value: the quoted program, the quoted arguments and the field codes.
QString DesktopExecLine(const QString& program, const QStringList& arguments, const QString& fieldCodes);

// Writes entry to file (folders created as needed), executable, keeping the keys of an
// existing file that the entry does not set. True when the file was written.
bool WriteDesktopEntry(const QString& file, const DesktopEntry& entry);
// The MimeType= list of an existing entry; empty when there is none or the file is unreadable.
QStringList DesktopEntryMimeTypes(const QString& file);
// Reads the program and working folder back: the first word of Exec= as a shell would split
// it, and Path=. False when the file is not a readable entry of Type=Application.
bool ReadDesktopEntryProgram(const QString& file, QString& program, QString& workingFolder);
