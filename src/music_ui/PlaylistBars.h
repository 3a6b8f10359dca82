#pragma once
// The playlist window's two toolbars: "Выбор" (sources, the list's commands, its look, the
// other windows, the volume control, close) and "Воспроизведение" (the player's buttons, the
// master level and mute, the speed and one-click mode), with where they stood and the state of
// their controls kept between runs.
//
// The buttons ask the player, the list's commands and the other windows; the level and mute
// follow the mixer's signals, the speed the player's.
#include <QObject>
#include <QPoint>

class QAction;
class QMainWindow;
class QMenu;
class QSlider;
class QSpinBox;
class QString;
class QToolBar;
class TMusicPlayer;
class TPlaylistCommands;

class TPlaylistBars : public QObject {
  Q_OBJECT

 public:
  // The bars belong to window, which docks them.
  TPlaylistBars(TMusicPlayer& player, QMainWindow& window);
  // The list's buttons run commands (made after the bars: the bars come first in the window's
  // focus chain).
  void RunCommands(TPlaylistCommands& commands);

  QToolBar* ToolBar1() const { return toolBar1_; }
  QToolBar* ToolBar2() const { return toolBar2_; }
  QSlider* TrackBar1() const { return trackBar1_; }
  QSpinBox* SESpeed() const { return speed_; }
  // Whether a click on a line plays it ("Открывать одним щелчком").
  bool OneClick() const;
  void SetOneClick(bool on);

  // The choice bar's button name drops the menu down.
  void DropDown(const char* button, QMenu* menu);

  // Where the bars stood, the speed and the one-click mode.
  void ReadSettings();
  void WriteSettings() const;
  // The mixer opened again: its level, mute and their names.
  void ReadMixer();
  // The speed box follows the player, the level and mute the mixer.
  void FollowThePlayer();
  // The mixer's master level and mute onto the slider and the mute button.
  void SetVolume();
  void SetMute();

 signals:
  void OneClickToggled(bool on);

 private:
  QAction* AddTool(QToolBar* bar, const char* name, const QString& hint, int image);
  void BuildChoiceBar();
  void WireChoiceBar(QAction* mainForm);
  void BuildPlayingBar();
  void WirePlayingBar(QAction* mute);
  QAction* Tool(const char* name) const;
  void PlaceToolBars(QPoint first, QPoint second);

  TMusicPlayer& player_;
  QMainWindow& window_;
  QToolBar* toolBar1_ = nullptr;
  QToolBar* toolBar2_ = nullptr;
  QSlider* trackBar1_ = nullptr;
  QSpinBox* speed_ = nullptr;
};
