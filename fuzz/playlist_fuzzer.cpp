// Any bytes as a playlist file. The first byte picks the playlist type; the rest is written
// to a file beside a few sound files, which is then loaded (encoding detection included) and
// read line by line, with every entry's title and length taken as the list gives them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "music/PlaylistReader.h"
#include "music/TextEncoding.h"

namespace {

const char* const kTypes[] = {".m3u", ".m3u8", ".pls", ".kpl", ".wpl", ".asx", ".plc", ".lst"};

// In memory where the system offers it: a list rewritten on disk for every input would spend
// the run waiting for the disk.
QString FolderTemplate() {
  const QString shared = QStringLiteral("/dev/shm");
  return QFileInfo(shared).isWritable() ? shared + QStringLiteral("/plitkon-fuzz-XXXXXX")
                                        : QDir::tempPath() + QStringLiteral("/plitkon-fuzz-XXXXXX");
}

struct Folder {
  Folder() : dir(FolderTemplate()) {
    if (!dir.isValid())
      std::abort();
    // Entries named as in the seeds exist, so the title and length rules run.
    for (const char* name : {"a.mp3", "b.wav", "sub/c.flac", "Песня.mp3"}) {
      const QString path = dir.path() + QStringLiteral("/") + QString::fromUtf8(name);
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly))
        std::abort();
    }
  }
  QTemporaryDir dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  if (size < 1)
    return 0;
  const char* type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
  const uchar* text = data + 1;
  const qsizetype length = static_cast<qsizetype>(size - 1);

  const DetectedEncoding encoding = DetectTextEncoding(text, length);
  DecodeText(text, length, encoding);

  const QString list = folder.dir.path() + QStringLiteral("/list") + QString::fromLatin1(type);
  {
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      std::abort();
    file.write(reinterpret_cast<const char*>(text), length);
  }
  ReadPlaylistFile(list, [](const QString& path, int kind, bool, const FileFacts&,
                            const PlaylistContext& context) {
    QString title, seconds;
    ListTitleAndLength(context, kind, title, seconds);
    if (path.isEmpty())
      std::abort();
  });
  QStringList lines;
  LoadTextFile(lines, list);
  return 0;
}
