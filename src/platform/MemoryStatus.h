#pragma once
// The machine's memory as /proc/meminfo reports it, in bytes. The "page file" of the figures
// is the swap space.
#include <QString>

struct MemoryStatus {
  qint64 totalPhysical = 0;
  qint64 availablePhysical = 0;  // MemAvailable
  qint64 totalPageFile = 0;      // SwapTotal
  qint64 availablePageFile = 0;  // SwapFree
};

// Reads the figures from a meminfo file (default /proc/meminfo). False when the file cannot be
// read or lacks MemTotal; missing other lines leave their figures 0.
bool ReadMemoryStatus(MemoryStatus& status, const QString& file = QStringLiteral("/proc/meminfo"));
