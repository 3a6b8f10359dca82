#include "platform/DesktopEntries.h"

#include "platform/KeyFileText.h"

#include <glib.h>

namespace {

// The characters the desktop-entry format reserves inside Exec=: an argument holding one of them
// must be quoted.
bool needsQuotes(const QString& argument) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  if (argument.isEmpty())
    return true;
  for (const QChar c : argument)
    if (reserved.contains(c))
      return true;
  return false;
}

}  // namespace

QString QuoteExecArgument(const QString& argument) {
  QString text;
  if (needsQuotes(argument)) {
    text.append(u'"');
    for (const QChar c : argument) {
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
        text.append(u'\\');
      text.append(c);
    }
    text.append(u'"');
  } else {
    text = argument;
  }
  text.replace(QStringLiteral("%"), QStringLiteral("%%"));
  return text;
}

QString DesktopExecLine(const QString& program, const QStringList& arguments, const QString& fieldCodes) {
  QStringList words{QuoteExecArgument(program)};
  for (const QString& argument : arguments)
    words.append(QuoteExecArgument(argument));
  if (!fieldCodes.isEmpty())
    words.append(fieldCodes);
  return words.join(u' ');
}

bool WriteDesktopEntry(const QString& file, const DesktopEntry& entry) {
  // An entry that cannot be parsed is ours to replace: it starts afresh.
  KeyFileText text;
  text.Load(file);
  const QString& group = kDesktopEntryGroup;
  text.SetString(group, QStringLiteral("Type"), QStringLiteral("Application"));
  text.SetString(group, QStringLiteral("Name"), entry.name);
  if (entry.comment.isEmpty())
    text.RemoveKey(group, QStringLiteral("Comment"));
  else
    text.SetString(group, QStringLiteral("Comment"), entry.comment);
  // SetString escapes backslashes and newlines once more, as the format wants on top of the
  // quoting of Exec=.
  text.SetString(group, QStringLiteral("Exec"), DesktopExecLine(entry.program, entry.arguments, entry.fieldCodes));
  text.SetString(group, QStringLiteral("Path"), entry.workingFolder);
  if (!entry.icon.isEmpty())
    text.SetString(group, QStringLiteral("Icon"), entry.icon);
  text.SetString(group, QStringLiteral("Terminal"), QStringLiteral("false"));
  if (!entry.categories.isEmpty())
    text.SetList(group, QStringLiteral("Categories"), entry.categories);
  if (entry.mimeTypes.isEmpty())
    text.RemoveKey(group, QStringLiteral("MimeType"));
  else
    text.SetList(group, QStringLiteral("MimeType"), entry.mimeTypes);
  return text.Save(file, true);
}

QStringList DesktopEntryMimeTypes(const QString& file) {
  KeyFileText text;
  if (!text.Load(file))
    return {};
  return text.List(kDesktopEntryGroup, QStringLiteral("MimeType"));
}

bool ReadDesktopEntryProgram(const QString& file, QString& program, QString& workingFolder) {
  program.clear();
  workingFolder.clear();
  KeyFileText text;
  if (!text.Load(file) || text.String(kDesktopEntryGroup, QStringLiteral("Type")) != u"Application")
    return false;
  // The quoting of Exec= is the shell's double-quote rule, so GLib's shell parser reads it;
  // %% is the one escape of its own.
  QString exec = text.String(kDesktopEntryGroup, QStringLiteral("Exec"));
  exec.replace(QStringLiteral("%%"), QStringLiteral("%"));
  gint count = 0;
  gchar** words = nullptr;
  if (g_shell_parse_argv(exec.toUtf8().constData(), &count, &words, nullptr) && count > 0)
    program = QString::fromUtf8(words[0]);
  g_strfreev(words);
  workingFolder = text.String(kDesktopEntryGroup, QStringLiteral("Path"));
  return !program.isEmpty();
}
