#include "music/PlaylistReader.h"

#include <QDir>
#include <QFileInfo>

#include "music/ByteSource.h"
#include "music/SoundTypes.h"
#include "music/TextEncoding.h"

namespace {

QString WithTrailingSlash(QString path) {
  if (!path.endsWith(u'/'))
    path += u'/';
  return path;
}

// Resolves "." and ".." and doubled separators; paths that have none are returned as they are
// (the common case, and QDir::cleanPath is not free).
QString CleanPath(const QString& path) {
  const qsizetype size = path.size();
  const char16_t* p = reinterpret_cast<const char16_t*>(path.constData());
  bool clean = size == 0 || (p[0] != u'.' && !(size > 1 && p[size - 1] == u'/'));
  for (qsizetype i = 1; clean && i < size; ++i)
    clean = !(p[i - 1] == u'/' && (p[i] == u'/' || p[i] == u'.'));
  return clean ? path : QDir::cleanPath(path);
}

QStringView AfterFirst(QStringView line, QChar mark) {
  const qsizetype at = line.indexOf(mark);
  return at < 0 ? QStringView() : line.mid(at + 1);
}

}  // namespace

bool LoadTextFileText(const QString& path, QString& text) {
  text.clear();
  FileByteSource file(path);
  if (!file.IsOpen())
    return false;
  const qint64 size = file.Size();
  if (size < 1 || size > kMaxTextFileSize)
    return false;
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  const qint64 read = file.ReadAt(0, bytes.data(), size);
  if (read < 1)
    return false;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  // Detection looks at the size the file had when it was opened; the text is what was read.
  const DetectedEncoding encoding = DetectTextEncoding(data, read);
  if (encoding.encoding == TextEncoding::NotText)
    return false;
  text = DecodeText(data, read, encoding);
  return true;
}

void SplitLines(QStringView text, std::vector<QStringView>& lines) {
  lines.clear();
  qsizetype start = 0;
  const qsizetype size = text.size();
  const QChar* p = text.data();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = p[i].unicode();
    if (c != u'\r' && c != u'\n')
      continue;
    lines.push_back(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < size && p[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  if (start < size)
    lines.push_back(text.mid(start));
}

bool LoadTextFile(QStringList& lines, const QString& path) {
  lines.clear();
  QString text;
  if (!LoadTextFileText(path, text))
    return false;
  std::vector<QStringView> views;
  SplitLines(text, views);
  lines.reserve(static_cast<qsizetype>(views.size()));
  for (QStringView line : views)
    lines.append(line.toString());
  return !lines.isEmpty();
}

QStringView ExtractQuoted(QStringView line, QStringView tag, QStringView attribute,
                          QChar openingMark, QChar closingMark) {
  if (!tag.isEmpty() && (!line.contains(tag, Qt::CaseInsensitive) ||
                         !line.contains(attribute, Qt::CaseInsensitive)))
    return {};
  const qsizetype open = line.indexOf(openingMark);
  if (open < 0)
    return {};
  const qsizetype close = line.indexOf(closingMark, open + 1);
  if (close < 0)
    return {};
  const QStringView value = line.mid(open + 1, close - open - 1);
  return value.size() < 4 ? QStringView() : value;
}

bool ResolveListEntry(QStringView text, int kind, bool noMaskCheck, const PlaylistContext& context,
                      const ListEntrySink& sink) {
  if (text.isEmpty())
    return false;
  QString entry = text.toString();
  entry.replace(u'\\', u'/');
  // The mask only depends on the entry's name, so a plain list's other files cost no look-up.
  if (!noMaskCheck && !MatchesMasks(entry, SoundMasks))
    return false;
  QString tried[3];
  int triedCount = 0;
  const auto tryPath = [&](const QString& candidate) {
    const QString path = CleanPath(candidate);
    for (int i = 0; i < triedCount; ++i)
      if (tried[i] == path)
        return false;
    tried[triedCount++] = path;
    FileFacts facts;
    if (!context.lookup.Find(path, facts))
      return false;
    if (sink)
      sink(path, kind, noMaskCheck, facts, context);
    return true;
  };
  const QString& currentDir = context.currentDir.isEmpty() ? QDir::currentPath() + u'/'
                                                           : context.currentDir;
  return tryPath(entry.startsWith(u'/') ? entry : currentDir + entry) ||
         tryPath(context.listDir + entry) || tryPath(context.drive + entry);
}

void ReadPlaylistLines(const QString& listFile, PlaylistContext& context,
                       const ListEntrySink& sink) {
  enum class Syntax { M3U, PLS, WPL, ASX, PLC, Plain };
  const QString extension = FileExtension(listFile).toString().toLower();
  Syntax syntax = Syntax::Plain;
  if (extension == u".m3u" || extension == u".m3u8")
    syntax = Syntax::M3U;
  else if (extension == u".pls" || extension == u".kpl")
    syntax = Syntax::PLS;
  else if (extension == u".wpl")
    syntax = Syntax::WPL;
  else if (extension == u".asx")
    syntax = Syntax::ASX;
  else if (extension == u".plc")
    syntax = Syntax::PLC;

  context.listDir = WithTrailingSlash(QFileInfo(listFile).absolutePath());
  context.drive = QStringLiteral("/");
  context.currentDir = WithTrailingSlash(QDir::currentPath());

  for (qsizetype i = 0; i < static_cast<qsizetype>(context.lines.size()); ++i) {
    context.index = i;
    const QStringView line = context.lines[static_cast<size_t>(i)];
    switch (syntax) {
      case Syntax::M3U:
        // Directives name no file; looking them up three times each would only cost time.
        if (!line.isEmpty() && !line.startsWith(u"#EXT"))
          ResolveListEntry(line, kListKindM3U, true, context, sink);
        break;
      case Syntax::PLS:
        if (line.size() >= 4 && line.left(4).compare(u"FILE", Qt::CaseInsensitive) == 0)
          ResolveListEntry(AfterFirst(line, u'='), kListKindPLS, true, context, sink);
        break;
      case Syntax::WPL:
        ResolveListEntry(ExtractQuoted(line, u"<media ", u"src", u'"', u'"'), kListKindPlain, true,
                         context, sink);
        break;
      case Syntax::ASX:
        ResolveListEntry(ExtractQuoted(line, u"<ref ", u"href", u'"', u'"'), kListKindPlain, true,
                         context, sink);
        break;
      case Syntax::PLC:
        ResolveListEntry(ExtractQuoted(line, {}, {}, u'|', u'|'), kListKindPlain, true, context,
                         sink);
        break;
      case Syntax::Plain:
        ResolveListEntry(line, kListKindPlain, false, context, sink);
        break;
    }
  }
}

bool ReadPlaylistFile(const QString& listFile, const ListEntrySink& sink) {
  QString text;
  if (!LoadTextFileText(listFile, text))
    return false;
  PlaylistContext context;
  SplitLines(text, context.lines);
  ReadPlaylistLines(listFile, context, sink);
  return true;
}

void ListTitleAndLength(const PlaylistContext& context, int kind, QString& title,
                        QString& length) {
  const qsizetype count = static_cast<qsizetype>(context.lines.size());
  if (context.index < 0 || context.index >= count)
    return;
  if (kind == kListKindM3U) {
    if (context.index == 0)
      return;
    const QStringView info = context.lines[static_cast<size_t>(context.index - 1)];
    if (!info.startsWith(u"#EXTINF:"))
      return;
    const qsizetype colon = info.indexOf(u':');
    const qsizetype comma = info.indexOf(u',');
    if (comma < 0) {
      // A length without a title: the title stays the file's.
      length = info.mid(colon + 1).toString();
      return;
    }
    length = info.mid(colon + 1, comma - colon - 1).toString();
    title = info.mid(comma + 1).toString();
  } else if (kind == kListKindPLS) {
    for (qsizetype j = context.index + 1; j <= context.index + 2 && j < count; ++j) {
      const QStringView line = context.lines[static_cast<size_t>(j)];
      // The next entry's lines are its own: an entry without a title must not take the title
      // of the one after it.
      if (line.left(4).compare(u"FILE", Qt::CaseInsensitive) == 0)
        break;
      const qsizetype equals = line.indexOf(u'=');
      if (equals < 0)
        continue;
      const QStringView key = line.left(5);
      if (key.compare(u"TITLE", Qt::CaseInsensitive) == 0)
        title = line.mid(equals + 1).toString();
      else if (key.compare(u"LENGT", Qt::CaseInsensitive) == 0)
        length = line.mid(equals + 1).toString();
    }
  }
}
