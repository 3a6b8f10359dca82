/*
 * Holds one key file in memory as a GLib GKeyFile and converts between its UTF-8 text and Qt's
 * strings. Load swaps in a fresh Data and fills it from disk; the getters and setters work on that
 * copy alone, and changes reach the disk when Save writes what ToData serialises. The accessors
 * ask GLib for no error details, so a missing group or key reads as an empty value.
 */
#include "platform/KeyFileText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <glib.h>

#include <vector>

namespace {

struct CharsDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, CharsDeleter>;

struct ListDeleter {
  void operator()(gchar** list) const { g_strfreev(list); }
};
using GStrings = std::unique_ptr<gchar*, ListDeleter>;

// The result must outlive the pointer taken from it; as a temporary inside a GLib call it lasts
// until that call has returned.
QByteArray utf8(const QString& text) { return text.toUtf8(); }

QString fromG(const gchar* text) { return text ? QString::fromUtf8(text) : QString(); }

}  // namespace

struct KeyFileText::Data {
  GKeyFile* file = g_key_file_new();
  ~Data() { g_key_file_free(file); }
};

KeyFileText::KeyFileText() : d_(std::make_unique<Data>()) {}

// Defined here, where Data is complete; the unique_ptr could not delete it from the header.
KeyFileText::~KeyFileText() = default;

bool KeyFileText::Load(const QString& file) {
  // Goes first, so that a missing file leaves an empty text and not the keys of the file loaded
  // before.
  d_ = std::make_unique<Data>();
  QFile source(file);
  if (!source.exists())
    return true;
  if (!source.open(QIODevice::ReadOnly))
    return false;
  const QByteArray bytes = source.readAll();
  GError* error = nullptr;
  const gboolean loaded = g_key_file_load_from_data(
      d_->file, bytes.constData(), static_cast<gsize>(bytes.size()),
      GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), &error);
  if (error)
    g_error_free(error);
  // A parse that stops midway can leave the groups read before the bad line; dropping them keeps a
  // failed load empty.
  if (!loaded)
    d_ = std::make_unique<Data>();
  return loaded;
}

QByteArray KeyFileText::ToData() const {
  gsize length = 0;
  const GText data(g_key_file_to_data(d_->file, &length, nullptr));
  return data ? QByteArray(data.get(), static_cast<qsizetype>(length)) : QByteArray();
}

bool KeyFileText::Save(const QString& file, bool executable) const {
  // A link (a dotfile manager's, for example) stays a link: the file it names is replaced.
  QString target = file;
  const QFileInfo info(file);
  // A link to nowhere fails exists() and keeps its own path as the target, since canonicalFilePath
  // would give an empty one.
  if (info.isSymLink() && info.exists())
    target = info.canonicalFilePath();
  if (!QDir().mkpath(QFileInfo(target).absolutePath()))
    return false;
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly))
    return false;
  const QByteArray data = ToData();
  // Returning before commit discards QSaveFile's temporary file, and the old file stays as it was.
  if (out.write(data) != data.size())
    return false;
  QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther;
  if (executable)
    mode |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  // Set before commit, so the file already has its mode when it appears under its name.
  out.setPermissions(mode);
  return out.commit();
}

QString KeyFileText::RawValue(const QString& group, const QString& key) const {
  const GText value(g_key_file_get_value(d_->file, utf8(group).constData(), utf8(key).constData(), nullptr));
  return fromG(value.get());
}

void KeyFileText::SetRawValue(const QString& group, const QString& key, const QString& value) {
  g_key_file_set_value(d_->file, utf8(group).constData(), utf8(key).constData(), utf8(value).constData());
}

QString KeyFileText::String(const QString& group, const QString& key) const {
  const GText value(g_key_file_get_string(d_->file, utf8(group).constData(), utf8(key).constData(), nullptr));
  return fromG(value.get());
}

void KeyFileText::SetString(const QString& group, const QString& key, const QString& value) {
  g_key_file_set_string(d_->file, utf8(group).constData(), utf8(key).constData(), utf8(value).constData());
}

QStringList KeyFileText::List(const QString& group, const QString& key) const {
  gsize count = 0;
  const GStrings items(
      g_key_file_get_string_list(d_->file, utf8(group).constData(), utf8(key).constData(), &count, nullptr));
  QStringList result;
  for (gsize i = 0; items && i < count; ++i)
    result.append(fromG(items.get()[i]));
  return result;
}

void KeyFileText::SetList(const QString& group, const QString& key, const QStringList& items) {
  // Owns the UTF-8 text until GLib has copied it; the second vector only borrows pointers from
  // this one.
  std::vector<QByteArray> bytes;
  std::vector<const gchar*> pointers;
  for (const QString& item : items)
    bytes.push_back(utf8(item));
  for (const QByteArray& item : bytes)
    pointers.push_back(item.constData());
  // GLib escapes separators inside items and ends each item with one: "a;b" and "c" are stored as
  // a\;b;c;
  g_key_file_set_string_list(d_->file, utf8(group).constData(), utf8(key).constData(), pointers.data(),
                             pointers.size());
}

void KeyFileText::RemoveKey(const QString& group, const QString& key) {
  g_key_file_remove_key(d_->file, utf8(group).constData(), utf8(key).constData(), nullptr);
}
