#pragma once
// The start lock decides which process serves the user: the one that holds an exclusive flock
// on "JOVPlitkonEvent" in the user's runtime folder holds it for its whole run. The kernel drops
// the lock when its holder dies, however it dies, so a crashed copy never keeps the next one out.
//
// The lock file is opened close-on-exec: a child started by the holder (a restarted copy, a
// program started from the menus) must not inherit the lock and keep it after the holder ends.
#include <QString>

class StartLock {
 public:
  // The lock file: $XDG_RUNTIME_DIR/JOVPlitkonEvent, or /tmp/JOVPlitkonEvent-<uid> without a
  // runtime folder.
  static QString DefaultPath();

  explicit StartLock(QString path = DefaultPath());
  ~StartLock();
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;

  // Takes the lock, trying without blocking until waitMs milliseconds have passed (0: one try).
  // True when this object holds it afterwards (also when it held it already). A lock file that
  // cannot be used (not creatable, or owned by another user) counts as taken: coordination is
  // then impossible, and keeping the user out of the program would be worse than a second copy.
  bool TryAcquire(int waitMs);
  bool Held() const { return held_; }
  void Release();

  // Whether another open file holds the lock now: a serving copy runs. Does not keep the lock;
  // false while this object holds it.
  bool HeldElsewhere() const;

  const QString& Path() const { return path_; }

 private:
  int OpenLockFile() const;

  QString path_;
  int fd_ = -1;
  bool held_ = false;
};
