#pragma once
// The player's list of sound files and its play order. User-interface thread only: the
// playback thread is handed the path it plays, never an entry.
#include <QString>
#include <memory>
#include <vector>

#include "music/FileFacts.h"

struct PlaylistContext;

// One sound file of the list.
struct FList {
  qint64 Size = 0;  // bytes, from the directory entry found when the entry was added
  qint64 Time = 0;  // last write, milliseconds since 1970-01-01 UTC, from the same entry
  QString S1;       // display title
  QString S2;       // full path: the key by which an entry is found again
  QString S3;       // length in whole seconds as text; empty until known ("-1" from some lists)
  QString Ext;      // extension of S2 from its last "." on, as written; empty without one
};

using TMusicList = std::vector<std::unique_ptr<FList>>;

// The list itself (MusicList, MusicTotalSize, PlayIndex, OrderPos, RandomOrder) is kept by the
// player (PlayerData.h).

// The entry at index, or null when there is none.
FList* GetEntry(int index);
int MusicCount();
// Where the entry stands now: the index holding this very entry (compared by address, never
// read through it) with this path; -1 when it has left the list.
int IndexOfEntry(const FList* entry, const QString& path);
// Releases every entry and sets MusicTotalSize to 0.
void ClearList();
// With at least one entry: RandomOrder becomes a fresh random permutation of the entries'
// indexes (generator seeded from the clock). An empty list leaves RandomOrder alone.
void ShuffleList();
// OrderPos := the first position of RandomOrder holding index; unchanged when none does.
void SetOrderPosOf(int index);

// The name part of the path without its extension.
QString FileTitle(const QString& path);

// Appends an entry for path with the directory entry facts:
// - unless noMaskCheck, only when the extension is one of SoundMasks (else returns false);
// - title and length from the playlist lines around context's current line for the M3U and
//   PLS kinds, else (and when the list gives no title) the title is FileTitle(path);
// - a relative path is made absolute against the current folder when that names a file.
// Returns true when the entry was added.
bool AddEntry(const QString& path, int kind, bool noMaskCheck, const FileFacts& facts,
              const PlaylistContext* context = nullptr);

// Empties the list and the play state (the state of a fresh engine start).
void ResetMusicList();
