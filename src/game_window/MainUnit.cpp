/*
 * Builds the game window, connects its parts and orders its start and end. The constructor creates
 * the game before the widgets, restores the settings once menus, views and music exist, and then
 * starts a game. Timer ticks, keys and buttons go into the game, which calls back through the view
 * methods to have its state drawn. The look of a drawing is taken from the menu checks, so whoever
 * changes a check must redraw. Closing and destruction share one stop routine that runs once, and
 * settings are saved in the destructor.
 */
#include "game_window/MainUnit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "game_window/BackgroundChoice.h"
#include "game_window/GameKeys.h"
#include "game_window/GameMenus.h"
#include "game_window/MusicHosting.h"
#include "game_window/QtGameTimers.h"
#include "game_window/ResourceGameSounds.h"
#include "game_window/ScoresUnit.h"
#include "game_window/SettingsBinder.h"
#include "game_window/SidePanel.h"
#include "game_window/TrayAndHandOver.h"
#include "game_window/WellImage.h"
#include "game_window/WindowViews.h"
#include "music/MusicEngine.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/SourceCommands.h"
#include "music_ui/MusicUnit.h"
#include "music_ui/MusicWindow.h"
#include "shell/FileTypeUnit.h"
#include "shell/ModalBracket.h"
#include "shell/RunState.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"
#include "shell/WindowModes.h"

namespace plitkon {

// The order matters: panels, menus and helpers must exist before they are wired, and LoadSettings
// uses them all except the tray. The tray comes last because it takes its starting choice from a
// check that LoadSettings sets.
TMainForm::TMainForm(TMusicPlayer& player, QWidget* parent)
    : QMainWindow(parent),
      player_(player),
      random_(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch())) {
  EngineStart();
  // The file types come back first, before anything may open a file.
  RestoreFileTypesAtStart();
  SetMainWindow(this);
  setObjectName(QStringLiteral("JOVPlitkonApp"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setAcceptDrops(true);
  standardMode_ = Startup().StartStandard;
  setFocusPolicy(Qt::StrongFocus);
  // No tray exists yet, which SetCaption allows for.
  SetCaption({});

  const int width = ReadIntegerInRange(QStringLiteral("FieldWidth"), MinWidth, MinWidth, MaxWidth);
  const int height = ReadIntegerInRange(QStringLiteral("FieldHeight"), MinHeight, MinHeight, MaxHeight);
  sounds_ = std::make_unique<ResourceGameSounds>();
  timers_ = new QtGameTimers(this);
  // The game gets this window as its view while the panels are still missing; the drawing methods
  // become usable after BuildPanels and the creation of the helpers below.
  GameView& view = *this;
  game_ = std::make_unique<Game>(width, height, view, *sounds_, *timers_, random_);
  pictures_.Load();
  renderer_ = std::make_unique<WellRenderer>(pictures_);

  BuildPanels();
  menus_ = new TGameMenus(*this, *game_);
  views_ = new TWindowViews({*this, *panel1_, *panel2_, *image1_}, *game_, *menus_);
  settings_ = new TSettingsBinder(*this, *game_, *menus_);
  backgrounds_ = new TBackgroundChoice(*this, *game_, random_, *menus_);
  WireGame();
  WireMenus();
  connect(&player_, &TMusicPlayer::CaptionChanged, this, [this](const QString& text) { SetCaption(text); });
  music_ = new TMusicHosting(player_, this);
  LoadSettings();
  // Follows LoadSettings so that the first game runs under the stored options.
  game_->NewGame();

  tray_ = new TTrayAndHandOver(*this, menus_->Item(QStringLiteral("MIClose")),
                               menus_->Checked(QStringLiteral("MIMinimizeToTray")));
  connect(tray_, &TTrayAndHandOver::windowsWanted, this, &TMainForm::ShowWindows);
  connect(menus_, &TGameMenus::minimizeToTrayChosen, tray_, &TTrayAndHandOver::MinimizeToTrayToggled);
  connect(music_, &TMusicHosting::RaiseRequested, tray_, &TTrayAndHandOver::BringWindowForward);
  // The same end as "Закрыть": the settings are saved and the music stops in order.
  connect(music_, &TMusicHosting::QuitRequested, this, &QWidget::close);
}

void TMainForm::StartMusic(const QStringList& arguments) {
  CollectMusicAtStart(arguments);
  // Only now: a folder scan lets events through, and a request polled during it would be taken
  // from the block and then dropped by the busy list. Left in the block, it waits for the list.
  tray_->StartPoll();
  music_->Start();
}

void TMainForm::ShowAtStart() { tray_->ShowAtStart(); }

void TMainForm::RegisterServices() { music_->RegisterMediaService(); }

// Children are still alive while this body runs, which saving relies on, since the settings are
// read from menu items and views. StopOnce covers a window destroyed without having been closed.
TMainForm::~TMainForm() {
  StopOnce();
  tray_->Release(MainWindow() == this);
  timers_->StopTimer(GameTimer::Falling);
  timers_->StopTimer(GameTimer::Sphere);
  // After a reset to defaults the store is marked as not writable, and the old settings must not
  // be written back.
  if (SettingsWritable()) SaveSettings();
  // Clears the registration just if it still points here, so another window's registration is left
  // alone.
  if (MainWindow() == this) SetMainWindow(nullptr);
}

// The menu checks are loaded first because the music and the drawing below read them. The
// background is restored before the two draws for the same reason.
void TMainForm::LoadSettings() {
  settings_->Load();
  music_->RestoreSettings(menus_->Checked(QStringLiteral("MIPlay")), menus_->Checked(QStringLiteral("MIRandom")));
  scores_ = ReadStoredScores();
  lastPlayerName_ = SystemInfo().UserName;
  backgrounds_->RestoreAtStart();
  // The well as it starts, in the stored colours: the game draws it first on its first tick.
  DrawNext();
  DrawWell();
  views_->RestoreAtStart();
}

// The sync follows the writes of all the helpers and the score table, so one call covers them.
void TMainForm::SaveSettings() {
  settings_->Save();
  music_->SaveSettings();
  views_->SaveSettings();
  WriteStoredScores(scores_);
  SyncSettingsStore();
}

// Reached from closeEvent and again from the destructor; the flag makes the second call do
// nothing. It uses the tray and the music without testing for null, so it must not run before the
// constructor has finished.
void TMainForm::StopOnce() {
  if (stopped_) return;
  stopped_ = true;
  tray_->StopPoll();
  // Drops every connection from the player to this window, so a caption change during the stop no
  // longer reaches it.
  disconnect(&player_, nullptr, this, nullptr);
  music_->Stop();
}

// The loaded check alone doesn't change the window; the hint is applied here, once the splash is
// gone.
void TMainForm::SplashClosed() {
  if (menus_->Checked(QStringLiteral("MIStayOnTop"))) views_->SetStayOnTop(true);
}

// The widgets belong to their Qt parents and are deleted with the window, so the stored pointers
// are not owners.
void TMainForm::BuildPanels() {
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  panel1_ = new QFrame(central);
  panel1_->setObjectName(QStringLiteral("Panel1"));
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1_->setLineWidth(1);
  auto* wellLayout = new QVBoxLayout(panel1_);
  wellLayout->setContentsMargins(0, 0, 0, 0);
  image1_ = new WellImage(true, panel1_);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setAccessibleName(QStringLiteral("Стакан"));
  wellLayout->addWidget(image1_);
  // Stretch 1 gives spare width to the well; the side panel is added without stretch.
  row->addWidget(panel1_, 1);

  panel2_ = new TSidePanel(central);
  // The preview belongs to the side panel; this pointer is a shortcut for drawing and for its
  // menu.
  image2_ = panel2_->Preview();
  row->addWidget(panel2_);
  setCentralWidget(central);
}

// Movement buttons report press and release separately, because the game acts for as long as they
// are held. The others act once, on a completed click.
void TMainForm::WireGame() {
  timers_->OnTick(GameTimer::Falling, [this] { game_->FallingTick(); });
  timers_->OnTick(GameTimer::Shift, [this] { game_->ShiftTick(); });
  timers_->OnTick(GameTimer::Sphere, [this] { game_->SphereTick(); });
  timers_->OnTick(GameTimer::End, [this] { game_->EndTick(); });

  // The argument is the direction: -1 for button 1, 1 for button 3. Both share one release
  // handler, which needs no direction.
  connect(SpeedButton(1), &QToolButton::pressed, this, [this] { game_->ShiftButtonDown(-1); });
  connect(SpeedButton(3), &QToolButton::pressed, this, [this] { game_->ShiftButtonDown(1); });
  for (int number : {1, 3})
    connect(SpeedButton(number), &QToolButton::released, this, [this] { game_->ShiftButtonUp(); });
  connect(SpeedButton(2), &QToolButton::pressed, this, [this] { game_->FastButtonDown(); });
  connect(SpeedButton(2), &QToolButton::released, this, [this] { game_->FastButtonUp(); });
  connect(SpeedButton(4), &QToolButton::clicked, this, [this] { game_->RotateButton(); });
  connect(SpeedButton(5), &QToolButton::clicked, this, [this] { game_->DropButton(); });
  connect(SpeedButton(6), &QToolButton::clicked, this, [this] { game_->PauseCommand(); });
  connect(SpeedButton(7), &QToolButton::clicked, this, [this] { TogglePlaylist(); });
  connect(SpeedButton(8), &QToolButton::clicked, this, [this] { game_->NewGame(); });
  connect(SpeedButton(9), &QToolButton::clicked, this, [this] { game_->NewGamePro(); });

  // The signal gives a point within the widget, while popup expects screen coordinates, hence the
  // mapping.
  connect(image1_, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { menus_->WellMenu()->popup(image1_->mapToGlobal(at)); });
  connect(image2_, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { menus_->PreviewMenu()->popup(image2_->mapToGlobal(at)); });
}

void TMainForm::WireMenus() {
  connect(menus_, &TGameMenus::highScoresWanted, this, [this] { ShowHighScoresDialog(false); });
  // The options go to the game first, so that the new game started below already follows them.
  // Showing the next figure affects just the preview, so that item redraws it and leaves the
  // running game alone.
  connect(menus_, &TGameMenus::optionChosen, this, [this](QAction* item) {
    settings_->OptionsToGame();
    if (item->objectName() == QLatin1String("MIShowNext")) DrawNext();
    else game_->NewGame();
  });
  // The grid is part of the look used for both pictures, so both are redrawn.
  connect(menus_, &TGameMenus::gridToggled, this, [this] {
    DrawWell();
    DrawNext();
  });
  connect(menus_, &TGameMenus::previewPictureChosen, this, [this] {
    settings_->StorePreviewChoice();
    DrawNext();
  });
  connect(menus_, &TGameMenus::backgroundModeChosen, this, [this](QAction* item) {
    // The mode is settled before the redraw, because Look and the background picture are read
    // while drawing.
    backgrounds_->ChooseMode(item);
    DrawWell();
    DrawNext();
  });
  connect(menus_, &TGameMenus::colourSchemeChosen, this, &TMainForm::ApplyColourScheme);
  connect(menus_, &TGameMenus::viewChosen, views_, &TWindowViews::SetView);
  connect(menus_, &TGameMenus::scaleChosen, views_, &TWindowViews::ApplyScale);
  connect(menus_, &TGameMenus::stayOnTopChosen, views_, &TWindowViews::SetStayOnTop);
  connect(menus_, &TGameMenus::fieldSizeChosen, settings_, &TSettingsBinder::ChooseFieldSize);
  connect(menus_, &TGameMenus::specialSizeWanted, settings_, &TSettingsBinder::ChooseSpecialSize);
  connect(menus_, &TGameMenus::defaultsWanted, settings_, &TSettingsBinder::ResetToDefaults);
}

QToolButton* TMainForm::SpeedButton(int number) const { return panel2_->Button(number); }

// Searches the game menus first and then the tray's menu. Until the tray exists the first result
// is returned as it is, so an unknown name gives null, and callers that use the result directly
// must pass a name that exists.
QAction* TMainForm::Item(const QString& name) const {
  QAction* item = menus_->Item(name);
  return item || !tray_ ? item : tray_->Menu()->findChild<QAction*>(name);
}

QMenu* TMainForm::WellMenu() const { return menus_->WellMenu(); }

TJOVTrayIcon* TMainForm::TrayIcon() const { return tray_->Icon(); }

int TMainForm::Scale() const { return views_->Scale(); }

void TMainForm::ApplyScale(int percent) { views_->ApplyScale(percent); }

int TMainForm::View() const { return views_->View(); }

void TMainForm::SetView(int view) { views_->SetView(view); }

// A value other than 1 selects the second scheme, so a stored 0 or 3 still gives a usable look.
// The check is set before drawing, as Look reads it from there.
void TMainForm::ApplyColourScheme(int scheme) {
  menus_->Check(scheme == 1 ? QStringLiteral("MIColorScheme1") : QStringLiteral("MIColorScheme2"));
  DrawNext();
  DrawWell();
}

const QImage& TMainForm::ShownWellPicture() const { return image1_->Picture(); }

QSize TMainForm::WellAreaSize() const { return image1_->size(); }

void TMainForm::SetCaption(const QString& caption) {
  const QString text = MainCaption(caption);
  setWindowTitle(text);
  // The tray shows the same text as the title, once it has been created.
  if (tray_) tray_->SetHint(text);
}

void TMainForm::ShowWindows() {
  if (isMinimized()) showNormal();
  // The playlist window made while the program was starting waits for this.
  if (TMusicForm* list = MusicForm(); list && !list->isVisible()) list->show();
  show();
  raise();
  activateWindow();
}

// Collected afresh for each drawing, with no copy kept that could differ from the menu. A
// background counts as wanted unless "MINoPicture" is checked, whichever of the other modes is in
// use.
WellLook TMainForm::Look() const {
  WellLook look;
  look.scheme = menus_->Checked(QStringLiteral("MIColorScheme1")) ? 1 : 2;
  look.grid = menus_->Checked(QStringLiteral("MIGrid"));
  look.background = !menus_->Checked(QStringLiteral("MINoPicture"));
  look.copyBackgroundToPreview = menus_->Checked(QStringLiteral("MICopyPicture"));
  look.showNext = menus_->Checked(QStringLiteral("MIShowNext"));
  look.difficulty = menus_->Checked(QStringLiteral("MIDifficultly"));
  return look;
}

// --- What the game asks of its window.

void TMainForm::DrawWell() {
  // The picture buffer is a member passed in to be filled, then handed to the widget for display.
  renderer_->RenderWell(game_->State(), Look(), backgrounds_->Picture(), wellPicture_);
  image1_->SetPicture(wellPicture_);
}

void TMainForm::DrawNext() {
  renderer_->RenderNext(game_->State(), Look(), backgrounds_->Picture(), previewPicture_);
  image2_->SetPicture(previewPicture_);
}

void TMainForm::DrawPausePicture() {
  // Works on a copy: QImage shares its pixels until one side is painted on, so the sign doesn't
  // get into wellPicture_. The next DrawWell replaces the marked picture. Before the first drawing
  // there is nothing to mark, and the call returns.
  QImage shown = image1_->Picture();
  if (shown.isNull()) return;
  renderer_->DrawPauseSign(shown);
  image1_->SetPicture(shown);
}

void TMainForm::ShowScore(int score) { panel2_->ShowScore(score); }

void TMainForm::ShowLevel(int level) { panel2_->ShowLevel(level); }

void TMainForm::ShowLines(int lines) { panel2_->ShowLines(lines); }

void TMainForm::ShowLife(int life) { panel2_->ShowLife(life); }

void TMainForm::SetLifeVisible(bool visible) { panel2_->SetLifeVisible(visible); }

// The item names what choosing it will do, not the present state: while paused it offers to
// continue.
void TMainForm::SetPauseCaption(bool paused) {
  Item(QStringLiteral("MIStop"))->setText(paused ? QStringLiteral("Продолжить") : QStringLiteral("Остановить"));
}

// A new level brings a new background in the random mode alone; a picture the player selected
// stays. The preview is redrawn here because it may carry a copy of the background.
void TMainForm::LevelRaised() {
  if (menus_->Checked(QStringLiteral("MIAccidentalPicture"))) {
    backgrounds_->PickRandom();
    DrawNext();
  }
}

void TMainForm::ShowHighScores(bool afterGame) { ShowHighScoresDialog(afterGame); }

void TMainForm::TogglePlaylist() {
  emit playlistToggleRequested();
  ShowList();
}

bool TMainForm::FallingHeld() const {
  // In the own-window mode the window has a task-bar entry of its own, and a game left
  // there minimised stands still.
  return isMinimized() && !standardMode_;
}

// --- Keyboard, activation, closing.

void TMainForm::keyPressEvent(QKeyEvent* event) {
  // The game is also told whether the menu bar is hidden. The event is accepted whatever the key,
  // so it doesn't travel on to a parent.
  game_->KeyDown(GameKeyOf(*event), menuBar()->isHidden());
  event->accept();
}

void TMainForm::keyReleaseEvent(QKeyEvent* event) {
  // X11 repeats a held key as release-press pairs; only the real release counts, as the
  // shift timer does the repeating.
  if (!event->isAutoRepeat()) game_->KeyUp(GameKeyOf(*event));
  event->accept();
}

bool TMainForm::event(QEvent* event) {
  // A modal dialog takes the keyboard before the window hears of any change of activation,
  // and a popup menu takes it without one: either way a key let go now is never seen here.
  if (event->type() == QEvent::WindowBlocked) game_->HeldKeysLost();
  return QMainWindow::event(event);
}

// Releases that happen while the focus is elsewhere don't arrive here, so the game must forget the
// held keys or a figure could go on moving.
void TMainForm::focusOutEvent(QFocusEvent* event) {
  game_->HeldKeysLost();
  QMainWindow::focusOutEvent(event);
}

void TMainForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    const bool active = isActiveWindow();
    // Compared with the last known state, so the game hears about a change once even if Qt sends
    // the event again with the same state.
    if (active != wasActive_) {
      wasActive_ = active;
      if (active) game_->Activated();
      else game_->Deactivated();
    }
  }
  QMainWindow::changeEvent(event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // An animation is still on the stack below this event: close once it has returned.
  if (game_->Busy()) {
    event->ignore();
    // Asks again after 20 ms, and repeats this for as long as the game is busy. With this window
    // as context, the pending call is dropped if the window is destroyed first.
    QTimer::singleShot(20, this, &QWidget::close);
    return;
  }
  if (!MainWindowMayClose()) {
    event->ignore();
    return;
  }
  // Placed after both refusals: a close that is turned down leaves the music and the tray poll
  // running.
  StopOnce();
  QMainWindow::closeEvent(event);
}

void TMainForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Move and show events can arrive before the constructor has created the views, hence the test.
  // Both handlers make the attempt, since the frame may become known at either.
  if (views_) views_->PlaceOnceFramed();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (views_) views_->PlaceOnceFramed();
}

// The enter event derives from the move event, so one handler decides for both.
void TMainForm::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
  // Only a local file can be opened; anything else is refused before it is dropped.
  if (DroppedFileName(event->mimeData()).isEmpty()) event->ignore();
  else event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  DropMimeData(event->mimeData());
}

void TMainForm::ShowHighScoresDialog(bool afterGame) {
  (void)afterGame;  // the end sound has played already; the table is the same either way
  // The game that ended, even when a new one has started since; otherwise nothing to add.
  const std::optional<int> ended = game_->EndedScore();
  BeginModalDialog();
  TScoresForm dialog(scores_, ended.value_or(game_->State().score), ended.has_value(),
                     lastPlayerName_, this);
  dialog.exec();
  EndModalDialog();
  // Closing the table without adding leaves the ended game unrecorded and the remembered name as
  // it was. Otherwise the name is kept, to be offered to the next dialog.
  if (dialog.Added()) {
    lastPlayerName_ = dialog.PlayerName();
    game_->ScoreRecorded();
    DrawWell();  // the end picture goes with the recorded game
  }
}

}  // namespace plitkon
