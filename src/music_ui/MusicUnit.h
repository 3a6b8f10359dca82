#pragma once
// The playlist window: every entry of the music list as a numbered line, the track that plays
// with its times and a clickable progress bar, the two channels' levels, the player's toolbars
// and its context menu, and a look of its own (colour schemes, fonts, line spacing, columns,
// transparency) kept between runs.
//
// At most one exists (MusicWindow.h makes and finds it). It follows the player through
// TMusicPlayer and the mixer's signals, reads the engine's published state, and asks the
// player for everything through the player's own operations.
#include <QMainWindow>
#include <QPointer>

class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class TJOVIndicator;
class TMusicListBox;
class TMusicStatusBar;

class TMusicPlayer;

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
  // The mixer's master level and mute onto the slider and the mute button.
  void SetVolume();
  void SetMute();
  // The history submenu again.
  void LetMenuMusic();
  // Empties the history when the user agrees.
  void ClearHistory();
  // Bulk rewrites switch this on; the status timer switches it off one to two ticks later.
  void DBOnOff(bool on);
  // Writes the window's settings.
  void BeforeClose();

  // The music on/off, pause and random buttons and the progress bar follow the player.
  void SyncPlayerState();
  // The status timer's tick: the track's progress and times, or none.
  void Timer1Timer();
  // The level feed: the sample picture's peak onto the indicator.
  void UpdateLevels();

  // The commands of the list: the selected line played, deleted or retitled; an entry moved; the
  // list sorted (a key 0..5 or a direction 100/101), saved, its titles queried, files opened
  // (1) or added (2); a path dropped from outside opened; the last edit taken back.
  void PlaySelected();
  void DeleteSelected();
  void EditSelectedTitle();
  void ReorderEntry(int from, int to);
  void SortBy(int tag);
  void SaveList();
  void QueryTitles();
  void OpenFiles(int tag);
  void OpenDropped(const QString& path);
  void UndoEdit();
  void ShowFindBox();
  void RunVolumeControl();
  int SortType() const { return SortType_; }
  int SortDirection() const { return SortDirection_; }
  QLineEdit* FindBox() const { return findBox_; }

  // Colour scheme n (1..18) of the list, with its indicator scheme and panel width.
  void SetListScheme(int n);
  // Indicator scheme n (0..12).
  void SetIndicatorScheme(int n);
  // The left-button click on the indicator: the next scheme of the cycle 0..11.
  void AdvanceIndicatorScheme();
  int IndicatorCS() const { return IndicatorCS_; }
  // List font preset 1..4 ("Шрифт" items).
  void SetFontPreset(int preset);
  // Line interval 0..2 ("Интервал" items).
  void SetInterval(int interval);
  // Columns -1..8 ("Столбцы" items).
  void SetColumns(int columns);

  TMusicListBox* ListBox1() const { return ListBox1_; }
  TMusicStatusBar* StatusBar1() const { return StatusBar1_; }
  TJOVIndicator* JOVIndicator1() const { return JOVIndicator1_; }
  QWidget* IndicatorPanel() const { return Panel1_; }
  QToolBar* ToolBar1() const { return ToolBar1_; }
  QToolBar* ToolBar2() const { return ToolBar2_; }
  QMenu* PopupMenu1() const { return PopupMenu1_; }
  QMenu* PopupMenu2() const { return PopupMenu2_; }
  // A named action of the toolbars or menus (TBPlay, MIShowHint, …), or null.
  QAction* Item(const QString& name) const;
  // Qt's own menu of the bars, which could hide them both: none.
  QMenu* createPopupMenu() override;
  QSlider* TrackBar1() const { return TrackBar1_; }
  QSpinBox* SESpeed() const { return SESpeed_; }
  bool DBOn() const { return DBOn_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TMusicPlayer& player_;
  void BuildToolBars();
  void BuildIndicatorMenu();
  QMenu* BuildSortMenu(QMenu* parent);
  void AddColourItems(QMenu* parent);
  void WireMenuPopups(QMenu* open, QMenu* sort, QMenu* addMenu);
  void BuildChoiceBar();
  void BuildPlayingBar();
  void BuildPanels();
  void BuildMenus();
  QMenu* BuildAppearanceMenus(QMenu* parent);
  QAction* AddTool(QToolBar* bar, const char* name, const QString& hint, int image);
  void ReadSettings(const QRect& gameWindow);
  void PlaceWindow(const QRect& gameWindow);
  void PlaceToolBars(QPoint first, QPoint second);
  void PreparePopupMenu1();
  // PopupMenu1 for the window rather than a line: its "Файл" stays grey.
  void PopupWindowMenu(QPoint global);
  void PickColor(const QColor& current, const std::function<void(const QColor&)>& apply);
  void PickListFont();
  void ApplyIndicatorWidth(int width);
  void FollowThePlayer();
  bool HandleKey(QKeyEvent& event, QObject* receiver);
  void WireTheList();
  void ShowEditedList();

  TMusicListBox* ListBox1_ = nullptr;
  TMusicStatusBar* StatusBar1_ = nullptr;
  TJOVIndicator* JOVIndicator1_ = nullptr;
  QWidget* Panel1_ = nullptr;
  QSplitter* Splitter1_ = nullptr;
  QToolBar* ToolBar1_ = nullptr;
  QToolBar* ToolBar2_ = nullptr;
  QMenu* PopupMenu1_ = nullptr;
  QMenu* PopupMenu2_ = nullptr;
  QMenu* historyMenu_ = nullptr;
  QSlider* TrackBar1_ = nullptr;
  QSpinBox* SESpeed_ = nullptr;
  QTimer* Timer1_ = nullptr;
  QTimer* TimerFrame_ = nullptr;
  QActionGroup* columnItems_ = nullptr;
  QActionGroup* modificationItems_ = nullptr;

  QLineEdit* findBox_ = nullptr;
  int ItemPopup_ = -1;
  int SortType_ = 0;
  int SortDirection_ = 100;
  int IndicatorCS_ = 0;
  int storedIndicatorWidth_ = 0;  // the stored panel width until the first show applies it
  int DBCount_ = 0;
  bool DBOn_ = false;
  bool settingsWritten_ = false;
};
