#pragma once
// Files of the freedesktop "key file" family (desktop entries, mimeapps.list) read and written
// through GLib's GKeyFile, which keeps the groups, keys, comments and translations of other
// programs as they were. Files are replaced atomically: a reader sees the old or the new file,
// never a part of one. A file that is a symbolic link keeps being one; its target is replaced.
#include <QString>
#include <QStringList>

#include <memory>

class KeyFileText {
 public:
  KeyFileText();
  ~KeyFileText();
  KeyFileText(const KeyFileText&) = delete;
  KeyFileText& operator=(const KeyFileText&) = delete;

  // Loads the file; a missing file gives an empty text and true. False for a file that exists
  // but cannot be read or parsed (nothing should then be written over it).
  bool Load(const QString& file);
  // Writes the text to the file atomically, creating missing folders; with executable the
  // file gets the mode 0755 (launchers must be executable to be trusted), else 0644.
  bool Save(const QString& file, bool executable = false) const;

  // The value as written in the file (escapes kept), or empty.
  QString RawValue(const QString& group, const QString& key) const;
  void SetRawValue(const QString& group, const QString& key, const QString& value);
  // The value with the string escapes (\s, \n, \t, \r, \\) resolved, or empty.
  QString String(const QString& group, const QString& key) const;
  // Stores a string, escaping what the format needs.
  void SetString(const QString& group, const QString& key, const QString& value);
  // A ";"-separated list (escaped separators inside items resolved), or empty.
  QStringList List(const QString& group, const QString& key) const;
  void SetList(const QString& group, const QString& key, const QStringList& items);
  void RemoveKey(const QString& group, const QString& key);

  QByteArray ToData() const;

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};
