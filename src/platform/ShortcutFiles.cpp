/*
 * Finds where a shortcut leads. A symbolic link is answered from the file system alone, while a
 * regular file with the suffix desktop goes through GLib's parser. The result is cleared first, so
 * nothing survives in it from an earlier call.
 */
#include "platform/ShortcutFiles.h"

// GLib's key-file reader is the freedesktop desktop-entry parser (locale keys, escapes).
#include <glib.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace {

struct GFreeDeleter {
  void operator()(void* pointer) const { g_free(pointer); }
};
using GString = std::unique_ptr<gchar, GFreeDeleter>;

constexpr const char* kGroup = "Desktop Entry";

QString keyText(GKeyFile* file, const char* key, bool localized) {
  GString value(localized ? g_key_file_get_locale_string(file, kGroup, key, nullptr, nullptr)
                          : g_key_file_get_string(file, kGroup, key, nullptr));
  return value ? QString::fromUtf8(value.get()) : QString();
}

bool readDesktopLink(const QString& path, ShortcutFields& fields) {
  std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), &g_key_file_free);
  const QByteArray encoded = QFile::encodeName(path);
  if (!g_key_file_load_from_file(file.get(), encoded.constData(), G_KEY_FILE_NONE, nullptr))
    return false;
  if (keyText(file.get(), "Type", false) != u"Link")
    return false;
  const QString url = keyText(file.get(), "URL", false);
  const QUrl parsed(url, QUrl::StrictMode);
  fields.target = parsed.isLocalFile() ? parsed.toLocalFile() : url;
  fields.description = keyText(file.get(), "Comment", true);
  fields.workingFolder = keyText(file.get(), "Path", false);
  return true;
}

}  // namespace

bool ReadShortcutFile(const QString& path, ShortcutFields& fields) {
  fields = {};
  const QFileInfo info(path);
  // Tested before isFile(), which follows links: a link to a desktop entry gives that entry's
  // path, and a dangling link still has a target.
  if (info.isSymLink()) {
    fields.target = info.symLinkTarget();
    return !fields.target.isEmpty();
  }
  if (!info.isFile() || info.suffix().compare(u"desktop", Qt::CaseInsensitive) != 0)
    return false;
  return readDesktopLink(path, fields);
}
