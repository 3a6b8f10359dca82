/*
 * Turns meminfo lines into byte counts in one pass; a line without a usable number is skipped and
 * costs only its own figure.
 */
#include "platform/MemoryStatus.h"

#include <QFile>

#include <limits>

bool ReadMemoryStatus(MemoryStatus& status, const QString& file) {
  status = {};
  QFile source(file);
  if (!source.open(QIODevice::ReadOnly))
    return false;
  bool total = false;
  // Lines read "MemTotal:       16314204 kB".
  for (const QByteArray& line : source.readAll().split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
      continue;
    const QByteArray name = line.left(colon);
    // The padding collapses, so the header's sample line splits into "16314204" and "kB" and gives
    // 16705744896 bytes. A line without a unit keeps its number unscaled.
    const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
    bool ok = false;
    qint64 value = fields.value(0).toLongLong(&ok);
    if (!ok || value < 0)
      continue;
    if (fields.value(1) == "kB") {
      // Checked before multiplying, because signed overflow is undefined.
      if (value > std::numeric_limits<qint64>::max() / 1024)
        continue;
      value *= 1024;
    }
    if (name == "MemTotal") {
      status.totalPhysical = value;
      total = true;
    } else if (name == "MemAvailable") {
      status.availablePhysical = value;
    } else if (name == "SwapTotal") {
      status.totalPageFile = value;
    } else if (name == "SwapFree") {
      status.availablePageFile = value;
    }
  }
  return total;
}
