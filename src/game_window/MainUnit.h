#pragma once
// The game window: it hosts the well and the units around it, and carries the game's keys and
// requests to them. The rules live in the game, the drawing in WellRenderer, the panel beside
// the well in TSidePanel, the menus in TGameMenus, the views and the place in TWindowViews,
// the settings in TSettingsBinder, the pictures behind the well in TBackgroundChoice, the
// notification area and the hand-over in TTrayAndHandOver, the music in TMusicHosting.

#include <QMainWindow>
#include <memory>

#include "game/Game.h"
#include "game/Random.h"
#include "game/ScoreTable.h"
#include "game_window/WellRenderer.h"
#include "shell/ProgramEntry.h"

class QAction;
class QFrame;
class QMenu;
class QToolButton;
class TJOVTrayIcon;
class TMusicPlayer;

namespace plitkon {

class QtGameTimers;
class ResourceGameSounds;
class TBackgroundChoice;
class TGameMenus;
class TMusicHosting;
class TSettingsBinder;
class TSidePanel;
class TTrayAndHandOver;
class TWindowViews;
class WellImage;

class TMainForm : public QMainWindow, public TProgramWindow, private GameView {
  Q_OBJECT
 public:
  // Reads every setting of the window (the well's size is fixed from here on) and starts
  // a game.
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
  // Menu items by their object names ("MIGrid", "MILevelPro", "MIAbout1", ...).
  QAction* Item(const QString& name) const;
  QMenu* WellMenu() const;
  QToolButton* SpeedButton(int number) const;
  QSize WellAreaSize() const;

  void SetCaption(const QString& caption);
  void ShowWindows() override;
  // The notification-area icon, with its menu (PopupMenu3).
  TJOVTrayIcon* TrayIcon() const;
  // The splash window has gone: "Поверх всех окон" takes effect.
  void SplashClosed() override;
  void ApplyColourScheme(int scheme);
  void ApplyScale(int percent);
  int Scale() const;
  void SetView(int view);
  int View() const;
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
  void WireGame();
  void WireMenus();
  void LoadSettings();
  void SaveSettings();
  WellLook Look() const;
  void StopOnce();

  TMusicPlayer& player_;
  std::unique_ptr<ResourceGameSounds> sounds_;
  QtGameTimers* timers_ = nullptr;
  MersenneRandom random_;
  std::unique_ptr<Game> game_;
  CellPictures pictures_;
  std::unique_ptr<WellRenderer> renderer_;
  ScoreTable scores_;
  QString lastPlayerName_;

  QImage wellPicture_;
  QImage previewPicture_;
  WellImage* image1_ = nullptr;
  WellImage* image2_ = nullptr;
  QFrame* panel1_ = nullptr;
  TSidePanel* panel2_ = nullptr;

  TGameMenus* menus_ = nullptr;
  TWindowViews* views_ = nullptr;
  TSettingsBinder* settings_ = nullptr;
  TBackgroundChoice* backgrounds_ = nullptr;
  TTrayAndHandOver* tray_ = nullptr;
  TMusicHosting* music_ = nullptr;
  bool stopped_ = false;
  bool wasActive_ = false;
  bool standardMode_ = false;  // StartStandard: windows minimise with the application
};

}  // namespace plitkon
