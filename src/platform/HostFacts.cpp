/*
 * Answers each question by asking the system afresh; no result is kept between calls. Failures
 * come back as empty strings, empty fields or 0, so callers have no separate error to check. The
 * two user names share one password lookup and differ only in the function that picks the field,
 * while the data folder is worked out from the program's own folder.
 */
#include "platform/HostFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#ifndef PLITKON_DATA_DIR
#define PLITKON_DATA_DIR "/usr/local/share/plitkon"
#endif

namespace {

// getpwuid_r with a buffer that grows until the entry fits.
template <typename Take>
QString fromPasswordEntry(Take take) {
  // sysconf gives -1 when it has no suggestion; the search then starts at 1024 bytes.
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  for (;;) {
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // Doubling ends at 1 MiB, ten steps up from 1024. An entry that still does not fit falls
    // through to the error return below.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // A user without an entry is reported as error 0 with a null result, so both need testing.
    if (error != 0 || found == nullptr)
      return {};
    // The entry's strings point into buffer, which dies on return: take must copy what it wants.
    return take(*found);
  }
}

// A value of os-release: shell-style, optionally in single or double quotes, with backslash
// escapes inside double quotes.
QString unquoteOsReleaseValue(QStringView raw) {
  raw = raw.trimmed();
  // The length test keeps a lone quote from counting as both opening and closing.
  if (raw.size() >= 2 && raw.front() == u'\'' && raw.back() == u'\'')
    return raw.mid(1, raw.size() - 2).toString();
  if (raw.size() >= 2 && raw.front() == u'"' && raw.back() == u'"') {
    raw = raw.mid(1, raw.size() - 2);
    QString value;
    for (qsizetype i = 0; i < raw.size(); ++i) {
      // The character after a backslash is taken literally, so a\"b becomes a"b; a backslash at
      // the very end is kept.
      if (raw[i] == u'\\' && i + 1 < raw.size())
        ++i;
      value.append(raw[i]);
    }
    return value;
  }
  return raw.toString();
}

bool holdsProgramData(const QString& folder) {
  const QDir dir(folder);
  return dir.exists(QStringLiteral("Sound")) || dir.exists(QStringLiteral("Picture")) ||
         dir.exists(QStringLiteral("readme.html"));
}

QString withSlash(QString folder) {
  if (!folder.endsWith(u'/'))
    folder.append(u'/');
  return folder;
}

}  // namespace

QString LoginName() {
  return fromPasswordEntry([](const passwd& entry) { return QString::fromLocal8Bit(entry.pw_name); });
}

QString UserFullName() {
  return fromPasswordEntry([](const passwd& entry) {
    const QString comment = QString::fromLocal8Bit(entry.pw_gecos ? entry.pw_gecos : "");
    // "Full Name,Room 5" gives "Full Name".
    return comment.section(u',', 0, 0).trimmed();
  });
}

QString HostName() {
  // One byte fewer is offered than the zeroed array holds, so a cut-off name still ends in a zero.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0)
    return {};
  return QString::fromLocal8Bit(name);
}

OsRelease ReadOsRelease(const QString& path) {
  QFile file(path.isEmpty() ? QStringLiteral("/etc/os-release") : path);
  // Only the default path has a fallback; a given path that cannot be opened yields empty fields.
  if (!file.open(QIODevice::ReadOnly) && path.isEmpty()) {
    file.setFileName(QStringLiteral("/usr/lib/os-release"));
    file.open(QIODevice::ReadOnly);
  }
  OsRelease release;
  if (!file.isOpen())
    return release;
  // The file is a few hundred bytes; a limit keeps a wrong path (a device, a huge file) harmless.
  const QString text = QString::fromUtf8(file.read(64 * 1024));
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    const qsizetype equals = line.indexOf(u'=');
    // Skips lines without "=" (-1) and those with nothing before it (0).
    if (line.startsWith(u'#') || equals <= 0)
      continue;
    const QStringView key = line.left(equals);
    if (key == u"NAME")
      release.name = unquoteOsReleaseValue(line.mid(equals + 1));
    else if (key == u"VERSION_ID")
      release.versionId = unquoteOsReleaseValue(line.mid(equals + 1));
  }
  return release;
}

QString KernelRelease() {
  utsname names{};
  if (::uname(&names) != 0)
    return {};
  return QString::fromLocal8Bit(names.release);
}

QString ProgramFileFolder() {
  return withSlash(QCoreApplication::applicationDirPath());
}

QString ProgramDataFolder() {
  const QString beside = ProgramFileFolder();
  if (holdsProgramData(beside))
    return beside;
  return withSlash(QStringLiteral(PLITKON_DATA_DIR));
}

qint64 MillisecondsSinceBoot() {
  timespec now{};
  if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
    return 0;
  // 12 s and 345678901 ns give 12000 + 345 = 12345.
  return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
