/*
 * Polls for fresh music samples, turns them into an oscilloscope picture with a sliding track
 * title, and runs the window around that picture. A frame starts in TimerFrameTimer and passes
 * through DrawFrame, which has the renderer draw into its image, moves the title one step, counts
 * for the overlay and asks the picture control to repaint. The paint handlers then work from the
 * stored image, texts and positions. Showing, hiding and minimising steer the frame timer through
 * FollowTimer, and FullScreen_ decides the layout, dragging, the overlay and several keys. The
 * style, the window's place and part of the renderer state pass from one window to the next
 * through the settings and g_carried.
 */
#include "music_ui/ScopeUnit.h"
#include "music_ui/ServerUnit.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/SourceCommands.h"
#include "music_ui/PlayerActions.h"
#include "shell/MenuHelpers.h"
#include "shell/KeyPreview.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/WindowPlacement.h"
#include "shell/TextHelpers.h"

namespace {

constexpr int kPictureWidth = plitkon::ScopeRenderer::kWidth;
constexpr int kPictureHeight = plitkon::ScopeRenderer::kHeight;
constexpr QRgb kSilver = 0xC0C0C0;
// Marks the style items of the menu and holds their style number; MenuPopup tells them from the
// other items by whether the property is set.
const char kStyleProperty[] = "scopeStyle";

// The frames drawn in each second, written only when asked for
// (QT_LOGGING_RULES="plitkon.scope.debug=true"): how the frame rate is measured from outside.
Q_LOGGING_CATEGORY(lcScope, "plitkon.scope", QtInfoMsg)

QPointer<TScopeForm> g_scopeForm;

// The renderer state that outlives a window: tints, the hearts' shift and the star's angle go
// on where the last window left them.
plitkon::ScopeCarriedState g_carried;

// A single border with the system menu and the minimise button; none for the screen saver.
// Qt drops the frameless hint beside any button hint, so the two sets are kept apart.
constexpr Qt::WindowFlags kBordered = Qt::Window | Qt::WindowStaysOnTopHint |
                                      Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kBorderless =
    Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;

}  // namespace

// The picture control: stretches the window's picture over itself and passes presses, moves
// and double clicks to the window (which drags, or goes full screen).
class TScopePicture : public QWidget {
 public:
  explicit TScopePicture(TScopeForm* form) : QWidget(form), form_(form) {
    setObjectName(QStringLiteral("Image1"));
    setCursor(Qt::PointingHandCursor);
    // Qt then does not erase the control before painting, so paintEvent has to cover the whole
    // rectangle; the stretched image does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive with no button held too, which keeps the stored cursor position current between
    // drags.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::NoContextMenu);  // the form opens the menu
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(rect(), form_->renderer_.Image());
    // A negative x means no title. TitleStep keeps the x of a visible title at 0 or more, so the
    // sign alone is enough.
    if (form_->TitleAt_.x() < 0) return;
    // The title lies over the picture only, so the filters never smear it; it is stretched
    // with the picture.
    painter.scale(static_cast<double>(width()) / kPictureWidth,
                  static_cast<double>(height()) / kPictureHeight);
    // Twice the picture's width, so the box reaches past the right edge from any title position,
    // also after the shift by -2 below, and does not cut a long title before the picture's edge
    // does.
    const QRect box(form_->TitleAt_, QSize(kPictureWidth * 2, kPictureHeight));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, form_->TitleText_);
    // The white copy comes second, two units up and to the left, so the black one stays visible as
    // a shadow at the lower right.
    painter.setPen(Qt::white);
    painter.drawText(box.translated(-2, -2), Qt::AlignLeft | Qt::AlignTop, form_->TitleText_);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) form_->PicturePressed(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // For a move event button() names no button, so the held ones have to be read from buttons().
    form_->PictureMoved(event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton);
  }
  // The event stays accepted and does not travel on to the form, whose own double click handler
  // would switch straight back.
  void mouseDoubleClickEvent(QMouseEvent*) override { form_->ToggleFullScreen(); }

 private:
  // The form is also the Qt parent, so it outlives this control and the pointer is not owned here.
  TScopeForm* form_;
};

// The QPointer empties itself when the form is destroyed, so callers get null then and not a stale
// address.
TScopeForm* ScopeForm() { return g_scopeForm.data(); }

// An empty random function is replaced by the default one. The renderer is built from random_, so
// random_ must stay declared before renderer_ in the class: members are initialised in declaration
// order.
TScopeForm::TScopeForm(TMusicPlayer& player, plitkon::SamplePicture* picture, plitkon::ScopeRandom random)
    : QWidget(nullptr, kBordered),
      player_(player),
      picture_(picture),
      random_(random ? std::move(random) : plitkon::DefaultScopeRandom()),
      renderer_(random_, g_carried) {
  // Set before the playback thread is woken, so that the thread finds the window already
  // announced.
  player_.SetScopeWindowOpen(true);
  // A playing engine ticks slowly while nobody wants its picture; from now on somebody does.
  plitkon::WakePlaybackThread();
  g_scopeForm = this;
  setObjectName(QStringLiteral("ScopeForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::PointingHandCursor);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setFixedSize(kPictureWidth, kPictureHeight);

  // LayOutPanel uses Panel1_ without a null check, so the control has to exist before the window
  // gets its first resize event.
  Panel1_ = new TScopePicture(this);
  Panel1_->setGeometry(0, 0, kPictureWidth, kPictureHeight);
  BuildMenu();
  new TKeyPreview(this, [this](QKeyEvent& key, QObject*) { return HandleKey(key); });

  TimerFrame_ = new QTimer(this);
  TimerFrame_->setObjectName(QStringLiteral("TimerFrame"));
  TimerFrame_->setTimerType(Qt::PreciseTimer);
  // The tick only polls. It limits drawing to about 100 frames a second, and sample pictures that
  // replace each other between two ticks count as one.
  TimerFrame_->setInterval(10);
  connect(TimerFrame_, &QTimer::timeout, this, &TScopeForm::TimerFrameTimer);
  TimerName_ = new QTimer(this);
  TimerName_->setObjectName(QStringLiteral("TimerName"));
  // How long a title rests in its final place, in milliseconds. TitleStep starts this timer and
  // TimerNameTimer stops it, so it fires once for each rest.
  TimerName_->setInterval(5000);
  connect(TimerName_, &QTimer::timeout, this, &TScopeForm::TimerNameTimer);

  renderer_.MoveTo({kPictureWidth / 2, kPictureHeight / 2});
  // Has to come before LetCaption, which names the window after the style read here.
  ScopeKind_ = ReadIntegerInRange(QStringLiteral("ScopeStyle"), ScopeKind_, 0,
                                  plitkon::ScopeRenderer::kStyles - 1);
  move(ReadWindowPosition(QStringLiteral("ScopeLeft"), QStringLiteral("ScopeTop"), -1,
                          kPictureHeight, kPictureWidth, -1));
  LetCaption();
  // With credit_ empty, the next TitleStep goes back to the track's caption.
  connect(&player_, &TMusicPlayer::CaptionChanged, this, [this] { credit_.clear(); });
  // The tick runs while the window is shown (showEvent).
}

// Hands over what the next window needs: the carried renderer state in memory, and the place and
// style in the settings when these can be written.
TScopeForm::~TScopeForm() {
  player_.SetScopeWindowOpen(false);
  TimerFrame_->stop();
  g_carried = renderer_.State().Carried;
  if (SettingsWritable()) {
    // In full screen pos() is the place of the full screen window, so the place remembered by
    // ToggleFullScreen is stored instead.
    const QPoint place = FullScreen_ ? normalPos_ : pos();
    WriteWindowPosition(QStringLiteral("ScopeLeft"), QStringLiteral("ScopeTop"), place);
    WriteInteger(QStringLiteral("ScopeStyle"), ScopeKind_);
  }
}

// MenuPopup later finds MIFullScreen and MIServer by these object names and uses the result
// unchecked, so a name changed here must be changed there too.
void TScopeForm::BuildMenu() {
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  auto style = [this](QMenu* menu, const char* text, plitkon::ScopeStyle shown) {
    const int tag = plitkon::ScopeStyleNumber(shown);
    QAction* item = menu->addAction(S(text));
    item->setProperty(kStyleProperty, tag);
    item->setCheckable(true);
    // The tag is captured by value because the lambda outlives this call; it is the same number
    // that the item carries as its property.
    connect(item, &QAction::triggered, this, [this, tag] { StyleClick(tag); });
  };
  QMenu* figured = PopupMenu1_->addMenu(S("Фигурный"));
  style(figured, "Сердца", plitkon::ScopeStyle::Hearts);
  style(figured, "Лиссажу", plitkon::ScopeStyle::Lissajous);
  style(figured, "Звезда", plitkon::ScopeStyle::Star);
  QMenu* radial = PopupMenu1_->addMenu(S("Радиальный"));
  style(radial, "Технический", plitkon::ScopeStyle::RadialTechnical);
  style(radial, "Пламенный 1", plitkon::ScopeStyle::RadialFlame1);
  style(radial, "Пламенный 2", plitkon::ScopeStyle::RadialFlame2);
  style(radial, "Пламенный 3", plitkon::ScopeStyle::RadialFlame3);
  style(radial, "Цветной 1", plitkon::ScopeStyle::RadialColour1);
  style(radial, "Цветной 2", plitkon::ScopeStyle::RadialColour2);
  style(radial, "Цветной 3", plitkon::ScopeStyle::RadialColour3);
  QMenu* linear = PopupMenu1_->addMenu(S("Линейный"));
  style(linear, "Технический", plitkon::ScopeStyle::LinearTechnical);
  style(linear, "Пламенный", plitkon::ScopeStyle::LinearFlame);
  style(linear, "Цветной", plitkon::ScopeStyle::LinearColour);
  style(linear, "Абстрактный", plitkon::ScopeStyle::LinearAbstract);
  style(linear, "Многогранный", plitkon::ScopeStyle::LinearFaceted);
  style(linear, "Лазерный", plitkon::ScopeStyle::LinearLaser);
  PopupMenu1_->addSeparator();
  auto named = [this](QMenu* menu, const char* name, const char* text, auto slot) {
    QAction* item = AddNamedItem(menu, name, text);
    connect(item, &QAction::triggered, this, slot);
    return item;
  };
  named(PopupMenu1_, "MIFullScreen", "Во весь экран", [this] { ToggleFullScreen(); })
      ->setCheckable(true);
  named(PopupMenu1_, "MIServer", "Хранитель экрана", [] { RunScreenSaver(true); });
  PopupMenu1_->addSeparator();
  QMenu* music = PopupMenu1_->addMenu(S("Музыка"));
  using plitkon::PlayerAction;
  const auto command = [this, music](const char* name, const char* text, PlayerAction action) {
    plitkon::BindPlayerAction(AddNamedItem(music, name, text), action, this);
  };
  command("MIPrevious", "Предыдущий", PlayerAction::Previous);
  command("MIBegin", "В начало", PlayerAction::Begin);
  command("MIPlay", "Воспроизводить", PlayerAction::Play);
  command("MIPause", "Пауза", PlayerAction::Pause);
  command("MINext", "Следующий", PlayerAction::Next);
  command("MIRandom", "Случайный выбор", PlayerAction::Random);
  music->addSeparator();
  command("MIOpenDir", "Открыть директорию", PlayerAction::OpenDir);
  command("MIAddDir", "Добавить директорию", PlayerAction::AddDir);
  command("MIOpenList", "Открыть список", PlayerAction::OpenList);
  command("MIAddList", "Добавить список", PlayerAction::AddList);
  PopupMenu1_->addSeparator();
  named(PopupMenu1_, "MIClose", "Закрыть", [this] { close(); });
  // Checks and enabled states are set just before the menu opens, so code that changes the style
  // or the full screen state need not touch the items.
  connect(PopupMenu1_, &QMenu::aboutToShow, this, &TScopeForm::MenuPopup);
}

QAction* TScopeForm::Item(const QString& name) const {
  // The search is recursive because items of the submenus are children of those submenus and not
  // of PopupMenu1_. An unknown name gives null.
  return PopupMenu1_->findChild<QAction*>(name, Qt::FindChildrenRecursively);
}

// The style items are in no exclusive group, and a click on a checkable item flips its own mark,
// even on the style already in use. Setting all the marks from ScopeKind_ at each opening puts
// that right.
void TScopeForm::MenuPopup() {
  Item(QStringLiteral("MIFullScreen"))->setChecked(FullScreen_);
  Item(QStringLiteral("MIServer"))->setEnabled(!FullScreen_ && !ScreenSaverExists());
  for (QAction* item : PopupMenu1_->findChildren<QAction*>(Qt::FindChildrenRecursively)) {
    const QVariant tag = item->property(kStyleProperty);
    // Items without the property are passed over, so the mark just given to MIFullScreen survives
    // the loop.
    if (tag.isValid()) item->setChecked(tag.toInt() == ScopeKind_);
  }
}

void TScopeForm::LetCaption() {
  setWindowTitle(plitkon::ScopeCaption(plitkon::ScopeStyleAt(ScopeKind_)));
}

// A number out of range is first brought to the nearest style: with sixteen styles, 20 becomes 15.
// Choosing the current style returns early and so leaves the picture uncleared; for another one
// the old picture is wiped, and the next frame draws in the new style.
void TScopeForm::StyleClick(int tag) {
  tag = std::clamp(tag, 0, plitkon::ScopeRenderer::kStyles - 1);
  if (tag == ScopeKind_) return;
  ScopeKind_ = tag;
  LetCaption();
  renderer_.Clear();
  Panel1_->update();
}

// ---- the frame loop ----

void TScopeForm::FollowTimer() {
  // Decides from the window's present state and not from the event, so the show, hide and state
  // handlers can call it in any order. Starting a running timer merely begins its interval again.
  if (isVisible() && !isMinimized())
    TimerFrame_->start();
  else
    TimerFrame_->stop();
}

void TScopeForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FollowTimer();
}

void TScopeForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FollowTimer();
}

void TScopeForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimising and restoring may come as a change of state without a hide or show event, so this
  // is followed as well.
  if (event->type() == QEvent::WindowStateChange) FollowTimer();
}

void TScopeForm::TimerFrameTimer() {
  if (isMinimized() || Startup().TrayStart) return;
  plitkon::SamplePicture* picture = picture_;
  if (!picture) {
    plitkon::MusicEngine* engine = plitkon::Engine();
    // The engine's picture goes into the local variable and picture_ stays null, so an engine that
    // is created or replaced later is noticed at the next tick.
    if (engine) picture = &engine->Picture();
  }
  if (!picture) {
    // No player at all: the picture shows silence, drawn once.
    if (!silenceDrawn_) {
      // Not reset while the window lives. Since titles move only in DrawFrame, they stand still as
      // well while there is no player.
      silenceDrawn_ = true;
      plitkon::ScopeRenderer::Samples silence;
      silence.fill(128);
      DrawFrame(silence);
    }
    return;
  }
  // Reading and clearing the flag is one atomic step, so a picture announced right after it sets
  // the flag again and is drawn at the next tick. The acquire order keeps the read of the samples
  // from moving ahead of the flag.
  if (!picture->ScopeFreshScope.exchange(false, std::memory_order_acquire)) return;
  DrawFrame(picture->ScopeData());
}

// The title moves one unit for each call, so its speed follows the frame rate. The title and
// overlay steps come before the repaint request, and update() only schedules painting, so the
// control shows the new image and title position together.
void TScopeForm::DrawFrame(const plitkon::ScopeRenderer::Samples& data) {
  renderer_.DrawFrame(plitkon::ScopeStyleAt(ScopeKind_), data);
  TitleStep();
  OverlayStep();
  Panel1_->update();
  player_.CountScopeFrame();
  if (lcScope().isDebugEnabled()) {
    ++rateFrames_;
    const int second = QTime::currentTime().second();
    // The first frame meets rateSecond_ at -1 and logs a count of 1; the line after it may cover
    // just part of a second.
    if (second != rateSecond_) {
      qCDebug(lcScope) << "frames in a second:" << rateFrames_;
      rateSecond_ = second;
      rateFrames_ = 0;
    }
  }
}

// Moves the title by one frame. A changed place in the play order starts a new title, which slides
// in from the right (mode 0) or from the top, rests at the centre until TimerName_ fires, and then
// stays away until the place changes again.
void TScopeForm::TitleStep() {
  if (player_.State().OrderPos != TitleIndex_) {
    TitleIndex_ = player_.State().OrderPos;
    TitleShowing_ = true;
    // A rest still running for the previous title would otherwise cut the new one short.
    TimerName_->stop();
    TitleMode_ = random_(2);
    TitleY_ = 0;
    TitleX_ = kPictureWidth;
  }
  TitleAt_ = {-1, -1};
  if (!TitleShowing_) return;
  // Read anew for each frame, so a caption that changes during the slide, or the credit line,
  // appears at once and is centred by its own width.
  TitleText_ = credit_.isEmpty() ? player_.State().TrackCaption : credit_;
  const QSize size = QFontMetrics(QFont()).size(Qt::TextSingleLine, TitleText_);
  // For a text 200 wide and 16 high in the 640 x 320 picture, left is (639 - 200) / 2 = 219 and
  // top is (319 - 16) / 2 = 151. From the right it takes 421 frames to reach its place, from the
  // top 151.
  const int left = (kPictureWidth - 1 - size.width()) / 2;
  const int top = (kPictureHeight - 1 - size.height()) / 2;
  QPoint at;
  auto rest = [this] {
    // Called for each frame at the final place; restarting a running timer would push the end of
    // the rest back again and again.
    if (!TimerName_->isActive()) TimerName_->start();
  };
  if (TitleMode_ == 0) {
    // The test against 0 ends the slide of a title wider than the picture, for which left is
    // negative.
    if (TitleX_ > left && TitleX_ > 0) {
      at = {std::min(TitleX_, kPictureWidth - 1), top};
      --TitleX_;
    } else {
      at = {left, top};
      rest();
    }
  } else {
    if (TitleY_ < top) {
      at = {left, TitleY_};
      ++TitleY_;
    } else {
      at = {left, top};
      rest();
    }
  }
  // A title 800 wide has left = -80. Held at 0 it shows its beginning, and its x cannot be taken
  // for the -1 that means no title.
  if (at.x() < 0) at.setX(0);
  TitleAt_ = at;
}

// Ends the rest and repaints at once, so the title goes away without waiting for another frame.
void TScopeForm::TimerNameTimer() {
  TitleShowing_ = false;
  TitleAt_ = {-1, -1};
  TimerName_->stop();
  Panel1_->update();
}

void TScopeForm::OverlayStep() {
  if (!FpsVisible_ || !FullScreen_) return;
  ++FpsCount_;
  const int second = QTime::currentTime().second();
  // Frames are counted until the clock's second changes, and the lines are rebuilt only then.
  // FpsSecond_ at -1 equals no second, so the first counted frame in full screen brings the lines
  // up immediately.
  if (second == FpsSecond_) return;
  FpsSecond_ = second;
  const QScreen* screen = this->screen();
  const QSize size = screen ? screen->size() : QSize();
  const int depth = screen ? screen->depth() : 0;
  const int refresh = screen ? static_cast<int>(std::lround(screen->refreshRate())) : 0;
  Overlay_ = {S("Кадров в секунду: ") + QString::number(FpsCount_) + QStringLiteral("  "),
              S("Режим адаптера: ") + QString::number(size.width()) + S(" на ") +
                  QString::number(size.height()) + QStringLiteral(", ") + QString::number(depth) +
                  S(" бит  "),
              S("Частота обновления экрана монитора: ") + QString::number(refresh) + S(" Гц  ")};
  FpsCount_ = 0;
  // Repaints just the strip with the three lines, whose tops are at 2, 16 and 30.
  update(0, 0, width(), 48);
}

QImage TScopeForm::ShownPicture() const {
  // A deep copy, because the title must not get into the renderer's own image. The drawing below
  // matches TScopePicture::paintEvent without the stretching, so change both together.
  QImage shown = renderer_.Image().copy();
  if (TitleAt_.x() >= 0) {
    QPainter painter(&shown);
    const QRect box(TitleAt_, QSize(kPictureWidth * 2, kPictureHeight));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, TitleText_);
    painter.setPen(Qt::white);
    painter.drawText(box.translated(-2, -2), Qt::AlignLeft | Qt::AlignTop, TitleText_);
  }
  return shown;
}

// Outside full screen the picture control covers the whole form, so these texts can be seen only
// in the full screen margins. drawText takes the baseline, hence the ascent added to each line's
// top.
void TScopeForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (Overlay_.isEmpty() && HelpLine_.isEmpty()) return;
  QPainter painter(this);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(Qt::white);
  painter.setPen(QColor(kSilver));
  const QFontMetrics metrics(font());
  for (int k = 0; k < Overlay_.size(); ++k)
    painter.drawText(QPoint(2, 2 + 14 * k + metrics.ascent()), Overlay_[k]);
  if (!HelpLine_.isEmpty())
    painter.drawText(QPoint(2, height() - 16 + metrics.ascent()), HelpLine_);
}

// ---- full screen and dragging ----

void TScopeForm::LayOutPanel() {
  if (FullScreen_) {
    // Keeps the picture's 2:1 shape across the full width. A 1920 x 1080 screen gives a height of
    // 960 and margins of 60 above and below.
    const int h = static_cast<int>(std::lrint(width() * 320.0 / 640.0));
    Panel1_->setGeometry(0, (height() - h) / 2, width(), h);
  } else {
    Panel1_->setGeometry(0, 0, kPictureWidth, kPictureHeight);
  }
}

void TScopeForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The window system may deliver the full screen size after ToggleFullScreen has returned, so the
  // layout is worked out again for each resize.
  LayOutPanel();
}

// FullScreen_ changes before the window does, because resize events raised by the switch reach
// LayOutPanel, which reads it. The normal position has to be taken first, while pos() still gives
// it.
void TScopeForm::ToggleFullScreen() {
  if (!FullScreen_) {
    normalPos_ = pos();
    FullScreen_ = true;
    // The fixed size would keep the window from growing, so both limits are lifted here and set
    // again on the way back.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    showFullScreen();
  } else {
    FullScreen_ = false;
    Overlay_.clear();
    HelpLine_.clear();
    FpsSecond_ = -1;
    showNormal();
    setFixedSize(kPictureWidth, kPictureHeight);
    move(normalPos_);
  }
  LayOutPanel();
  update();
}

void TScopeForm::SetBorder(bool on) {
  // Read first, because setWindowFlags hides the window.
  const bool visible = isVisible();
  setWindowFlags(on ? kBordered : kBorderless);
  // A changed frame takes the window off the screen; it comes back as it was.
  if (visible) show();
}

// Serves the margins beside the picture in full screen; double clicks on the picture are handled
// by its control.
void TScopeForm::mouseDoubleClickEvent(QMouseEvent*) { ToggleFullScreen(); }

void TScopeForm::contextMenuEvent(QContextMenuEvent* event) {
  PopupMenu1_->popup(event->globalPos());
}

void TScopeForm::PicturePressed(const QPoint& global) { MMF_ = global; }

void TScopeForm::PictureMoved(const QPoint& global, bool leftDown) {
  // When no drag is possible the cursor is still recorded, so the next drag starts from there
  // without a jump.
  if (windowState() != Qt::WindowNoState || FullScreen_ || !leftDown) {
    MMF_ = global;
    return;
  }
  // A Wayland compositor moves a window only itself, following the pointer.
  if (!WindowsCanBePlaced()) {
    if (windowHandle()) windowHandle()->startSystemMove();
    MMF_ = global;
    return;
  }
  const QScreen* screen = this->screen();
  const QRect desktop = screen ? screen->availableVirtualGeometry() : QRect(0, 0, 0, 0);
  const int right = desktop.x() + desktop.width();
  const int bottom = desktop.y() + desktop.height();
  const QRect frame = frameGeometry();
  // The bounds keep the frame on the desktop and their order valid for std::clamp. With a desktop
  // from 0 to 1920 and a frame 642 wide, left may be 0 to 1278; on a desktop 600 wide it may be
  // -42 to 0.
  const int left = std::clamp(frame.x() + global.x() - MMF_.x(), std::min(0, right - frame.width()),
                              std::max(right, frame.width()) - frame.width());
  const int top = std::clamp(frame.y() + global.y() - MMF_.y(),
                             std::min(0, bottom - frame.height()),
                             std::max(bottom, frame.height()) - frame.height());
  if (left != frame.x() || top != frame.y()) move(left, top);
  // Stored even when the window was held at an edge, so it follows as soon as the pointer turns
  // back.
  MMF_ = global;
}

// ---- keys ----

void TScopeForm::ShowPopupAtCorner() { PopupMenu1_->popup(mapToGlobal(QPoint(0, 0))); }

bool TScopeForm::HandleKey(QKeyEvent& key) {
  // The keypad's Enter carries this modifier and would otherwise fail the test for plain keys
  // below.
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  const int code = key.key();
  if (mods == Qt::ControlModifier && code == Qt::Key_A) {
    // Our credit line, in place of the title until the next track writes its own.
    credit_ = S("Плиткон: головоломка и музыка — JOV");
    if (TitleShowing_) TitleText_ = credit_;
    return true;
  }
  if (mods == Qt::ControlModifier && (code == Qt::Key_Slash || code == Qt::Key_Question)) {
    FpsVisible_ = !FpsVisible_;
    return true;
  }
  const bool altF4 = mods == Qt::AltModifier && code == Qt::Key_F4;
  // Escape counts with any modifiers. Alt+F4 is taken here so that in full screen it only leaves
  // full screen and does not close the window.
  if (code == Qt::Key_Escape || altF4) {
    if (FullScreen_)
      ToggleFullScreen();
    else
      close();
    return true;
  }
  if ((mods == Qt::ShiftModifier && code == Qt::Key_F10) || code == Qt::Key_Menu) {
    ShowPopupAtCorner();
    return true;
  }
  // The keys below work without modifiers only; other combinations are reported as unused.
  if (mods != Qt::NoModifier) return false;
  switch (code) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PlayToggle();
      return true;
    case Qt::Key_Space:
    case Qt::Key_F8:
      PauseToggle();
      return true;
    case Qt::Key_Home:
      ToBeginning();
      return true;
    case Qt::Key_F1:
      // In a window there is no margin to show the help in, so F1 is used up without effect.
      if (FullScreen_) {
        HelpLine_ = S("Esc-закрыть  F5-предыдущая  F6-следующая  F7-случайно  F8-пауза  "
                      "Home-в начало  Enter-воспроизводить");
        update();
      }
      return true;
    case Qt::Key_F5:
      PreviousTrack();
      return true;
    case Qt::Key_F6:
      NextTrack();
      return true;
    case Qt::Key_F7:
      RandomToggle();
      return true;
    case Qt::Key_F9:
      // As the menu item, which is not offered in full screen or while the screen saver runs.
      if (!FullScreen_ && !ScreenSaverExists()) RunScreenSaver(true);
      return true;
    default:
      return false;
  }
}

void OpenScope() {
  if (TScopeForm* form = ScopeForm()) {
    BringWindowToFront(form, true, true);
    return;
  }
  // No pointer is kept here: the constructor registers the form for ScopeForm(), and closing
  // deletes it. While it waits hidden its frame timer does not run, since showEvent is what starts
  // it.
  auto* form = new TScopeForm(Player());
  // During the screen saver it waits hidden: the screen saver places and shows it.
  if (!ScreenSaverExists()) form->show();
}
