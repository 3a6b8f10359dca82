#pragma once
// Random-access bytes for the tag and playlist readers: a file, or a buffer in memory (tests
// and fuzzers). Reads never go past the end; a failed read simply returns fewer bytes.
#include <QString>
#include <QtGlobal>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual qint64 Size() const = 0;
  // Copies up to count bytes from position pos into buffer. Returns how many were copied: less
  // than count at the end of the data or on a read error, 0 for a position outside the data.
  virtual qint64 ReadAt(qint64 pos, void* buffer, qint64 count) = 0;

  // Reads exactly count bytes at pos; false on a short read.
  bool ReadExactly(qint64 pos, void* buffer, qint64 count) {
    return count >= 0 && ReadAt(pos, buffer, count) == count;
  }
};

class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const void* data, qint64 size)
      : data_(static_cast<const uchar*>(data)), size_(size < 0 ? 0 : size) {}
  qint64 Size() const override { return size_; }
  qint64 ReadAt(qint64 pos, void* buffer, qint64 count) override;

 private:
  const uchar* data_;
  qint64 size_;
};

// A regular file opened read-only (symbolic links followed; pipes, devices and folders are
// refused, so opening never blocks). Small reads are served from one cached block, so a
// reader that walks a tag byte by byte costs one system call per block, not per byte.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(const QString& path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  qint64 Size() const override { return size_; }
  qint64 ReadAt(qint64 pos, void* buffer, qint64 count) override;

 private:
  static constexpr qint64 kBlock = 4096;
  qint64 ReadFromFile(qint64 pos, void* buffer, qint64 count);

  int fd_ = -1;
  qint64 size_ = 0;
  qint64 blockPos_ = 0;
  qint64 blockLength_ = 0;
  uchar block_[kBlock];
};
