#pragma once
// The running processes of the machine as /proc shows them to this user.
#include <QList>
#include <QString>

struct RunningProcess {
  qint64 pid = 0;
  // Canonical path of the program file the process runs. A program file that was replaced or
  // removed while it ran keeps its old path (the kernel's " (deleted)" mark is dropped), so a
  // copy started before a rebuild still counts as a copy of that file.
  QString programFile;
};

// Every process whose program file this user may read; kernel threads and other users'
// processes, whose program files are hidden, are left out.
QList<RunningProcess> RunningProcesses();

// The canonical path of this process's program file.
QString OwnProgramFile();
