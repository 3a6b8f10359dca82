/*
 * Turns a playlist file into the resolved paths of existing files. ReadPlaylistFile loads and
 * decodes the text, splits it into line views, picks a line syntax by the file's extension and
 * sends what each line names through ResolveListEntry to the sink. The sink gets the context with
 * index still on the entry's line, which lets ListTitleAndLength find title and length in the
 * neighbouring lines. The views point into the decoded text, so that string must stay alive and
 * unchanged while they are used.
 */
#include "music/PlaylistReader.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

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
  // A "." after a "/" is enough to fail the test, so "/a/.b" takes the slow way too, though
  // cleanPath leaves it unchanged.
  for (qsizetype i = 1; clean && i < size; ++i)
    clean = !(p[i - 1] == u'/' && (p[i] == u'/' || p[i] == u'.'));
  return clean ? path : QDir::cleanPath(path);
}

// "file:" URIs name local files; any other scheme ("http://", "mms://") names nothing the
// player can open. A Windows drive ("C:/") is not a scheme.
enum class EntryForm { Path, FileUri, OtherUri };

EntryForm FormOf(QStringView entry) {
  qsizetype i = 0;
  while (i < entry.size() && (entry[i].isLetterOrNumber() || entry[i] == u'+' || entry[i] == u'-' ||
                              entry[i] == u'.') && entry[i].unicode() < 128)
    ++i;
  // A scheme needs two characters or more, which keeps "C:/a.mp3" (i is 1) a path.
  if (i < 2 || i >= entry.size() || entry[i] != u':' || !entry[0].isLetter())
    return EntryForm::Path;
  if (entry.left(i).compare(u"file", Qt::CaseInsensitive) == 0)
    return EntryForm::FileUri;
  return entry.mid(i + 1).startsWith(u"//") ? EntryForm::OtherUri : EntryForm::Path;
}

QString LocalPathOfFileUri(const QString& entry) {
  QUrl url(entry, QUrl::TolerantMode);
  if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
    url.setHost(QString());
  // A host other than this one is a network share, which is no local path here.
  if (!url.isValid() || !url.host().isEmpty())
    return {};
  return url.toLocalFile();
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
    // Empty lines are kept, as ListTitleAndLength depends on which lines are neighbours: "a", two
    // line feeds and "b" give "a", "" and "b".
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

QString DecodeXmlCharacters(QStringView value) {
  if (!value.contains(u'&'))
    return value.toString();
  static constexpr struct {
    char16_t name[5];
    char16_t character;
  } kNamed[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
  QString decoded;
  decoded.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const qsizetype semicolon = value[i] == u'&' ? value.indexOf(u';', i + 1) : -1;
    // Something must stand between "&" and ";", and the ";" must be near: in "&amp;" it is 4
    // places on, in "&#x10FFFF;" 9.
    if (semicolon > i + 1 && semicolon - i <= 10) {
      const QStringView name = value.mid(i + 1, semicolon - i - 1);
      char32_t code = 0;
      if (name.startsWith(u'#')) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        // "&#38;" skips one character and reads 38 as decimal; "&#x26;" skips two and reads 26 as
        // hexadecimal. Both give "&".
        const uint number = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Only characters a path can hold: no NUL, no surrogate halves, nothing past Unicode.
        if (ok && number > 0 && number <= 0x10FFFF && (number < 0xD800 || number > 0xDFFF))
          code = number;
      } else {
        for (const auto& entity : kNamed)
          if (name == QStringView(entity.name))
            code = entity.character;
      }
      if (code != 0) {
        decoded += QString::fromUcs4(&code, 1);
        // Jumps to the semicolon, so a decoded character is not scanned again: "&amp;lt;" becomes
        // "&lt;", not "<".
        i = semicolon;
        continue;
      }
    }
    decoded += value[i];
  }
  return decoded;
}

bool ResolveListEntry(QStringView text, int kind, bool noMaskCheck, const PlaylistContext& context,
                      const ListEntrySink& sink) {
  if (text.isEmpty())
    return false;
  QString entry = text.toString();
  switch (FormOf(text)) {
    case EntryForm::Path:
      break;
    case EntryForm::FileUri:
      entry = LocalPathOfFileUri(entry);
      if (entry.isEmpty())
        return false;
      break;
    case EntryForm::OtherUri:
      return false;
  }
  entry.replace(u'\\', u'/');
  // The mask only depends on the entry's name, so a plain list's other files cost no look-up.
  if (!noMaskCheck && !MatchesMasks(entry, SoundMasks))
    return false;
  // One slot for each of the three candidates tried below; a further candidate needs a larger
  // array.
  QString tried[3];
  int triedCount = 0;
  const auto tryPath = [&](const QString& candidate) {
    const QString path = CleanPath(candidate);
    // Candidates can coincide, as when the program runs in the list's own folder; a path that
    // already failed is not looked up again.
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
  // A context not filled by ReadPlaylistLines may have no current folder. The conditional yields a
  // temporary, which the reference keeps alive to the end of the function.
  const QString& currentDir = context.currentDir.isEmpty() ? QDir::currentPath() + u'/'
                                                           : context.currentDir;
  if (entry.startsWith(u'/'))
    return tryPath(entry) || tryPath(context.listDir + entry) || tryPath(context.drive + entry);
  // A relative entry is the list's own before it is anything in the folder we happen to run in.
  return tryPath(context.listDir + entry) || tryPath(currentDir + entry) ||
         tryPath(context.drive + entry);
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
    // Set before the entry is resolved, because the sink receives this context and
    // ListTitleAndLength finds the neighbouring lines by index.
    context.index = i;
    const QStringView line = context.lines[static_cast<size_t>(i)];
    switch (syntax) {
      case Syntax::M3U:
        // Directives name no file; looking them up three times each would only cost time.
        if (!line.isEmpty() && !line.startsWith(u"#EXT"))
          ResolveListEntry(line, kListKindM3U, true, context, sink);
        break;
      case Syntax::PLS:
        // "File1=a.mp3" passes on its first four letters; the number is not read.
        if (line.size() >= 4 && line.left(4).compare(u"FILE", Qt::CaseInsensitive) == 0)
          ResolveListEntry(AfterFirst(line, u'='), kListKindPLS, true, context, sink);
        break;
      case Syntax::WPL:
        // Entities are decoded after the quotes are found, so a "&quot;" in the name cannot end
        // the value early.
        ResolveListEntry(DecodeXmlCharacters(ExtractQuoted(line, u"<media ", u"src", u'"', u'"')),
                         kListKindPlain, true, context, sink);
        break;
      case Syntax::ASX:
        ResolveListEntry(DecodeXmlCharacters(ExtractQuoted(line, u"<ref ", u"href", u'"', u'"')),
                         kListKindPlain, true, context, sink);
        break;
      case Syntax::PLC:
        // With no tag the tag test is skipped: "x|/a.mp3|y" gives "/a.mp3".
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
  // The text must stay untouched from here on, as the lines are views into it.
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
    // Only the line directly above counts; a blank line in between breaks the link.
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
    // In "#EXTINF:215,A - B, C" colon is 7 and comma is 11: the length is "215", and the title
    // keeps its own comma as "A - B, C".
    length = info.mid(colon + 1, comma - colon - 1).toString();
    title = info.mid(comma + 1).toString();
  } else if (kind == kListKindPLS) {
    // Title and length may come in either order, but only within two lines of the entry; a line
    // without "=" uses up one of them.
    for (qsizetype j = context.index + 1; j <= context.index + 2 && j < count; ++j) {
      const QStringView line = context.lines[static_cast<size_t>(j)];
      // The next entry's lines are its own: an entry without a title must not take the title
      // of the one after it.
      if (line.left(4).compare(u"FILE", Qt::CaseInsensitive) == 0)
        break;
      const qsizetype equals = line.indexOf(u'=');
      if (equals < 0)
        continue;
      // Five characters are enough to tell "Title1" from "Length1", hence "LENGT"; the number is
      // not checked against the entry's.
      const QStringView key = line.left(5);
      if (key.compare(u"TITLE", Qt::CaseInsensitive) == 0)
        title = line.mid(equals + 1).toString();
      else if (key.compare(u"LENGT", Qt::CaseInsensitive) == 0)
        length = line.mid(equals + 1).toString();
    }
  }
}
