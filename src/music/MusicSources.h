#pragma once
// Where the music list comes from: folders and playlist files (the sources), the requests
// that change them, the loader that turns them into entries, and the history of loaded
// sources. User-interface thread only.
#include <QString>
#include <QStringList>
#include <functional>

// Values of OpenMode: what the next source request does.
enum : int {
  kOpenFromHistory = 0,  // reload the items of MusicSources (a history item, the start)
  kOpenDirectory = 1,
  kAddDirectory = 2,
  kOpenList = 3,
  kAddList = 4,
};

// The sources and their requests (MusicSources, OpenMode, OpenTarget, IncludeSubdirs, ListIdle,
// MusicHistory) are kept by the player (PlayerData.h).

inline constexpr int kHistoryLimit = 24;


// The source used when an item names nothing: the folder "Sound" beside the program's data.
QString DefaultMusicSource();
// For tests: another default source (empty: the program's own again).
void SetDefaultMusicSource(const QString& path);

// Adds item to a ";"-separated source string unless it is already one of its items (paths are
// compared exactly: file names differ by case here). An empty string becomes the item. Returns
// whether the string changed.
bool AddSourceItem(const QString& item, QString& sources);

// Notes sources at the top of the history (moved there when present, inserted when not, the
// oldest dropped beyond kHistoryLimit); emits HistoryUpdated.
void RecordSources(const QString& sources);
// Fills MusicHistory from the settings (at most kHistoryLimit); HistoryUpdated when any.
void ReadMusicHistory();
// Empties MusicHistory and tells whoever shows it.
void ClearMusicHistory();
// Opens the sources of the history's entry at index in place of the list's (refused while a
// load runs or when there is no such entry).
void OpenHistoryEntry(int index);
// Folder scans descend into sub-folders ("Добавлять файлы из субдиректорий").
void SetIncludeSubdirs(bool on);
// Writes MusicHistory to the settings (only while settings may be written).
void WriteMusicHistory();
// Reads and writes DirOfMusic (MusicSources; a stored value shorter than 2 characters gives
// the current folder), MusicAddSub (IncludeSubdirs) and the history.
void ReadMusicSettings();
void WriteMusicSettings();

// Rebuilds (OpenMode 0, 1, 3) or extends (2, 4) the list from the sources: closes what plays
// (not when extending), records the sources, reads each item (an existing file as a playlist,
// else a folder, else the default source), makes a new random order and requests selectPath
// when it was loaded. A rebuilt list (or one that was empty) starts at its first entry in list
// order, at the first of its permutation in random order; an extended one goes on from the
// entry that plays. Ignored while another load runs.
void LoadMusic(const QString& selectPath);
// Switches music on, then LoadMusic.
void StartLoad(const QString& selectPath);
// The player tick's step for a source request (OpenRequested): adds OpenTarget to the sources
// (modes 2 and 4, ending here when it is there already) or makes it the only source, then
// StartLoad.
void ApplyOpenRequest();
// The tick runs ApplyOpenRequest only when a request waits, no command is pending for the
// playback thread and no load runs. Returns whether it ran.
bool ApplyOpenRequestWhenDue();

// Opens paths given on the command line, handed over by a later start or dropped on the main
// window. Each path is followed when it is a shortcut; a folder, a playlist (ListMasks) or a
// sound file counts, anything else is passed over, and so is a path named twice. The first
// that counts opens: a folder or a list becomes the only source, a sound file loads its folder
// and is requested for playing. Further folders and lists are loaded after it as sources of
// the same list, further sound files are added after them (each once). While a load runs the
// paths wait for the player tick (OpenPendingSoundPaths) and nothing changes before. Returns
// whether any path counted.
bool OpenSoundPaths(const QStringList& paths);
void OpenSoundPath(const QString& path);
// The player tick's step for paths that came while a load ran: carries them out, in the order
// they came, once no load runs. Returns whether any were carried out.
bool OpenPendingSoundPaths();
// A path dropped on the playlist window, taken when force is set or Shift is held over an
// existing path: a folder or playlist becomes the next source request, another file loads its
// folder and is requested; then the playlist window is shown.
void OpenPathInWindow(bool force, const QString& path);

// At the main window's creation: the command line's paths (OpenSoundPaths); when none of them
// counts, LoadMusic of the stored sources.
void CollectMusicAtStart(const QStringList& arguments);
// The engine's start and stop: the list and its state back to a fresh start; at stop the
// list is released.
void ResetMusicSources();
