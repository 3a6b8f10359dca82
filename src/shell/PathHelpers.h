#pragma once
// Small helpers for paths and file-name extensions. Folders are separated by "/"; a root "/"
// stands in for a drive root and keeps its separator.
#include <QString>

// True when the path names anything in the file system, a dangling symbolic link included.
bool PathExists(const QString& path);

// Removes one trailing "/", except from the root "/" itself.
QString StripTrailingBackslash(const QString& path);
// Appends "/" to a non-empty path that does not end with one.
QString AddTrailingBackslash(const QString& path);

// The lower-case extension of a file name with its dot (".mp3"); the text from the last "."
// of the name part, empty when the name has no dot.
QString LowerExtension(const QString& fileName);
// LowerExtension followed by ";" (".mp3;"), for a substring test against type lists such as
// ".mid;.rmi;.midi;"; empty when the extension is shorter than two characters (no dot, or a
// lone dot).
QString ExtensionKey(const QString& fileName);

// Expands $NAME and ${NAME} with the values of environment variables. A name that is not set,
// an unterminated "${" and anything else (such as "$(...)" or a backquote) stay as written:
// the text is never given to a shell, and values are inserted as they are, not expanded again.
QString ExpandEnvironment(const QString& text);
