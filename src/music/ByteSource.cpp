/*
 * Reads bytes at a given position from memory or an open file, clipped to the size taken at
 * construction. The file reader keeps its last small read as a block and calls pread when a
 * request is not wholly inside it. No seek position is kept, so reads may come in any order.
 */
#include "music/ByteSource.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

qint64 MemoryByteSource::ReadAt(qint64 pos, void* buffer, qint64 count) {
  if (pos < 0 || count <= 0 || pos >= size_)
    return 0;
  const qint64 n = std::min(count, size_ - pos);
  std::memcpy(buffer, data_ + pos, static_cast<size_t>(n));
  return n;
}

FileByteSource::FileByteSource(const QString& path) {
  if (path.isEmpty())
    return;
  // Without O_NONBLOCK, opening a pipe would wait for a writer before fstat could refuse it.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  size_ = static_cast<qint64>(st.st_size);
}

FileByteSource::~FileByteSource() {
  if (fd_ >= 0)
    ::close(fd_);
}

qint64 FileByteSource::ReadFromFile(qint64 pos, void* buffer, qint64 count) {
  qint64 done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::pread(fd_, out + done, static_cast<size_t>(count - done),
                              static_cast<off_t>(pos + done));
    // An interrupted call is repeated; end of file or another error keeps the bytes gathered so
    // far.
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += n;
  }
  return done;
}

qint64 FileByteSource::ReadAt(qint64 pos, void* buffer, qint64 count) {
  if (fd_ < 0 || pos < 0 || count <= 0 || pos >= size_)
    return 0;
  count = std::min(count, size_ - pos);
  if (pos >= blockPos_ && pos + count <= blockPos_ + blockLength_) {
    std::memcpy(buffer, block_ + (pos - blockPos_), static_cast<size_t>(count));
    return count;
  }
  if (count >= kBlock)
    return ReadFromFile(pos, buffer, count);
  blockPos_ = pos;
  // A failed read leaves a length of 0, so the next request goes to the file again.
  blockLength_ = ReadFromFile(pos, block_, std::min(kBlock, size_ - pos));
  const qint64 n = std::min(count, blockLength_);
  std::memcpy(buffer, block_, static_cast<size_t>(n));
  return n;
}
