// The start lock: one holder at a time, and a holder that dies, however it dies, leaves the
// lock free for the next start.
#include "platform/StartLock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartLockTest : public ::testing::Test {
 protected:
  QString path() const { return dir_.filePath(QStringLiteral("JOVPlitkonEvent")); }
  QTemporaryDir dir_;
};

TEST_F(StartLockTest, OneHolderAtATimeAndTheNextAfterRelease) {
  StartLock first(path());
  StartLock second(path());
  EXPECT_FALSE(second.HeldElsewhere()) << "nobody holds it yet";
  ASSERT_TRUE(first.TryAcquire(0));
  EXPECT_TRUE(second.HeldElsewhere());
  EXPECT_FALSE(second.TryAcquire(30)) << "a second holder must wait for the first";
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_TRUE(second.TryAcquire(0));
  EXPECT_TRUE(first.HeldElsewhere());
}

TEST_F(StartLockTest, AWaitEndsWithTheLockOnceTheHolderLetsGo) {
  StartLock first(path());
  ASSERT_TRUE(first.TryAcquire(0));
  StartLock second(path());
  // The holder gives up from another thread while the second one waits.
  std::thread releaser([&first] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first.Release();
  });
  EXPECT_TRUE(second.TryAcquire(5000));
  releaser.join();
}

TEST_F(StartLockTest, AHolderKilledOutrightLeavesTheLockFree) {
  const QByteArray file = QFile::encodeName(path());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls between fork and the end: the parent has threads.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
      (void)::write(ready[1], "x", 1);
    for (;;)
      ::pause();
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);

  StartLock next(path());
  EXPECT_TRUE(next.HeldElsewhere());
  EXPECT_FALSE(next.TryAcquire(0));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(next.HeldElsewhere());
  EXPECT_TRUE(next.TryAcquire(0));
}

TEST_F(StartLockTest, TheHeldLockIsClosedOnExec) {
  // A program the serving copy starts (a restarted copy, say) must not inherit the lock and
  // keep it after the serving copy has ended.
  StartLock holder(path());
  ASSERT_TRUE(holder.TryAcquire(0));
  int found = 0;
  const QByteArray wanted = QFile::encodeName(QFileInfo(path()).canonicalFilePath());
  for (int fd = 0; fd < 1024; ++fd) {
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || QByteArray(target, length) != wanted)
      continue;
    ++found;
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(StartLockTest, TheLockFileIsPrivateToTheUser) {
  StartLock lock(path());
  ASSERT_TRUE(lock.TryAcquire(0));
  EXPECT_EQ(QFile::permissions(path()) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

}  // namespace
