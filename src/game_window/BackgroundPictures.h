#pragma once
// Pictures behind the well: the picture folder and the sorted list of every picture file
// in it and its sub-folders, the random choice that never repeats the last one while
// there is another, and loading a file stretched to the well's size.

#include <QImage>
#include <QString>
#include <QStringList>

#include "game/GameInterfaces.h"

namespace plitkon {

class BackgroundPictures {
 public:
  // Lists every picture the image readers know in the folder and below it, hidden files
  // included, sorted. An empty or unreadable folder gives an empty list.
  void SetFolder(const QString& folder);
  const QString& Folder() const { return folder_; }
  const QStringList& Files() const { return files_; }

  // Loads the file stretched to size into Picture(); on failure returns false and keeps
  // the previous picture.
  bool Load(const QString& file, QSize size);
  // A random file of the list, not the last one chosen unless it is the only one; empty
  // when the list is empty.
  QString PickRandom(RandomSource& random);

  const QImage& Picture() const { return picture_; }
  const QString& Current() const { return current_; }

 private:
  QString folder_;
  QStringList files_;
  int lastIndex_ = -1;
  QImage picture_;
  QString current_;
};

// File-name patterns of every picture format Qt's image readers load here.
QStringList PictureNameFilters();

}  // namespace plitkon
