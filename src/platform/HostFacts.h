#pragma once
// Facts about the user, the machine and the program's own location, read from the password
// database, os-release, uname and the running binary.
#include <QString>

// The login name of the user who runs the program; empty when the password database has none.
QString LoginName();
// The user's full name (the first field of the password entry's comment); may be empty.
QString UserFullName();
// The machine's host name; empty when it cannot be read.
QString HostName();

struct OsRelease {
  QString name;       // NAME
  QString versionId;  // VERSION_ID
};
// Reads NAME and VERSION_ID from an os-release file. With no path: /etc/os-release, else
// /usr/lib/os-release, as the file's own documentation asks. Missing fields stay empty.
OsRelease ReadOsRelease(const QString& path = {});
// The running kernel's release ("6.1.0-18-amd64"); empty when uname fails.
QString KernelRelease();

// Folder of the running binary, with a trailing "/".
QString ProgramFileFolder();
// Folder of the program's data ("Sound", "Picture", "readme.html"): the binary's folder when it
// holds them (build tree, portable copy), else the installed data folder. Trailing "/".
QString ProgramDataFolder();

// Milliseconds since the machine booted, suspended time included; 0 when unknown.
qint64 MillisecondsSinceBoot();
