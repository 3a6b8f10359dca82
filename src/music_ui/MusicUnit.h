#pragma once
// The playlist window: every entry of the music list as a numbered line, the track that plays
// with its times and a clickable progress bar, the two channels' levels, the player's toolbars
// (PlaylistBars.h) and its context menu, in a look of its own (ListLook.h) kept between runs.
//
// At most one exists (MusicWindow.h makes and finds it). It follows the player through
// TMusicPlayer's signals, reads the engine's published state, and asks the player for
// everything through the player's own operations (PlaylistCommands.h).
#include <QMainWindow>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QSlider;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;
class TJOVIndicator;
class TListLook;
class TMusicListBox;
class TMusicPlayer;
class TMusicStatusBar;
class TPlaylistBars;
class TPlaylistCommands;

class TMusicForm : public QMainWindow {
  Q_OBJECT

 public:
  // gameWindow is the game window whose place gives the default one (beside it).
  explicit TMusicForm(TMusicPlayer& player, QWidget* owner, const QRect& gameWindow);
  ~TMusicForm() override;

  // "Список - " and the name of the first source (or the sources as they are).
  void LetCaption();
  // The lines again, one per entry; lock is kept for the callers' sake (the model never copies).
  void LetListBox(bool lock);
  // "Файлов: N    Занято: …" in the first status panel.
  void SetTotal();
  // The history submenu again.
  void LetMenuMusic();
  // Empties the history when the user agrees.
  void ClearHistory();
  // Bulk rewrites switch this on; the status timer switches it off one to two ticks later.
  void DBOnOff(bool on);
  bool DBOn() const { return DBOn_; }
  // Writes the window's settings.
  void BeforeClose();

  // The progress bar shows while music is on.
  void SyncPlayerState();
  // The status timer's tick: the track's progress and times, or none.
  void Timer1Timer();
  // The level feed: the sample picture's peak onto the indicator.
  void UpdateLevels();

  // What the user asks of the list, the look and the toolbars.
  TPlaylistCommands& Commands() const { return *commands_; }
  TListLook& Look() const { return *look_; }
  TPlaylistBars& Bars() const { return *bars_; }

  TMusicListBox* ListBox1() const { return ListBox1_; }
  TMusicStatusBar* StatusBar1() const { return StatusBar1_; }
  TJOVIndicator* JOVIndicator1() const { return JOVIndicator1_; }
  QWidget* IndicatorPanel() const { return Panel1_; }
  QToolBar* ToolBar1() const;
  QToolBar* ToolBar2() const;
  QSlider* TrackBar1() const;
  QSpinBox* SESpeed() const;
  QMenu* PopupMenu1() const { return PopupMenu1_; }
  QMenu* PopupMenu2() const { return PopupMenu2_; }
  // A named action of the toolbars or menus (TBPlay, MIShowHint, …), or null.
  QAction* Item(const QString& name) const;
  // Qt's own menu of the bars, which could hide them both: none.
  QMenu* createPopupMenu() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildPanels();
  void BuildMenus();
  void AddSourceMenus(QMenu* open, QMenu* addMenu);
  void AddSetupMenu();
  void AddFileMenu();
  void WireMenuPopups(QMenu* open, QMenu* sort, QMenu* addMenu);
  void ReadSettings(const QRect& gameWindow);
  void PreparePopupMenu1();
  // PopupMenu1 for the window rather than a line: its "Файл" stays grey.
  void PopupWindowMenu(QPoint global);
  void ApplyIndicatorWidth(int width);
  void FollowThePlayer();
  bool HandleKey(QKeyEvent& event, QObject* receiver);
  void WireTheList();
  void ShowEditedList();

  TMusicPlayer& player_;
  TPlaylistCommands* commands_ = nullptr;
  TPlaylistBars* bars_ = nullptr;
  TListLook* look_ = nullptr;
  TMusicListBox* ListBox1_ = nullptr;
  TMusicStatusBar* StatusBar1_ = nullptr;
  TJOVIndicator* JOVIndicator1_ = nullptr;
  QWidget* Panel1_ = nullptr;
  QSplitter* Splitter1_ = nullptr;
  QMenu* PopupMenu1_ = nullptr;
  QMenu* PopupMenu2_ = nullptr;
  QMenu* historyMenu_ = nullptr;
  QTimer* Timer1_ = nullptr;
  QTimer* TimerFrame_ = nullptr;

  int ItemPopup_ = -1;
  int DBCount_ = 0;
  bool DBOn_ = false;
  bool settingsWritten_ = false;
};
