// The process table as /proc shows it.
#include "platform/ProcessTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the process list against two processes whose program file is known: the test itself, and
// a child whose file is deleted while it runs. Each test takes a fresh list from RunningProcesses
// and looks up its pid with find, which returns a pointer into that list, or null if the pid is
// absent, so the list must outlive the pointer.
const RunningProcess* find(const QList<RunningProcess>& processes, qint64 pid) {
  const auto it = std::find_if(processes.begin(), processes.end(),
                               [pid](const RunningProcess& p) { return p.pid == pid; });
  return it == processes.end() ? nullptr : &*it;
}

TEST(ProcessTable, ListsThisProcessWithItsCanonicalProgramFile) {
  const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  EXPECT_EQ(OwnProgramFile(), own);
  const QList<RunningProcess> processes = RunningProcesses();
  const RunningProcess* self = find(processes, QCoreApplication::applicationPid());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->programFile, own);
}

// A copy started before its program file was replaced is still a copy of that file.
TEST(ProcessTable, KeepsThePathOfAProgramFileRemovedWhileItRuns) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString program = folder.path() + QStringLiteral("/Спящий 'sleep'");
  ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
  ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
  QProcess child;
  child.start(program, {QStringLiteral("30")});
  ASSERT_TRUE(child.waitForStarted());
  // Must come after the start is confirmed, since a missing file cannot be executed. From here
  // Linux adds " (deleted)" to the target of the child's /proc exe link.
  ASSERT_TRUE(QFile::remove(program));

  const QList<RunningProcess> processes = RunningProcesses();
  const RunningProcess* found = find(processes, child.processId());
  ASSERT_NE(found, nullptr);
  // canonicalFilePath() returns an empty string for a missing file, so the folder, which still
  // exists, is resolved and the name appended.
  EXPECT_EQ(found->programFile, QFileInfo(folder.path()).canonicalFilePath() + QStringLiteral("/Спящий 'sleep'"));
  child.kill();
  child.waitForFinished();
}

}  // namespace
