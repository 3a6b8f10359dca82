/*
 * Finds and changes the application that opens a MIME type, working on key files in the user's
 * configuration directory. A type name is turned into a MIME type, which is then the key to read
 * or write. Each read or write loads the file afresh, so no state is shared between calls.
 */
#include "platform/MimeDefaults.h"

#include "platform/KeyFileText.h"

#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

const QString kDefaultsGroup = QStringLiteral("Default Applications");

QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

}  // namespace

QString UserMimeAppsFile() { return configHome() + QStringLiteral("/mimeapps.list"); }

QStringList DesktopSpecificMimeAppsFiles() {
  QStringList files;
  // "ubuntu:GNOME" gives ubuntu-mimeapps.list, then gnome-mimeapps.list; an unset variable gives
  // no files.
  const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
  for (const QString& desktop : desktops)
    files.append(configHome() + u'/' + desktop.toLower() + QStringLiteral("-mimeapps.list"));
  return files;
}

QString MimeTypeForTypeName(const QString& typeName) {
  if (typeName.isEmpty())
    return {};
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + typeName, QMimeDatabase::MatchExtension);
  // For an extension it does not know the database answers with its default type, which would
  // match any unknown file.
  if (!type.isValid() || type.isDefault())
    return {};
  return type.name();
}

bool ReadDefaultHandler(const QString& file, const QString& mimeType, QString& rawValue) {
  rawValue.clear();
  KeyFileText text;
  if (!text.Load(file))
    return false;
  rawValue = text.RawValue(kDefaultsGroup, mimeType);
  return true;
}

QString FirstHandler(const QString& rawValue) {
  // Separators inside a desktop-file name cannot occur; the first item is the text before ";".
  return rawValue.section(u';', 0, 0).trimmed();
}

bool WriteDefaultHandler(const QString& file, const QString& mimeType, const QString& rawValue) {
  KeyFileText text;
  if (!text.Load(file))
    return false;
  if (rawValue.isEmpty())
    text.RemoveKey(kDefaultsGroup, mimeType);
  else
    text.SetRawValue(kDefaultsGroup, mimeType, rawValue);
  return text.Save(file);
}
