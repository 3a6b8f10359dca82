#pragma once
// The user's default applications per MIME type: the [Default Applications] group of
// $XDG_CONFIG_HOME/mimeapps.list (freedesktop MIME applications associations). Every other
// group, key and comment of the file is kept as it was; the file is replaced atomically.
#include <QString>
#include <QStringList>

// $XDG_CONFIG_HOME/mimeapps.list.
QString UserMimeAppsFile();
// The desktop-specific lists that take precedence over it ($XDG_CONFIG_HOME/<desktop>-mimeapps.list
// for each desktop named in XDG_CURRENT_DESKTOP, lower-cased), in that order.
QStringList DesktopSpecificMimeAppsFiles();

// The MIME type files of a type name ("mp3") have: the database's type for "x.<name>"; empty
// when the database knows no type for it (a type everything unknown has must not be taken).
QString MimeTypeForTypeName(const QString& typeName);

// The raw value of <mime>= in [Default Applications] of file ("a.desktop;b.desktop;"), and
// whether the file could be read at all.
bool ReadDefaultHandler(const QString& file, const QString& mimeType, QString& rawValue);
// The first desktop entry of that value, or empty.
QString FirstHandler(const QString& rawValue);
// Sets <mime>= in [Default Applications] to rawValue, or removes it when rawValue is empty.
// Nothing is written over a file that exists but cannot be parsed. True when written.
bool WriteDefaultHandler(const QString& file, const QString& mimeType, const QString& rawValue);
