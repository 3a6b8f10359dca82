/*
 * Path and extension helpers that work on the text alone, except PathExists, which asks the file
 * system, and ExpandEnvironment, which reads the process environment.
 */
#include "shell/PathHelpers.h"

#include <QFileInfo>

bool PathExists(const QString& path) {
  if (path.isEmpty())
    return false;
  const QFileInfo info(path);
  // exists() follows a link and is false when its target is gone; isSymLink() still finds the link
  // itself.
  return info.exists() || info.isSymLink();
}

QString StripTrailingBackslash(const QString& path) {
  if (path.size() > 1 && path.endsWith(u'/'))
    return path.left(path.size() - 1);
  return path;
}

QString AddTrailingBackslash(const QString& path) {
  if (path.isEmpty() || path.endsWith(u'/'))
    return path;
  return path + u'/';
}

QString LowerExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot before the last "/" belongs to a folder: "/a.b/song" has its dot at 2 and the slash at
  // 4, so the result is empty.
  if (dot < 0 || dot < fileName.lastIndexOf(u'/'))
    return {};
  return fileName.mid(dot).toLower();
}

QString ExtensionKey(const QString& fileName) {
  const QString extension = LowerExtension(fileName);
  if (extension.size() < 2)
    return {};
  // The closing ";" keeps ".mid" from matching inside ".midi;".
  return extension + u';';
}

namespace {

bool startsName(QChar c) {
  return c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool continuesName(QChar c) {
  return startsName(c) || (c >= u'0' && c <= u'9');
}

}  // namespace

QString ExpandEnvironment(const QString& text) {
  QString result;
  result.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != u'$' || i + 1 >= text.size()) {
      result.append(text[i++]);
      continue;
    }
    qsizetype nameStart = i + 1;
    qsizetype nameEnd = nameStart;
    qsizetype next = 0;  // where scanning resumes after a reference
    if (text[nameStart] == u'{') {
      ++nameStart;
      nameEnd = nameStart;
      while (nameEnd < text.size() && continuesName(text[nameEnd]))
        ++nameEnd;
      const bool wellFormed = nameEnd > nameStart && startsName(text[nameStart]) &&
                              nameEnd < text.size() && text[nameEnd] == u'}';
      if (!wellFormed) {
        // Only the "$" is copied; scanning resumes at "{", so the rest of a malformed reference is
        // treated as ordinary text.
        result.append(text[i++]);
        continue;
      }
      next = nameEnd + 1;
    } else {
      if (!startsName(text[nameStart])) {
        result.append(text[i++]);
        continue;
      }
      // Takes the longest possible name: "$HOMEx" refers to HOMEx, and "${HOME}x" is needed to end
      // it earlier.
      while (nameEnd < text.size() && continuesName(text[nameEnd]))
        ++nameEnd;
      next = nameEnd;
    }
    const QByteArray name = text.mid(nameStart, nameEnd - nameStart).toLatin1();
    // A variable that is set but empty expands to nothing, unlike one that is not set.
    if (qEnvironmentVariableIsSet(name.constData())) {
      result.append(qEnvironmentVariable(name.constData()));
    } else {
      result.append(QStringView(text).mid(i, next - i));
    }
    i = next;
  }
  return result;
}
