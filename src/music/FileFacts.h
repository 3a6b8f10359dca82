#pragma once
// What the music list needs to know about a file on disk, read from its directory entry.
//
// Only regular files count as files here (symbolic links are followed): a folder, a pipe or a
// device named in a playlist or found by a scan is never taken for a sound file, so nothing
// can make the player open something that blocks or never ends.
#include <QString>
#include <QtGlobal>

struct FileFacts {
  qint64 size = 0;  // bytes
  qint64 time = 0;  // last write, milliseconds since 1970-01-01 UTC
};

// The directory entry of a regular file. On success fills facts and returns true; on failure
// (nothing there, not a regular file, no access) returns false and leaves facts alone.
bool FindFileEntry(const QString& path, FileFacts& facts);
// Same, for a path already in the file system's encoding.
bool FindFileEntryBytes(const char* path, FileFacts& facts);

// Looks up the directory entries of many files in turn, most of them in the folder of the one
// before (as in a playlist): from the second file of a folder on, the entry is found beside
// the open folder instead of by walking the whole path again. Gives what FindFileEntry gives,
// as of the moment the folder was first looked up: a folder renamed in the microseconds of a
// load is seen where it was, like a list read a moment earlier.
class FileLookup {
 public:
  FileLookup() = default;
  ~FileLookup();
  FileLookup(const FileLookup&) = delete;
  FileLookup& operator=(const FileLookup&) = delete;

  bool Find(const QString& path, FileFacts& facts);

 private:
  void CloseFolder();

  QString folder_;  // the folder of the previous look-up
  int folderFd_ = -1;
  bool folderOpened_ = false;
};

// An existing regular file (symbolic links followed).
bool IsExistingFile(const QString& path);
// An existing folder (symbolic links followed).
bool IsExistingDirectory(const QString& path);
