/*
 * Lists the picture files below a folder, picks one at random and decodes a file into a stretched
 * background. PickRandom only returns a path; passing it to Load is the caller's step. SetFolder
 * starts the list and the remembered index afresh, but leaves the loaded picture in place.
 */
#include "game_window/BackgroundPictures.h"

#include <QDirIterator>
#include <QImageReader>

#include "game_window/WellRenderer.h"

namespace plitkon {

QStringList PictureNameFilters() {
  QStringList filters;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    filters << QStringLiteral("*.") + QString::fromLatin1(format);
  return filters;
}

void BackgroundPictures::SetFolder(const QString& folder) {
  folder_ = folder;
  files_.clear();
  lastIndex_ = -1;
  if (folder.isEmpty()) return;
  QDirIterator it(folder, PictureNameFilters(), QDir::Files | QDir::Hidden | QDir::Readable,
                  QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
  while (it.hasNext()) files_ << it.next();
  files_.sort(Qt::CaseInsensitive);
}

bool BackgroundPictures::Load(const QString& file, QSize size) {
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  // Nothing is assigned before this test, so picture_ and current_ change together or not at all.
  if (image.isNull()) return false;
  picture_ = StretchBackground(image, size);
  current_ = file;
  return true;
}

QString BackgroundPictures::PickRandom(RandomSource& random) {
  if (files_.isEmpty()) return {};
  const int count = static_cast<int>(files_.size());
  // With three files and lastIndex_ at 1, a draw of 1 is repeated until it gives 0 or 2. A single
  // file skips the loop, which could not end otherwise.
  int index = random.Uniform(0, count - 1);
  while (count > 1 && index == lastIndex_) index = random.Uniform(0, count - 1);
  lastIndex_ = index;
  return files_[index];
}

}  // namespace plitkon
