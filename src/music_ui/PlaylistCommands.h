#pragma once
// What the playlist window's user asks of the list: the selected line played, deleted or
// retitled, an entry moved, the list sorted, saved or its titles queried, files opened or
// added, a dropped path opened, the last edit taken back, a line found by its text.
//
// The player does the editing (ListEdits, PlayerControl) and tells every window of it; this
// asks it, through the dialogs the commands need, and chooses the line a command is about.
#include <QObject>

class QLineEdit;
class QMenu;
class QWidget;
class TMusicListBox;
class TMusicPlayer;

class TPlaylistCommands : public QObject {
  Q_OBJECT

 public:
  // window is the dialogs' parent.
  TPlaylistCommands(TMusicPlayer& player, TMusicListBox& list, QWidget& window);

  void PlaySelected();
  void DeleteSelected();
  void EditSelectedTitle();
  void ReorderEntry(int from, int to);
  // A key 0..5 or a direction 100/101 (ListEdits.h); the other of the two stays.
  void SortBy(int tag);
  void SaveList();
  void QueryTitles();
  // Files chosen in the file dialog opened (1) or added (2).
  void OpenFiles(int tag);
  // A path dropped from outside opened.
  void OpenDropped(const QString& path);
  void UndoEdit();
  // The find box over the list's top right corner, focused.
  void ShowFindBox();
  // The system's volume control program, unless it runs already.
  void RunVolumeControl();

  int SortType() const { return sortType_; }
  int SortDirection() const { return sortDirection_; }
  QLineEdit* FindBox() const { return findBox_; }
  // "Сортировать" appended to parent: the keys and the directions, checked as the list was
  // last sorted.
  QMenu* AddSortMenu(QMenu& parent);

 signals:
  // Many lines were rewritten at once (the titles queried).
  void LinesRewritten();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMusicPlayer& player_;
  TMusicListBox& list_;
  QWidget& window_;
  QLineEdit* findBox_ = nullptr;
  int sortType_ = 0;
  int sortDirection_ = 100;
};
