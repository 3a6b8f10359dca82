// The system information gathered at start, and counting the running copies of a program.
#include "settings_private_home.h"

#include "shell/SystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>

#include <memory>
#include <vector>

namespace {

using SystemInformationAtStart = PrivateSettingsHome;

// The gathering runs first and SystemInfo() is read after it, so the checks see values collected
// inside this test.
TEST_F(SystemInformationAtStart, NamesTheUserTheMachineAndTheSystem) {
  GatherSystemInformation();
  const SystemInformation& info = SystemInfo();
  EXPECT_FALSE(info.UserName.isEmpty());
  EXPECT_FALSE(info.RegisteredOwner.isEmpty());
  EXPECT_TRUE(info.RegisteredOrganization.isEmpty());
  // A machine without a host name is expected to show as "Computer", so the field is filled either
  // way.
  EXPECT_EQ(info.ComputerName, QSysInfo::machineHostName().isEmpty() ? QStringLiteral("Computer")
                                                                      : QSysInfo::machineHostName());
  EXPECT_TRUE(info.WindowsVersionText.contains(QStringLiteral(" версия "))) << info.WindowsVersionText.toStdString();
  // The end of the text is built from the running kernel's version, so the check holds on any
  // machine.
  EXPECT_TRUE(info.WindowsVersionText.endsWith(QStringLiteral(" (сборка ") + QSysInfo::kernelVersion() + u')'))
      << info.WindowsVersionText.toStdString();
  // applicationDirPath() has no slash at its end while ProgramDir carries one, so a file name can
  // be appended to it directly.
  EXPECT_EQ(info.ProgramDir, QCoreApplication::applicationDirPath() + u'/');
}

// Copies of a program whose path holds Cyrillic letters, blanks and quotes, started twice.
class RunningCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    program_ = folder_.path() + QStringLiteral("/Мой 'спящий' \"sleep\"");
    // A private copy keeps other running sleep processes out of the count, because they run from a
    // different file.
    ASSERT_TRUE(QFile::copy(sleep, program_));
    ASSERT_TRUE(QFile::setPermissions(program_, QFile::permissions(program_) | QFile::ExeOwner));
  }
  void TearDown() override {
    // kill() returns before the process has ended. Waiting makes sure that no copy is still
    // running from folder_ when the folder is removed.
    for (auto& process : copies_) {
      process->kill();
      process->waitForFinished();
    }
  }
  // A failed ASSERT here leaves just this function and not the test; the copy is then missing from
  // copies_ and the counts that follow fail as well.
  void startCopy() {
    auto process = std::make_unique<QProcess>();
    process->start(program_, {QStringLiteral("30")});
    ASSERT_TRUE(process->waitForStarted());
    copies_.push_back(std::move(process));
  }

  // Declared before copies_ and therefore destroyed after it.
  QTemporaryDir folder_;
  QString program_;
  std::vector<std::unique_ptr<QProcess>> copies_;
};

TEST_F(RunningCopies, AreCountedByTheirProgramFile) {
  EXPECT_EQ(CountProcessesOfFile(program_, false), 0);
  startCopy();
  startCopy();
  EXPECT_EQ(CountProcessesOfFile(program_, false), 2);
  // The same file through another spelling of its path.
  EXPECT_EQ(CountProcessesOfFile(folder_.path() + QStringLiteral("/./Мой 'спящий' \"sleep\""), false), 2);
  // Bringing another program's windows forward without a desktop to ask does no harm.
  EXPECT_EQ(CountProcessesOfFile(program_, true), 2);
}

TEST_F(RunningCopies, IncludeThisProcessAndIgnoreFilesThatAreNoPrograms) {
  // At least one rather than exactly one, since the test program itself may be running several
  // times at once.
  EXPECT_GE(CountProcessesOfFile(QCoreApplication::applicationFilePath(), false), 1);
  // The file exists but no process runs it, so the count is 0, as for a missing file and an empty
  // name below.
  QFile document(folder_.path() + QStringLiteral("/song.mp3"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.close();
  EXPECT_EQ(CountProcessesOfFile(document.fileName(), false), 0);
  EXPECT_EQ(CountProcessesOfFile(folder_.path() + QStringLiteral("/missing"), false), 0);
  EXPECT_EQ(CountProcessesOfFile(QString(), false), 0);
}

TEST(VolumeControlProgram, IsTheFirstKnownProgramOnThePath) {
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  ScopedEnvironment path("PATH", QFile::encodeName(bin.path()));
  EXPECT_TRUE(FindVolumeControlProgram().isEmpty());
  // The program made second is the one expected, and it also sorts after the other by name. The
  // choice therefore follows neither the order of creation nor the alphabet.
  for (const char* name : {"mate-volume-control", "pavucontrol-qt"}) {
    QFile program(bin.path() + u'/' + QString::fromLatin1(name));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    // A newly written file has no execute bit, and without it the file would not count as a
    // program.
    program.setPermissions(program.permissions() | QFile::ExeOwner);
  }
  EXPECT_EQ(FindVolumeControlProgram(), bin.path() + QStringLiteral("/pavucontrol-qt"));
}

}  // namespace
