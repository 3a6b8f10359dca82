#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

std::unique_ptr<QSettings> g_store;
bool g_writable = true;

QSettings& openedStore() {
  if (!g_store)
    OpenSettingsStore();
  return *g_store;
}

// The text of a value, or nothing when the value is missing or not a plain string. QSettings
// hands back typed values for "@Variant(...)", "@ByteArray(...)" and unquoted comma lists;
// none of those was written by us, so they read as missing.
std::optional<QString> storedText(QSettings& store, const QString& key) {
  if (key.isEmpty())
    return std::nullopt;
  const QVariant value = store.value(key);
  if (value.typeId() != QMetaType::QString)
    return std::nullopt;
  return value.toString();
}

// Registry value names of a list are "0", "1", ...; QSettings returns names sorted as text
// ("10" before "2"), so numbers are put back in numeric order. Names that are not numbers
// follow in text order.
void sortValueNames(QStringList& names) {
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    bool aNumber = false;
    bool bNumber = false;
    const qulonglong an = a.toULongLong(&aNumber);
    const qulonglong bn = b.toULongLong(&bNumber);
    if (aNumber != bNumber)
      return aNumber;
    if (aNumber && an != bn)
      return an < bn;
    return a < b;
  });
}

}  // namespace

bool OpenSettingsStore() {
  CloseSettingsStore();
  // QSettings caches the user-scope folder the first time it is asked; setting it each time
  // makes the store follow the environment as it is now (tests point it at a private folder).
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  g_store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                        QStringLiteral("JOV"), QStringLiteral("Plitkon"));
  g_store->setFallbacksEnabled(false);
  // The file is read on first access; its status is known only after that.
  g_store->contains(QStringLiteral("ReStart"));
  if (g_store->status() != QSettings::FormatError)
    return true;

  // A damaged file: keep it beside the store for the curious and start from defaults. When it
  // cannot be moved, its contents are still ignored; the run will find out at its first write
  // whether the file can be replaced.
  const QString path = g_store->fileName();
  const QString aside = path + QStringLiteral(".damaged");
  QFile::remove(aside);
  if (QFile::rename(path, aside)) {
    g_store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                          QStringLiteral("JOV"), QStringLiteral("Plitkon"));
    g_store->setFallbacksEnabled(false);
  } else {
    g_store->clear();
  }
  return false;
}

void CloseSettingsStore() {
  if (!g_store)
    return;
  g_store->sync();
  g_store.reset();
}

bool SyncSettingsStore() {
  QSettings& store = openedStore();
  store.sync();
  return store.status() == QSettings::NoError;
}

QString SettingsFilePath() {
  return openedStore().fileName();
}

QSettings& SettingsStore() {
  return openedStore();
}

bool ReadBool(const QString& key, bool defaultValue) {
  return ReadInteger(key, defaultValue ? 1 : 0) != 0;
}

void WriteBool(const QString& key, bool value) {
  WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int ReadInteger(const QString& key, int defaultValue) {
  const std::optional<QString> text = storedText(openedStore(), key);
  if (!text)
    return defaultValue;
  bool ok = false;
  const int value = text->trimmed().toInt(&ok, 10);
  return ok ? value : defaultValue;
}

int ReadIntegerInRange(const QString& key, int defaultValue, int lowest, int highest) {
  const int value = ReadInteger(key, defaultValue);
  if (value < lowest)
    return lowest;
  if (value > highest)
    return highest;
  return value;
}

void WriteInteger(const QString& key, int value) {
  WriteString(key, QString::number(value));
}

QString ReadString(const QString& key, const QString& defaultValue) {
  return storedText(openedStore(), key).value_or(defaultValue);
}

void WriteString(const QString& key, const QString& value) {
  if (key.isEmpty())
    return;
  openedStore().setValue(key, value);
}

bool ReadStringList(const QString& subkey, QStringList& target, int maximumCount) {
  target.clear();
  if (subkey.isEmpty())
    return false;
  QSettings& store = openedStore();
  store.beginGroup(subkey);
  QStringList names = store.childKeys();
  sortValueNames(names);
  const qsizetype wanted =
      maximumCount > 0 ? std::min<qsizetype>(maximumCount, names.size()) : names.size();
  // A value that is not text is passed over rather than ending the list there, so one
  // damaged entry does not cost the rest of the history.
  for (const QString& name : std::as_const(names)) {
    if (target.size() >= wanted)
      break;
    if (const std::optional<QString> text = storedText(store, name))
      target.append(*text);
  }
  store.endGroup();
  return !target.isEmpty();
}

void WriteStringList(const QString& subkey, const QStringList& list, int maximumCount) {
  if (!g_writable || subkey.isEmpty())
    return;
  QSettings& store = openedStore();
  store.remove(subkey);
  if (list.isEmpty())
    return;
  const qsizetype count =
      maximumCount > 0 ? std::min<qsizetype>(maximumCount, list.size()) : list.size();
  store.beginGroup(subkey);
  for (qsizetype i = 0; i < count; ++i)
    store.setValue(QString::number(i), list.at(i));
  store.endGroup();
}

void EraseSettingsSection() {
  QSettings& store = openedStore();
  store.clear();
  store.sync();
}

bool SettingsWritable() {
  return g_writable;
}

void SetSettingsWritable(bool writable) {
  g_writable = writable;
}
