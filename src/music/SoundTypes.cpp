/*
 * Splits paths at the last "/" and "." and turns extensions into keys for mask lookups.
 */
#include "music/SoundTypes.h"

QStringView FileExtension(QStringView path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // A dot before the last slash belongs to a folder: "/a.b/song" has its dot at 2 and slash at 4,
  // so no extension.
  if (dot < 0 || dot < slash)
    return {};
  return path.mid(dot);
}

QStringView FileTitleOf(QStringView path) {
  const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

QString MaskKey(QStringView fileName) {
  const QStringView extension = FileExtension(fileName);
  if (extension.size() < 2)
    return {};
  return u'*' + extension.toString().toLower() + u';';
}

bool MatchesMasks(QStringView fileName, const QString& masks) {
  const QString key = MaskKey(fileName);
  return !key.isEmpty() && masks.contains(key);
}
