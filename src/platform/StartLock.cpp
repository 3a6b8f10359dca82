#include "platform/StartLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRetryMs = 2;

bool ownedByUs(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

}  // namespace

QString StartLock::DefaultPath() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty())
    return QFile::decodeName(runtime) + QStringLiteral("/JOVPlitkonEvent");
  return QStringLiteral("/tmp/JOVPlitkonEvent-%1").arg(::geteuid());
}

StartLock::StartLock(QString path) : path_(std::move(path)) {}

StartLock::~StartLock() { Release(); }

int StartLock::OpenLockFile() const {
  // O_NOFOLLOW: in a shared folder another user's symbolic link must not choose our file.
  const int fd = ::open(QFile::encodeName(path_).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return -1;
  if (!ownedByUs(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool StartLock::TryAcquire(int waitMs) {
  if (held_)
    return true;
  const int fd = OpenLockFile();
  if (fd < 0) {
    held_ = true;
    return true;
  }
  const QDeadlineTimer deadline(std::max(0, waitMs));
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      held_ = true;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      ::close(fd);
      held_ = true;
      return true;
    }
    if (deadline.hasExpired())
      break;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kRetryMs, std::max<qint64>(1, deadline.remainingTime()))));
  }
  ::close(fd);
  return false;
}

void StartLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  fd_ = -1;
  held_ = false;
}

bool StartLock::HeldElsewhere() const {
  if (held_)
    return false;
  const int fd = OpenLockFile();
  if (fd < 0)
    return false;
  // flock locks belong to the open file, so this second open competes even with a lock of
  // this very process; the probe lock is given back at once.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return !free;
}
