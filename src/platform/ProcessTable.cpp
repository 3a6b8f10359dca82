/*
 * Lists processes with their program files by resolving the exe links under /proc. One helper
 * reads such a link for a process number or for "self", and an empty result means that the link
 * could not be used.
 */
#include "platform/ProcessTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace {

QString programFileOf(const QString& pidText) {
  const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pidText));
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
  // readlink adds no terminator and cuts silently, so a completely filled buffer may hold a
  // truncated path.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
    return {};
  QString path = QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
  static const QString deletedMark = QStringLiteral(" (deleted)");
  // A file whose real name ends in the mark still exists under that name and keeps it.
  if (path.endsWith(deletedMark) && !QFileInfo::exists(path))
    path.chop(deletedMark.size());
  return path;
}

}  // namespace

QList<RunningProcess> RunningProcesses() {
  QList<RunningProcess> processes;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool isNumber = false;
    const qint64 pid = entry.toLongLong(&isNumber);
    if (!isNumber || pid <= 0)
      continue;
    const QString programFile = programFileOf(entry);
    if (!programFile.isEmpty())
      processes.append({pid, programFile});
  }
  return processes;
}

QString OwnProgramFile() {
  const QString viaProc = programFileOf(QStringLiteral("self"));
  if (!viaProc.isEmpty())
    return viaProc;
  return QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}
