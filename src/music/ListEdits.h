#pragma once
// What the playlist window does to the list itself: files added by hand, an entry moved or
// deleted, the list sorted, a title changed, a line found, and the last move, delete or sort
// taken back. User-interface thread only, and never while a load runs (the callers check
// ListIdle).
//
// Every change tells ListEdited (files added: ListLoaded), so whoever shows the list follows
// the player rather than its own edits. A move or a delete deals a fresh random order; OrderPos
// is left as it is, so the player goes on by position in the edited list. A delete keeps
// PlayIndex on the entry it named, so the track that plays stays the player's current one.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "music/MusicList.h"

// Appends an entry for a file the user chose: title from the file name, the extension as
// written, size and last write when the file is found (else 0). Returns the new index.
int AddFile(const QString& path);
// Files chosen in the add-files dialog, in its order: after the list (or in its place when
// replace), with a fresh random order. Caption, sources and playback stay as they are.
void AddChosenFiles(const QStringList& paths, bool replace);

// Sort keys ("Сортировать" items, their tags) and directions.
enum : int {
  kSortTitle = 0,     // "Заголовок": S1, then S2
  kSortFullName = 1,  // "Полное имя": S2
  kSortName = 2,      // "Имя": the file-name part of S2
  kSortExtension = 3, // "Расширение": Ext, then S1
  kSortSize = 4,      // "Размер": Size (64-bit), then S1
  kSortDate = 5,      // "Дата": Time, then S1
  kSortUp = 100,
  kSortDown = 101,
};
// Texts compared as the sort does: Latin A..Z without regard to case, everything else by its
// UTF-16 code units. Negative, zero or positive.
int CompareSortTexts(const QString& a, const QString& b);
// Sorts the list by key in direction (descending reverses key and tie-break alike). Entries
// equal in both may end in any order. Fewer than two entries: nothing.
void SortMusicList(int key, int direction);

// Moves the entry at from so that it ends at index to. False, changing nothing, when either is
// not an entry or they are equal.
bool MoveEntry(int from, int to);

// Removes the entry at index and its size from the total. False when there is no such entry.
bool DeleteEntry(int index);

// A new title for the entry at index (the text as given). A title equal to the old one changes
// nothing and returns false. Otherwise, when the entry's length is unknown and its file is
// there, the length is read first: from the MP3 frames for ".mp3", else from the decoder.
bool EditEntryTitle(int index, const QString& title);

// The index of the first entry after from (wrapping round, from itself last) whose title or
// path contains text without regard to case; -1 when none does or text is empty.
int FindEntry(const QString& text, int from);

// Takes back the last move, delete or sort; false when there is none to take back (or the
// list has changed in another way since). One step is kept.
bool UndoListEdit();
// Forgets the step kept (the list was rebuilt, files were added).
void ForgetListEdit();

// A move, delete or sort as the undo needs it; the player keeps the last one.
struct TListEditStep {
  enum class Kind { None, Move, Delete, Sort } kind = Kind::None;
  int from = 0;                    // Move: where the entry was; Delete: its index
  int to = 0;                      // Move: where it went
  std::unique_ptr<FList> removed;  // Delete: the entry itself
  int playIndex = 0;               // Delete: the player's indexes before it
  int playingIndex = 0;
  std::vector<int> before;        // Sort: before[i] = the old index of the entry now at i
  int count = 0;                  // the list's size right after the step
  const FList* marker = nullptr;  // an entry that must still be where the step left it
  int markerAt = 0;
};
