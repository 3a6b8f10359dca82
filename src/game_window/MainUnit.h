#pragma once
// The game window: the well and its preview, the panel of boxes and buttons, the menus of
// every subsystem, and the window's options, views and scale. It is a switchboard: the
// rules live in the game, the drawing in WellRenderer, the pictures in BackgroundPictures.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "game/Game.h"
#include "game/Random.h"
#include "game/ScoreTable.h"
#include "game_window/BackgroundPictures.h"
#include "game_window/WellRenderer.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "shell/ProgramEntry.h"

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QVBoxLayout;
class QProgressBar;
class QTimer;
class QToolButton;
class TJOVTrayIcon;

namespace plitkon {

class QtGameTimers;
class TMusicHosting;
class ResourceGameSounds;
class WellImage;

// The well's area on the screen at a scale: the picture stretched, rounded half to even.
QSize ScaledWellArea(QSize picture, int percent);

// A window of the client size inside the frame margins: where its frame goes so that all of
// it lies inside the work area (kept where it is when it does), and whether it fits at all.
struct FramedPlace {
  QPoint frameTopLeft;
  bool fits = true;
};
FramedPlace PlaceFramedWindow(QPoint frameTopLeft, QSize client, QMargins frame, QRect workArea);

class TMainForm : public QMainWindow, public TProgramWindow, private GameView {
  Q_OBJECT
 public:
  // Reads every setting of the window (the well's size is fixed from here on) and starts
  // a game. sounds may be null: the window then makes its own sound output.
  explicit TMainForm(TMusicPlayer& player, QWidget* parent = nullptr);
  // Writes the settings back when the store may be written.
  ~TMainForm() override;
  // The last step of the creation, once the window exists: the music is collected (the paths of
  // the command line, else the saved sources), then the hand-over poll starts.
  void StartMusic(const QStringList& arguments) override;
  // The serving copy's player on the session bus (MPRIS), for its run; it goes with the window.
  void RegisterServices() override;
  QWidget* Window() override { return this; }
  // The notification-area icon shows the window, unless the program starts minimised there.
  void ShowAtStart() override;

  Game& GameLogic() { return *game_; }
  ScoreTable& Scores() { return scores_; }
  const QImage& WellPicture() const { return wellPicture_; }
  const QImage& ShownWellPicture() const;
  QtGameTimers& Timers() { return *timers_; }
  // Menu items by their object names ("MIGrid", "MILevelPro", ...).
  QAction* Item(const QString& name) const;
  QMenu* WellMenu() const { return popupMenu1_; }
  QToolButton* SpeedButton(int number) const { return speedButtons_.at(number - 1); }
  QSize WellAreaSize() const;

  void SetCaption(const QString& caption);
  void ShowWindows() override;
  // The notification-area icon, its menu (PopupMenu3) and the hand-over poll.
  TJOVTrayIcon* TrayIcon() const { return JOVTrayIcon_; }
  // The splash window has gone: "Поверх всех окон" takes effect.
  void SplashClosed() override;
  void ApplyColourScheme(int scheme);
  void ApplyScale(int percent);
  int Scale() const { return scale_; }
  void SetView(int view);
  int View() const { return view_; }
  void ShowHighScoresDialog(bool afterGame);

 signals:
  void playlistToggleRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Local files dropped on the window: the first one is opened as music.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TMusicPlayer& player_;
  // GameView
  void DrawWell() override;
  void DrawNext() override;
  void DrawPausePicture() override;
  void ShowScore(int score) override;
  void ShowLevel(int level) override;
  void ShowLines(int lines) override;
  void ShowLife(int life) override;
  void SetLifeVisible(bool visible) override;
  void SetPauseCaption(bool paused) override;
  void LevelRaised() override;
  void ShowHighScores(bool afterGame) override;
  void TogglePlaylist() override;
  bool FallingHeld() const override;

  void BuildPanels();
  void BuildMenus();
  void BuildGameMenu(QMenuBar* bar);
  void BuildLevelAndViewMenus(QMenu* params);
  void BuildFieldAndSoundMenus(QMenu* params);
  void BuildMusicMenu(QMenu* params);
  void BuildStartAndWindowItems(QMenu* params);
  void BuildContextMenus();
  void BuildSideControls(QVBoxLayout* side);
  QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, int tag = 0,
                   bool checkable = false);
  void WireGame();
  void WireMusic();
  void LoadSettings();
  void SaveSettings();
  void ApplyPictureStartup();
  void PlaceAtStartup();
  void PlaceFromSettings();
  void PlaceOnceFramed();
  void PlaceWellAt(QPoint well);

  WellLook Look() const;
  void OptionChanged();
  void SetBackgroundMode(QAction* item);
  void SetPictureMode(QAction* item);
  void StorePictureMode();
  void ChooseSelectedPicture();
  void ChooseRandomPictureFolder();
  void PickRandomBackground();
  bool LoadBackground(const QString& file);
  void ChooseFieldSize(int width, int height);
  void ChooseSpecialSize();
  void ResetToDefaults();
  void SetStayOnTop(bool on);
  void FitWindowToWell(QSize area);
  // The frame of the normal view: as the window manager drew it when known, else as last
  // seen, else estimated; none in the minimal view.
  QMargins FrameMargins();
  QRect WorkArea() const;
  void KeepInsideWorkArea();
  void BuildShellMenus(QMenu* help, QAction* closeItem);
  void CreateTrayIcon();
  void StopOnce();

  std::unique_ptr<ResourceGameSounds> sounds_;
  QtGameTimers* timers_ = nullptr;
  MersenneRandom random_;
  std::unique_ptr<Game> game_;
  CellPictures pictures_;
  std::unique_ptr<WellRenderer> renderer_;
  BackgroundPictures backgrounds_;
  ScoreTable scores_;
  QString lastPlayerName_;

  QImage wellPicture_;
  QImage previewPicture_;
  WellImage* image1_ = nullptr;
  WellImage* image2_ = nullptr;
  QFrame* panel1_ = nullptr;
  QWidget* panel2_ = nullptr;
  QLabel* staticText1_ = nullptr;  // score
  QLabel* staticText2_ = nullptr;  // level
  QLabel* staticText3_ = nullptr;  // lines
  QProgressBar* progressBar1_ = nullptr;
  std::vector<QToolButton*> speedButtons_;
  QMenu* popupMenu1_ = nullptr;
  QMenu* popupMenu2_ = nullptr;
  QMenu* popupMenu3_ = nullptr;
  QMenu* windowsMenu_ = nullptr;
  TJOVTrayIcon* JOVTrayIcon_ = nullptr;
  QTimer* TimerMap_ = nullptr;
  TMusicHosting* music_ = nullptr;
  // The playlist window was open when the music stopped (ShowListMusic).
  bool stopped_ = false;
  std::map<QString, QAction*> items_;
  QAction* pictureMode_ = nullptr;  // the background item in effect

  int view_ = 1;
  int oldView_ = 0;
  int scale_ = 100;
  QSize wellArea_;
  QPoint dragOrigin_;  // XMF, YMF
  // A press on the well was seen in this view. A double click changes the view under the held
  // button, and the moves Qt reports while the window settles are no drag.
  bool dragArmed_ = false;
  bool sizeUnchanged_ = true;
  bool wasActive_ = false;
  bool viewChanging_ = false;  // SetView is at work
  // A place made with a guessed frame, to be made again once the real frame is known.
  std::function<void()> placeWhenFramed_;
  QMargins normalFrame_;
  bool frameMeasured_ = false;
  bool standardMode_ = false;  // StartStandard: windows minimise with the application
};

}  // namespace plitkon
