#pragma once
// The oscilloscope window: the playing music as a 640 x 320 picture in one of sixteen styles,
// the title of each new track sliding in, full screen with a frame-rate overlay, and a context
// menu and keys that drive the player.
//
// At most one exists (OpenScope makes or finds it); it is a top-level window of its own, always
// on top, and frees itself when closed. ScopeFormExists (PlayerState.h) is true while it
// exists, which is what makes the playback thread fill the sample picture.
//
// The frame tick runs every 10 ms while the window is shown and not minimised, and draws only
// when the sample picture says it is fresh, so the frame rate follows the music's pictures.
// User-interface thread only.
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "music_ui/ScopeRenderer.h"

class QAction;
class QKeyEvent;
class QMenu;
class QTimer;

namespace plitkon {
class SamplePicture;
}

class TMusicPlayer;

class TScopeForm : public QWidget {
  Q_OBJECT

 public:
  // picture is where the sample pictures come from; none means the engine's, looked up at
  // every tick (a missing engine draws silence once).
  explicit TScopeForm(TMusicPlayer& player, plitkon::SamplePicture* picture = nullptr,
                      plitkon::ScopeRandom random = plitkon::DefaultScopeRandom());
  ~TScopeForm() override;

  int ScopeKind() const { return ScopeKind_; }
  // A style item of the menu: another style clears the picture and renames the window.
  void StyleClick(int tag);
  void ToggleFullScreen();
  bool FullScreen() const { return FullScreen_; }
  bool FpsVisible() const { return FpsVisible_; }
  // The keys the form sees before its controls; true when used up.
  bool HandleKey(QKeyEvent& key);
  // Gives the window no border, or back its single border (the screen saver's use).
  void SetBorder(bool on);

  // The frame tick's work: nothing when minimised, during a start in the notification area or
  // without a fresh picture; else one frame from it.
  void TimerFrameTimer();
  // One frame from data, then the title and the overlay steps, and ScopeFrames counted.
  void DrawFrame(const plitkon::ScopeRenderer::Samples& data);
  // The title's rest is over.
  void TimerNameTimer();

  // What the window shows in its picture: the style's picture with the title over it.
  QImage ShownPicture() const;
  plitkon::ScopeRenderer& Renderer() { return renderer_; }
  QMenu* PopupMenu1() const { return PopupMenu1_; }
  QAction* Item(const QString& name) const;
  QTimer* TimerFrame() const { return TimerFrame_; }
  QTimer* TimerName() const { return TimerName_; }
  QWidget* Panel1() const { return Panel1_; }
  bool TitleShowing() const { return TitleShowing_; }
  int TitleMode() const { return TitleMode_; }
  // Where the title was drawn at the last frame, or (-1, -1).
  QPoint TitleAt() const { return TitleAt_; }
  const QStringList& OverlayLines() const { return Overlay_; }

  // The window's own canvas: the overlay and the key help in the margins.
  void paintEvent(QPaintEvent* event) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  TMusicPlayer& player_;
  friend class TScopePicture;
  void BuildMenu();
  void MenuPopup();
  void LetCaption();
  void FollowTimer();
  void TitleStep();
  void OverlayStep();
  void PicturePressed(const QPoint& global);
  void PictureMoved(const QPoint& global, bool leftDown);
  void LayOutPanel();
  void ShowPopupAtCorner();

  plitkon::SamplePicture* picture_;
  plitkon::ScopeRandom random_;
  plitkon::ScopeRenderer renderer_;
  QWidget* Panel1_ = nullptr;  // the stretched picture
  QMenu* PopupMenu1_ = nullptr;
  QTimer* TimerFrame_ = nullptr;
  QTimer* TimerName_ = nullptr;
  int ScopeKind_ = plitkon::ScopeStyleNumber(plitkon::ScopeStyle::RadialColour1);
  bool FullScreen_ = false;
  bool FpsVisible_ = false;
  int FpsCount_ = 0;
  int FpsSecond_ = -1;
  QStringList Overlay_;  // frame-rate lines in the top margin
  QString HelpLine_;     // the key help in the bottom margin
  bool TitleShowing_ = false;
  int TitleMode_ = 0;
  int TitleIndex_ = -1;
  int TitleX_ = 640;
  int TitleY_ = 0;
  QPoint TitleAt_{-1, -1};
  QString TitleText_;
  // The credit line Ctrl+A shows in place of the track's title until the next track.
  QString credit_;
  QPoint MMF_;            // the cursor at the last press or move over the picture
  QPoint normalPos_;      // the window's place before full screen
  bool silenceDrawn_ = false;
  int rateFrames_ = 0;   // frames since rateSecond_ began, for the debug log
  int rateSecond_ = -1;
};

// The window, or null when there is none.
TScopeForm* ScopeForm();
// Brings the window forward, or makes and shows it (hidden while the screen saver runs: the
// screen saver shows it).
void OpenScope();
