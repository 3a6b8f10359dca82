/*
 * Finds the size and last write time of files through the system's stat calls, turning a QString
 * into a zero-terminated UTF-8 name first. FindFileEntry does one look-up and keeps no state.
 * FileLookup holds the last folder's descriptor between calls: normally the first file of a folder
 * goes by its full path, the second opens the folder, and later ones are asked for relative to it.
 * When the folder can't be opened, the full path serves instead.
 */
#include "music/FileFacts.h"

#include <QFile>
#include <QStringEncoder>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool FactsOf(const struct stat& st, FileFacts& facts) {
  if (!S_ISREG(st.st_mode))
    return false;
  facts.size = static_cast<qint64>(st.st_size);
  facts.time = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return true;
}

// Calls use with the text in the file system's encoding (UTF-8), kept on the stack when it is
// short: look-ups come by the hundred thousand and need no allocation each.
template <typename Use>
auto WithFileSystemName(QStringView text, Use use) {
  constexpr qsizetype kShort = 1024;
  // One UTF-16 unit gives at most three UTF-8 bytes, so 341 units need at most 1023 and leave one
  // for the closing zero; 342 units already go to the heap.
  if (text.size() * 3 < kShort) {
    char buffer[kShort];
    QStringEncoder encoder(QStringConverter::Utf8);
    char* end = encoder.appendToBuffer(buffer, text);
    *end = 0;
    return use(static_cast<const char*>(buffer));
  }
  const QByteArray bytes = QFile::encodeName(text.toString());
  return use(bytes.constData());
}

}  // namespace

bool FindFileEntryBytes(const char* path, FileFacts& facts) {
  struct stat st {};
  return ::stat(path, &st) == 0 && FactsOf(st, facts);
}

bool FindFileEntry(const QString& path, FileFacts& facts) {
  if (path.isEmpty())
    return false;
  return WithFileSystemName(path, [&](const char* name) { return FindFileEntryBytes(name, facts); });
}

FileLookup::~FileLookup() { CloseFolder(); }

void FileLookup::CloseFolder() {
  if (folderFd_ >= 0)
    ::close(folderFd_);
  folderFd_ = -1;
  folderOpened_ = false;
}

bool FileLookup::Find(const QString& path, FileFacts& facts) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0 || slash + 1 == path.size())
    return FindFileEntry(path, facts);
  const QStringView folder = QStringView(path).left(slash);
  if (folder != folder_) {
    // A new folder: looked up whole; the folder is opened only if the next file is there too.
    CloseFolder();
    folder_ = folder.toString();
    return FindFileEntry(path, facts);
  }
  if (!folderOpened_) {
    // Set before the attempt, so a folder that won't open is tried once, not again for each file
    // in it.
    folderOpened_ = true;
    // For a path such as /a.mp3 the part before the slash is empty, so the root has to be named
    // outright.
    const QStringView opened = folder.isEmpty() ? QStringView(u"/") : folder;
    folderFd_ = WithFileSystemName(opened, [](const char* name) {
      return ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    });
  }
  if (folderFd_ < 0)
    return FindFileEntry(path, facts);
  return WithFileSystemName(QStringView(path).mid(slash + 1), [&](const char* name) {
    struct stat st {};
    return ::fstatat(folderFd_, name, &st, 0) == 0 && FactsOf(st, facts);
  });
}

bool IsExistingFile(const QString& path) {
  FileFacts facts;
  return FindFileEntry(path, facts);
}

bool IsExistingDirectory(const QString& path) {
  if (path.isEmpty())
    return false;
  return WithFileSystemName(path, [](const char* name) {
    struct stat st {};
    return ::stat(name, &st) == 0 && S_ISDIR(st.st_mode);
  });
}
