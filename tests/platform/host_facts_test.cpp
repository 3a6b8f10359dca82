// Facts about the user, the machine and the system.
#include "platform/HostFacts.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the readers of system facts in two ways: the os-release parser is given small files
// written to a temporary folder, and the facts of the running machine are compared with Qt's own
// answers or with a rule they must keep, such as a trailing slash. The parser test rewrites one
// path, so the file has to be closed before each read for its bytes to be on disk.
TEST(OsRelease, ReadsNameAndVersionInEveryQuotingStyle) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.path() + QStringLiteral("/os-release"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The commented NAME and PRETTY_NAME stand before the real key, so a search for "NAME=" that
  // ignored where a line begins would return the wrong value.
  file.write("# NAME=Commented\n"
             "PRETTY_NAME=\"Something else\"\n"
             "NAME=\"Debian \\\"GNU\\\"/Linux\"\n"
             "VERSION_ID='12'\n"
             "ID=debian\n");
  file.close();
  const OsRelease release = ReadOsRelease(file.fileName());
  EXPECT_EQ(release.name, QStringLiteral("Debian \"GNU\"/Linux"));
  EXPECT_EQ(release.versionId, QStringLiteral("12"));

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("NAME=Arch\n");
  file.close();
  EXPECT_EQ(ReadOsRelease(file.fileName()).name, QStringLiteral("Arch"));
  EXPECT_TRUE(ReadOsRelease(file.fileName()).versionId.isEmpty());

  const OsRelease missing = ReadOsRelease(folder.path() + QStringLiteral("/missing"));
  EXPECT_TRUE(missing.name.isEmpty());
  EXPECT_TRUE(missing.versionId.isEmpty());
}

TEST(HostFacts, AgreeWithWhatTheSystemReportsElsewhere) {
  EXPECT_EQ(KernelRelease(), QSysInfo::kernelVersion());
  EXPECT_EQ(HostName(), QSysInfo::machineHostName());
  EXPECT_EQ(LoginName(), QFileInfo(QStringLiteral("/proc/self")).owner());
  EXPECT_FALSE(UserFullName().contains(u','));
  EXPECT_TRUE(ProgramFileFolder().endsWith(u'/'));
  EXPECT_TRUE(ProgramDataFolder().endsWith(u'/'));
  const qint64 first = MillisecondsSinceBoot();
  EXPECT_GT(first, 0);
  // Both readings may fall in the same millisecond, so equality is allowed.
  EXPECT_GE(MillisecondsSinceBoot(), first);
}

}  // namespace
