#pragma once
// The folder scan that collects sound files, on the user-interface thread with the user
// interface kept live, a wait window after a second, and Esc to stop.
#include <QString>
#include <QStringList>
#include <vector>

#include "music/FileFacts.h"

class QWidget;

// While it runs it counts as an unfinished operation (UnfinishedOperations, shell/RunState.h):
// the main window does not close under it.
//
// Collects into output (cleared first) the regular files of directory whose extension occurs
// in masks ("*.mp3;*.wav" ..., case ignored), descending into sub-folders when recurse is
// set, hidden files (names beginning with ".") only when includeHidden is set. Paths are the
// directory with a trailing "/" followed by the names found, sorted without regard to case in
// the user's locale. Pending events are let through as it runs; after 1000 ms the wait window
// "поиск файлов" shows, and Esc in it (CancelRequested) stops the scan, keeping what was found.
// Folders reached again through symbolic links are read once. When foreground is a visible
// window it is brought forward at the end. Returns whether output holds at least one name.
//
// Requires a QApplication when the scan may run long enough for the wait window.
bool ScanDirectory(const QString& directory, const QString& masks, bool recurse,
                   QWidget* foreground, bool includeHidden, QStringList& output);

// ScanDirectory for the loader: each file's directory entry (size, last write) is read as the
// file is found, beside its open folder; a file that is gone by then is left out.
struct ScannedFile {
  QString path;
  FileFacts facts;
};
bool ScanDirectoryWithFacts(const QString& directory, const QString& masks, bool recurse,
                            QWidget* foreground, bool includeHidden,
                            std::vector<ScannedFile>& output);

// How often a scan lets events through, and after how long its wait window shows. Tests
// shorten both; the program keeps the defaults.
struct ScanTiming {
  qint64 pumpIntervalMs = 15;
  int waitWindowDelayMs = 1000;
};
void SetScanTiming(const ScanTiming& timing);

// Sorts paths as the scan does: without regard to case, in the user's locale.
void SortPathsForDisplay(QStringList& paths);
