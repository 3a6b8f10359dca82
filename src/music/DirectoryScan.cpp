/*
 * Walks a folder tree with an explicit stack, keeps the files whose extension is in the masks and
 * sorts them by path. Both public scans go through Scan, which builds one Scanner per call; that
 * object holds the wait operation, the cancel state and the folders already visited. Sorting works
 * on indices, so the same ordering serves scanned files and plain path lists.
 */
#include "music/DirectoryScan.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "shell/PauseUnit.h"
#include "shell/RunState.h"
#include "shell/WindowPlacement.h"

namespace {

// Letting events through on every folder would cost more than reading the folder; every 15 ms
// keeps the interface live all the same.
ScanTiming timing;

// The masks as lower-case bytes "*.ext;...", for a test straight on the names read.
QByteArray MaskBytes(const QString& masks) {
  // The closing ";" ends the last extension like the others, so a search for "*.mp3;" cannot hit
  // "*.mp3x;". A lone ".MP3" becomes "*.mp3;".
  QString normal = masks.toLower();
  if (!normal.endsWith(u';'))
    normal += u';';
  if (!normal.startsWith(u'*'))
    normal.prepend(u'*');
  return normal.toUtf8();
}

// Looks for "*" + extension + ";" as literal bytes in the masks: "Song.MP3" gives the key
// "*.mp3;". Wildcards are not interpreted, so "*.*" does not match every file.
bool NameMatches(const char* name, size_t length, const QByteArray& masks) {
  const char* dot = static_cast<const char*>(memrchr(name, '.', length));
  if (!dot)
    return false;
  const size_t extensionLength = length - static_cast<size_t>(dot - name);
  // A name that ends in its dot has no extension to look for.
  if (extensionLength < 2)
    return false;
  // Room for 30 extension bytes, dot included, plus the "*" and ";" around them. Longer extensions
  // take the slower path below, as do those with a byte outside ASCII.
  char key[34];
  bool ascii = extensionLength <= 30;
  for (size_t i = 0; ascii && i < extensionLength; ++i) {
    const unsigned char c = static_cast<unsigned char>(dot[i]);
    ascii = c < 0x80;
    key[i + 1] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  if (!ascii) {
    // Rare: lower-cased the long way.
    const QString extension =
        QString::fromUtf8(dot, static_cast<qsizetype>(extensionLength)).toLower();
    return masks.contains((u'*' + extension + u';').toUtf8());
  }
  key[0] = '*';
  key[extensionLength + 1] = ';';
  return masks.contains(QByteArrayView(key, static_cast<qsizetype>(extensionLength + 2)));
}

// A name the file system gives that does not come back the same through Unicode could not be
// opened by the path we would keep for it.
bool DecodeName(const char* name, size_t length, QString& decoded) {
  // Invalid UTF-8 decodes to replacement characters, which encode to other bytes: a lone 0xFF
  // comes back as three bytes and the name is refused. Plain ASCII needs no such round trip. The
  // decoded text is filled in even when the result is false.
  const QByteArrayView bytes(name, static_cast<qsizetype>(length));
  decoded = QString::fromUtf8(bytes);
  const bool plain = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return plain || decoded.toUtf8() == bytes;
}

// The bytes open the folder and the text builds the reported paths, so neither is converted back
// from the other.
struct Folder {
  QByteArray path;  // file-system bytes, trailing "/"
  QString text;     // the same as text, trailing "/"
};

class Scanner {
 public:
  Scanner(const QString& masks, bool recurse, bool includeHidden, bool readFacts)
      : masks_(MaskBytes(masks)),
        recurse_(recurse),
        includeHidden_(includeHidden),
        readFacts_(readFacts) {
    pump_.start();
  }

  // A stack in place of recursion: each folder is closed before the next is opened, so a deep tree
  // does not pile up open descriptors. Cancelling is noticed between folders; the one being read
  // is finished first, and its files stay in the output.
  void Run(const QString& directory, std::vector<ScannedFile>& output) {
    QString root = directory;
    if (!root.endsWith(u'/'))
      root += u'/';
    std::vector<Folder> pending{{QFile::encodeName(root), root}};
    while (!pending.empty()) {
      if (!KeepGoing())
        break;
      Folder folder = std::move(pending.back());
      pending.pop_back();
      ReadFolder(folder, output, pending);
    }
  }

 private:
  bool KeepGoing() {
    // The first folder lets events through at once, later ones when the interval has passed. Once
    // set, cancelled_ stays set for the rest of the scan.
    if (first_ || pump_.elapsed() >= timing.pumpIntervalMs) {
      first_ = false;
      pump_.restart();
      if (!operation_.Continue())
        cancelled_ = true;
    }
    return !cancelled_;
  }

  void ReadFolder(const Folder& folder, std::vector<ScannedFile>& output,
                  std::vector<Folder>& pending) {
    const int fd = ::open(folder.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return;
    struct stat self {};
    // Device and inode identify a folder whatever path led to it, so a link back to a parent ends
    // here instead of looping.
    if (::fstat(fd, &self) != 0 || !visited_.insert({self.st_dev, self.st_ino}).second) {
      ::close(fd);
      return;
    }
    // On success the stream owns fd and closedir closes it; until then each early return must
    // close it by hand. The descriptor stays usable for fstatat while the stream is open.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      ::close(fd);
      return;
    }
    std::vector<Folder> below;
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      const size_t length = std::strlen(name);
      if (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')))
        continue;
      unsigned char type = entry->d_type;
      struct stat target {};
      bool statted = false;
      // Some file systems report no type, and a link says nothing of its target. With flags 0
      // fstatat follows the link, so a linked folder or file is treated like a real one and a
      // dangling link is skipped.
      if (type == DT_LNK || type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &target, 0) != 0)
          continue;
        statted = true;
        type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        // The hidden-file test applies to files only: a folder whose name begins with a dot is
        // still entered.
        if (!recurse_)
          continue;
        QString text;
        if (DecodeName(name, length, text))
          below.push_back({folder.path + QByteArray(name, static_cast<qsizetype>(length)) + '/',
                           folder.text + text + u'/'});
      } else if (type == DT_REG) {
        if (name[0] == '.' && !includeHidden_)
          continue;
        // Tested on the raw bytes first, so names that do not match cost neither decoding nor a
        // stat.
        if (!NameMatches(name, length, masks_))
          continue;
        QString text;
        if (!DecodeName(name, length, text))
          continue;
        ScannedFile file{folder.text + text, {}};
        if (readFacts_) {
          // Beside its open folder the entry is found without walking the whole path again.
          if (!statted && ::fstatat(fd, name, &target, 0) != 0)
            continue;
          file.facts.size = static_cast<qint64>(target.st_size);
          // Milliseconds since the epoch: 5 s and 250000000 ns give 5250.
          file.facts.time =
              static_cast<qint64>(target.st_mtim.tv_sec) * 1000 + target.st_mtim.tv_nsec / 1000000;
        }
        output.push_back(std::move(file));
      }
    }
    ::closedir(dir);
    // Folders are taken from the back: push them reversed so they are read in the order found.
    for (auto it = below.rbegin(); it != below.rend(); ++it)
      pending.push_back(std::move(*it));
  }

  QByteArray masks_;
  bool recurse_;
  bool includeHidden_;
  bool readFacts_;
  TLongOperation operation_{kOperationFileSearch, true, timing.waitWindowDelayMs};
  QElapsedTimer pump_;
  bool first_ = true;
  bool cancelled_ = false;
  std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

// The wait window's delay is read when a Scanner is built, so a new one reaches later scans; the
// pump interval is read at each check.
void SetScanTiming(const ScanTiming& newTiming) { timing = newTiming; }

namespace {

// The order of the texts, without regard to case, in the user's locale; equal ones keep
// their order.
template <typename TextOf>
std::vector<size_t> DisplayOrder(size_t count, TextOf textOf) {
  // Holds indices, not texts: "b", "A", "c" give 1, 0, 2.
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i)
    order[i] = i;
  if (count < 2)
    return order;
  const QLocale locale;
  if (locale.language() == QLocale::C) {
    // Without a locale of its own the order is that of the code points; case is folded once
    // per text rather than once per comparison.
    std::vector<QString> folded;
    folded.reserve(count);
    for (size_t i = 0; i < count; ++i)
      folded.push_back(textOf(i).toCaseFolded());
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return folded[a] < folded[b]; });
  } else {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A sort key holds the collation work for one text, so it is done once per text and the
    // comparisons stay cheap.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i)
      keys.push_back(collator.sortKey(textOf(i)));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
  }
  return order;
}

// The order must be complete before anything is moved, since the sort reads the paths in place.
// Each index occurs once, so no element is moved from twice.
void SortScanned(std::vector<ScannedFile>& files) {
  const std::vector<size_t> order =
      DisplayOrder(files.size(), [&](size_t i) -> const QString& { return files[i].path; });
  std::vector<ScannedFile> sorted;
  sorted.reserve(files.size());
  for (size_t index : order)
    sorted.push_back(std::move(files[index]));
  files = std::move(sorted);
}

// Output ends up empty when the masks or the directory are empty or the directory is not a folder.
// The foreground window is brought forward in those cases too, and after a cancelled scan.
bool Scan(const QString& directory, const QString& masks, bool recurse, QWidget* foreground,
          bool includeHidden, bool readFacts, std::vector<ScannedFile>& output) {
  // Lives to the end of the function, so sorting and raising the window still count as unfinished
  // work.
  TUnfinishedOperation unfinished;
  output.clear();
  struct stat st {};
  if (!masks.isEmpty() && !directory.isEmpty() &&
      ::stat(QFile::encodeName(directory).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
    // The wait window belongs to the scan: it closes (if shown) when the scanner goes.
    Scanner scanner(masks, recurse, includeHidden, readFacts);
    scanner.Run(directory, output);
    SortScanned(output);
  }
  if (foreground && foreground->isVisible())
    BringWindowToFront(foreground, true, false);
  return !output.empty();
}

}  // namespace

// Takes the same DisplayOrder as the scan, so lists put together elsewhere line up with scanned
// ones.
void SortPathsForDisplay(QStringList& paths) {
  const std::vector<size_t> order = DisplayOrder(
      static_cast<size_t>(paths.size()),
      [&](size_t i) -> const QString& { return paths[static_cast<qsizetype>(i)]; });
  QStringList sorted;
  sorted.reserve(paths.size());
  for (size_t index : order)
    sorted.append(std::move(paths[static_cast<qsizetype>(index)]));
  paths = std::move(sorted);
}

// Goes without the facts, which spares a stat for entries whose type the folder already gave. The
// caller's list is replaced only after the scan has ended.
bool ScanDirectory(const QString& directory, const QString& masks, bool recurse,
                   QWidget* foreground, bool includeHidden, QStringList& output) {
  std::vector<ScannedFile> files;
  const bool found = Scan(directory, masks, recurse, foreground, includeHidden, false, files);
  output.clear();
  output.reserve(static_cast<qsizetype>(files.size()));
  for (ScannedFile& file : files)
    output.append(std::move(file.path));
  return found;
}

bool ScanDirectoryWithFacts(const QString& directory, const QString& masks, bool recurse,
                            QWidget* foreground, bool includeHidden,
                            std::vector<ScannedFile>& output) {
  return Scan(directory, masks, recurse, foreground, includeHidden, true, output);
}
