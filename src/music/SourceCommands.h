#pragma once
// The commands that choose a new music source: the four source items of the music menus
// (open or add a folder, open or add a list) with their dialogs, and files dropped on the main
// window.
#include <QString>
#include <QStringList>

class QMimeData;
class QWidget;

// Menu tags of the source commands (the items MIOpenDir, MIAddDir, MIOpenList, MIAddList).
enum : int {
  kSourceOpenDir = 1,
  kSourceAddDir = 2,
  kSourceOpenList = 3,
  kSourceAddList = 4,
};

// A source command of a menu: OpenMode := tag, then the dialog for it (ChooseSource) inside the
// modal bracket. owner is the window that owns the menu.
void MusicSourceCommand(QWidget* owner, int tag);

// Shows the folder picker (OpenMode 1 and 2) or the open-list dialog (3 and 4, which become 1
// and 2) starting at the first item of MusicSources. A choice becomes OpenTarget and sets
// OpenRequested; Cancel changes nothing. The dialog belongs to owner in the standard window
// mode, else to no window.
void ChooseSource(QWidget* owner);

// Files dropped on the main window: the first one is opened (OpenSoundPath).
void DropFiles(const QStringList& paths);
// The same straight from a drop's data.
void DropMimeData(const QMimeData* data);

// The captions and filters of the dialogs.
QString FolderPickerTitle();
QString OpenListFilter();
