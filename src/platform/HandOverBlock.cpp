/*
 * Passes a text between processes of one user through a named shared memory object. An object
 * becomes usable through Create or Open, which check the descriptor, map it and then close it, so
 * that view_ alone tells whether the block is open. Reading and writing go through a local image
 * of the whole block. Close undoes either start, and takes the name away only for the creator.
 */
#include "platform/HandOverBlock.h"

#include <QFile>
#include <QStringView>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Image = std::array<unsigned char, HandOverBlock::kSize>;

QByteArray nameBytes(const QString& name) { return QFile::encodeName(name); }

// A block someone else could read or write is not ours to trust: another user may have
// created the name first, in the hope that we hand our paths to it or take requests from it.
bool trustworthy(int fd) {
  // Asks about the open descriptor, not the name, so the answer holds for the very object that
  // gets mapped. Mode 0640, for instance, leaves 040 under the mask 077 and is refused.
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0 && info.st_size == HandOverBlock::kSize;
}

void* mapWhole(int fd) {
  void* view = ::mmap(nullptr, HandOverBlock::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return view == MAP_FAILED ? nullptr : view;
}

}  // namespace

QString HandOverBlock::DefaultName() {
  return QStringLiteral("/JOVPlitkonMap-%1").arg(::geteuid());
}

bool HandOverBlock::Exists(const QString& name) {
  const int fd = ::shm_open(nameBytes(name).constData(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

void HandOverBlock::Remove(const QString& name) { ::shm_unlink(nameBytes(name).constData()); }

HandOverBlock::HandOverBlock(QString name) : name_(std::move(name)) {}

HandOverBlock::~HandOverBlock() { Close(); }

bool HandOverBlock::Create() {
  Close();
  Remove(name_);
  // O_EXCL makes this fail if another process has created the name since the removal above, so an
  // existing block is never adopted.
  const int fd = ::shm_open(nameBytes(name_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  // The umask may only have taken bits away; make sure nobody else got any.
  const bool ready = ::fchmod(fd, 0600) == 0 && ::ftruncate(fd, kSize) == 0 && trustworthy(fd);
  view_ = ready ? mapWhole(fd) : nullptr;
  ::close(fd);
  if (!view_) {
    // owner_ is still false here, so Close would leave the new name behind.
    Remove(name_);
    return false;
  }
  owner_ = true;
  std::memset(view_, 0, kSize);
  return true;
}

bool HandOverBlock::Open() {
  Close();
  const int fd = ::shm_open(nameBytes(name_).constData(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0)
    return false;
  view_ = trustworthy(fd) ? mapWhole(fd) : nullptr;
  ::close(fd);
  return view_ != nullptr;
}

void HandOverBlock::Close() {
  if (view_)
    ::munmap(view_, kSize);
  view_ = nullptr;
  if (owner_)
    Remove(name_);
  owner_ = false;
}

bool HandOverBlock::ReadText(QString& text) const {
  text.clear();
  if (!view_)
    return false;
  Image image;
  std::memcpy(image.data(), view_, kSize);
  std::array<char16_t, kSize / 2> units;
  // Unit i comes from bytes 2i and 2i+1, low byte first: 41 00 gives "A" on any processor.
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = qFromLittleEndian<char16_t>(image.data() + 2 * i);
  const auto end = std::find(units.begin(), units.end(), u'\0');
  if (end == units.end())
    return false;
  const QStringView found(units.data(), end - units.begin());
  if (!found.isValidUtf16())
    return false;
  text = found.toString();
  return true;
}

bool HandOverBlock::WriteText(const QString& text) {
  if (!view_ || text.size() > kMaxUnits)
    return false;
  // The zeroed image supplies the terminator and the tail: "AB" fills bytes 0 to 3, and 4 to 8191
  // stay zero.
  Image image{};
  for (qsizetype i = 0; i < text.size(); ++i)
    qToLittleEndian<char16_t>(text.at(i).unicode(), image.data() + 2 * i);
  std::memcpy(view_, image.data(), kSize);
  return true;
}
