#pragma once
// Writing the music list to a playlist file, and the save dialog that chooses it.
#include <QByteArray>
#include <QString>

#include "music/MusicList.h"

class QFileDialog;
class QWidget;

// The save dialog's file types, by their filter index (from 1).
enum : int { kSaveM3U = 1, kSavePLS = 2, kSaveLSF = 3, kSaveLST = 4 };

// ".m3u", ".pls", ".lsf", ".lst" for filter indexes 1 to 4; empty for any other.
QString SaveFilterExtension(int filterIndex);
// The filter index of an extension (case ignored); 0 when it is none of the four.
int SaveFilterOfExtension(const QString& extension);
// The save dialog's filters, in index order.
QStringList SavePlaylistFilters();
// The name with its extension replaced by extension (appended when it has none).
QString ChangeFileExtension(const QString& name, const QString& extension);

struct SaveDialogStart {
  QString fileName;
  int filterIndex = kSaveM3U;
};
// The name the save dialog starts with for a suggested name (an existing list, a folder, or the
// sources) and the filter it selects.
SaveDialogStart InitialSaveName(const QString& suggested, int filterIndex);

// How an M3U or PLS list stores an entry's path: relative to the list's folder when the entry
// lies below it, else the full path.
QString RelativeListPath(const QString& entryPath, const QString& listFile);

// The file's bytes: UTF-8 with a byte-order mark, each line ended by CR LF. Titles and lengths
// have their control characters written as blanks; an entry whose path holds a line break
// cannot be written as a line and is left out.
QByteArray PlaylistFileBytes(const TMusicList& entries, int format, const QString& listFile);
// Writes the list to path, replacing an existing file only once the new one is complete.
// False when it could not be written (the old file then stays as it was).
bool WritePlaylistFile(const TMusicList& entries, int format, const QString& path);

// Keeps the name in the open save dialog in step with the type just chosen: a name in the
// file-name box gets that type's extension.
void SaveDialog1TypeChange(QFileDialog* dialog, int filterIndex);

// Writes the list; on failure tells the user ("Команду невозможно выполнить!") and returns an
// empty string, else the path written.
QString SavePlaylistAs(const TMusicList& entries, int format, const QString& path);
// Asks for a file name in the save dialog, then writes the list there in the chosen format.
// Returns the saved path; empty when the list is empty, the user cancelled or saving failed.
QString SavePlaylist(const TMusicList& entries, int kind, const QString& suggested,
                     QWidget* owner = nullptr);
