#pragma once
// Reading playlist files: the text loader with its encoding detection, the line syntax of each
// playlist type, the resolution of an entry's path, and titles and lengths taken from the list.
//
// Entries are handed to a sink, not to the music list, so that the reader can be used (and
// fuzzed) without the list: the loader of the music list passes its AddEntry.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

#include "music/FileFacts.h"

// Playlist kinds: where an entry's title and length come from.
enum : int {
  kListKindPlain = 0,  // folder scans, plain lists, WPL, ASX, PLC: from the file name
  kListKindM3U = 1,    // M3U, M3U8: the "#EXTINF:" line before the entry
  kListKindPLS = 2,    // PLS, KPL: the two lines after the entry
};

// Playlists larger than this are not read.
inline constexpr qint64 kMaxTextFileSize = 268435456;

// The reading context of one playlist file.
struct PlaylistContext {
  std::vector<QStringView> lines;  // views into the decoded text, which must outlive them
  qsizetype index = 0;             // the line being read
  QString listDir;                 // the playlist's folder, with a trailing "/"
  QString drive;                   // the root the playlist's paths start from: "/"
  QString currentDir;              // the process's current folder, with a trailing "/"
  // Entries of a list mostly share folders: their look-ups go through one FileLookup.
  mutable FileLookup lookup;
};

// Receives an entry that names an existing file: its resolved path, the kind, whether the
// sound-mask check is skipped, and the file's directory entry. context is the playlist's.
using ListEntrySink = std::function<void(const QString& path, int kind, bool noMaskCheck,
                                         const FileFacts& facts, const PlaylistContext& context)>;

// Reads a whole text file of 1 byte to 256 MiB and decodes it (DetectTextEncoding). Returns
// false, with text empty, for a missing or unreadable file, any other size, or bytes that are
// not text.
bool LoadTextFileText(const QString& path, QString& text);
// Splits text into lines at CR LF, CR or LF; a line break at the very end ends the last line
// rather than starting an empty one.
void SplitLines(QStringView text, std::vector<QStringView>& lines);
// Clears lines, then fills it with the decoded lines of the file. True when at least one line
// was read; every failure gives false.
bool LoadTextFile(QStringList& lines, const QString& path);

// The value between the first opening mark of the line and the next closing mark after it, as
// written. With a tag, the line must contain the tag and the attribute (compared without
// regard to case), else the result is empty. Values shorter than 4 characters give an empty
// result; so does a missing closing mark. Character entities are left to DecodeXmlCharacters.
QStringView ExtractQuoted(QStringView line, QStringView tag, QStringView attribute,
                          QChar openingMark, QChar closingMark);

// The value of an XML attribute as meant: the predefined entities (&amp; &lt; &gt; &quot;
// &apos;) and numeric character references (&#38; &#x26;) become their characters; anything
// else that starts with "&" stays as written.
QString DecodeXmlCharacters(QStringView value);

// Finds the file an entry names. A "file:" URI is first turned into its local path (percent
// escapes decoded); an entry with another scheme ("http://…") names nothing. An absolute path
// is tried as it is; a relative one in the list's folder, then in the current folder; both
// last from the list's root ("\" written by Windows players counts as "/"; "." and ".." are
// resolved). The first that names an existing regular file goes to the sink; returns whether
// one did.
bool ResolveListEntry(QStringView text, int kind, bool noMaskCheck, const PlaylistContext& context,
                      const ListEntrySink& sink);

// Reads every line of a loaded playlist by the syntax its extension selects (listFile is the
// playlist's own path; context.lines must be filled). context.listDir, drive and currentDir
// are filled here. Entries that name no existing file are dropped.
void ReadPlaylistLines(const QString& listFile, PlaylistContext& context, const ListEntrySink& sink);

// Loads the playlist file and reads its lines into the sink. False when it could not be read
// as text.
bool ReadPlaylistFile(const QString& listFile, const ListEntrySink& sink);

// The title and length that an M3U or PLS list gives for the entry on context.index; each is
// left alone when the list gives none.
void ListTitleAndLength(const PlaylistContext& context, int kind, QString& title, QString& length);
