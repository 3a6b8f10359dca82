/*
 * Builds the playlist window's two toolbars and joins their controls to the player, the mixer, the
 * list's commands and the stored settings. The constructor makes the buttons and wires them;
 * docking waits for ReadSettings, which calls PlaceToolBars. Buttons are found again by object
 * name through Tool, so a button has to be added before it is wired. Level, mute and speed run
 * both ways: user changes go out through the controls' signals, while changes reported by the
 * mixer or player are shown with those signals blocked, so they do not echo.
 */
#include "music_ui/PlaylistBars.h"

#include <QApplication>
#include <QMainWindow>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "music/FrameUnit.h"
#include "music/MixerControl.h"
#include "music/MusicEngine.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/SourceCommands.h"
#include "music_ui/PlayerActions.h"
#include "music_ui/PlaylistCommands.h"
#include "music_ui/ScopeUnit.h"
#include "music_ui/ServerUnit.h"
#include "music_ui/ToolImages.h"
#include "shell/MenuHelpers.h"
#include "shell/Settings.h"
#include "shell/ShellUtilities.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"
#include "shell/WindowModes.h"

namespace {

using plitkon::MixerControl;

QString Key(const char* name) { return QString::fromLatin1(name); }

// The speed box takes any number of up to three digits while it is typed and puts one outside
// 1..200 at the nearer bound when the typing ends, where a plain spin box would refuse the key.
class TSpeedBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  // The base class calls 250 Invalid because it is above the maximum, which would refuse the last
  // digit; here it becomes Intermediate and may stay until the typing ends. 1000 has four digits
  // and is still refused.
  QValidator::State validate(QString& input, int& position) const override {
    const QValidator::State plain = QSpinBox::validate(input, position);
    if (plain != QValidator::Invalid)
      return plain;
    const QString digits = input.trimmed();
    bool number = false;
    digits.toInt(&number);
    return number && digits.size() <= 3 ? QValidator::Intermediate : QValidator::Invalid;
  }
  // Runs when the typing ends on text that is not acceptable: 250 becomes 200 and 0 becomes 1.
  // Text that is not a number is left as it stands.
  void fixup(QString& input) const override {
    bool number = false;
    const int value = input.trimmed().toInt(&number);
    if (number)
      input = QString::number(std::clamp(value, minimum(), maximum()));
  }
};

}  // namespace

TPlaylistBars::TPlaylistBars(TMusicPlayer& player, QMainWindow& window)
    : QObject(&window), player_(player), window_(window) {
  toolBar1_ = new QToolBar(S("Выбор"), &window_);
  toolBar1_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar2_ = new QToolBar(S("Воспроизведение"), &window_);
  toolBar2_->setObjectName(QStringLiteral("ToolBar2"));
  for (QToolBar* bar : {toolBar1_, toolBar2_}) {
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // A right click on a bar is the window's own menu (its contextMenuEvent), and no bar can
    // be hidden: with both gone nothing would be left to bring them back.
    bar->setContextMenuPolicy(Qt::DefaultContextMenu);
    bar->toggleViewAction()->setEnabled(false);
    // A bar is as wide as what it shows, docked or floating.
    connect(bar, &QToolBar::topLevelChanged, this, [bar] { FitToolBarWidth(bar); });
  }

  BuildChoiceBar();
  BuildPlayingBar();
  for (QToolBar* bar : {toolBar1_, toolBar2_}) {
    FitToolBarWidth(bar);
    // The button that shows what a narrow window leaves off the bar.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
      more->setAccessibleName(S("Остальные кнопки панели «") + bar->windowTitle() + S("»"));
  }
}

// The action and its button get the same object name; Tool still finds the action because it
// searches by type as well.
QAction* TPlaylistBars::AddTool(QToolBar* bar, const char* name, const QString& hint, int image) {
  QAction* action = bar->addAction(ToolIcon(image), hint);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(hint);
  if (QWidget* button = bar->widgetForAction(action)) {
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(hint);
  }
  return action;
}

// Searches the window and its descendants, so the action is found on either bar, docked or
// floating. An unknown name gives null, and callers such as OneClick use the result at once: the
// name must match the one given to AddTool.
QAction* TPlaylistBars::Tool(const char* name) const {
  return window_.findChild<QAction*>(QString::fromLatin1(name));
}

bool TPlaylistBars::OneClick() const { return Tool("TBOneClick")->isChecked(); }

// setChecked emits toggled on a real change only, and that is passed on as OneClickToggled;
// setting the state it already has stays silent.
void TPlaylistBars::SetOneClick(bool on) { Tool("TBOneClick")->setChecked(on); }

void TPlaylistBars::DropDown(const char* button, QMenu* menu) {
  if (auto* tool = qobject_cast<QToolButton*>(toolBar1_->widgetForAction(Tool(button)))) {
    tool->setMenu(menu);
    tool->setPopupMode(QToolButton::InstantPopup);
  }
}

void TPlaylistBars::BuildChoiceBar() {
  const struct {
    const char* name;
    const char* hint;
    int image;
  } tools[] = {
      {"TBOpenDir", "Открыть", kImageOpen},
      {"TBAddDir", "Добавить", kImageAdd},
      {"TBRepeat", "Предыстория", kImageHistory},
      {"TBSave", "Сохранить (Ctrl+S)", kImageSave},
      {"TBQueryID", "Запрос заголовков из MP3 и WMA файлов", kImageQuery},
      {"TBItemEdit", "Изменить заголовок (Shift+Enter)", kImageEdit},
      {nullptr, nullptr, 0},
      {"TBSort", "Сортировать", kImageSort},
      {"TBColorScheme", "Цветовая схема", kImageColorScheme},
      {"TBColumns", "Столбцы", kImageColumns},
      {nullptr, nullptr, 0},
      {"TBScope", "Осциллограф (Правая кнопка - Хранитель экрана)", kImageScope},
      {"TBServer", "Хранитель экрана (F9)", kImageServer},
  };
  for (const auto& tool : tools) {
    if (tool.name)
      AddTool(toolBar1_, tool.name, S(tool.hint), tool.image);
    else
      toolBar1_->addSeparator();
  }
  Tool("TBOpenDir")->setData(kSourceOpenDir);
  Tool("TBAddDir")->setData(kSourceAddDir);
  QAction* mainForm = toolBar1_->addAction(QApplication::windowIcon(), S("Plitkon (F12)"));
  mainForm->setObjectName(QStringLiteral("TBMainForm"));
  if (QWidget* button = toolBar1_->widgetForAction(mainForm)) {
    button->setObjectName(QStringLiteral("TBMainForm"));
    button->setAccessibleName(mainForm->text());
  }
  QAction* sound = AddTool(toolBar1_, "TBSound", S("Громкость (F11)"), kImageSound);
  if (QWidget* button = toolBar1_->widgetForAction(sound))
    AppendSoundHint(button);
  AddTool(toolBar1_, "TBExit", S("Закрыть (Esc, Alt+F4)"), kImageExit);
  WireChoiceBar(mainForm);
}

void TPlaylistBars::WireChoiceBar(QAction* mainForm) {
  connect(Tool("TBExit"), &QAction::triggered, &window_, &QWidget::close);
  connect(mainForm, &QAction::triggered, this, [] {
    if (QWidget* game = MainWindow())
      BringWindowToFront(game, true, true);
  });
  connect(Tool("TBScope"), &QAction::triggered, this, [] { OpenScope(); });
  connect(Tool("TBServer"), &QAction::triggered, this, [] { RunScreenSaver(false); });
  if (QWidget* button = toolBar1_->widgetForAction(Tool("TBScope"))) {
    // The right button runs the screen saver with the oscilloscope in front.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The custom policy turns a right click into this signal, so the click does not go on to the
    // window's own menu.
    connect(button, &QWidget::customContextMenuRequested, this, [] { RunScreenSaver(true); });
  }
  QAction* sound = Tool("TBSound");
  sound->setEnabled(!SystemInfo().VolumeControlProgram.isEmpty());
  if (QWidget* button = toolBar1_->widgetForAction(sound)) {
    // The right button opens the system's sound settings instead.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this, [] { OpenSoundControlPanel(); });
  }
}

// To be called once: a second call would connect the same buttons again and run each command twice
// per click. The commands object is the receiver, so the connections end when it is destroyed.
void TPlaylistBars::RunCommands(TPlaylistCommands& commands) {
  connect(Tool("TBSave"), &QAction::triggered, &commands, &TPlaylistCommands::SaveList);
  connect(Tool("TBQueryID"), &QAction::triggered, &commands, &TPlaylistCommands::QueryTitles);
  connect(Tool("TBItemEdit"), &QAction::triggered, &commands, &TPlaylistCommands::EditSelectedTitle);
  connect(Tool("TBSound"), &QAction::triggered, &commands, &TPlaylistCommands::RunVolumeControl);
}

void TPlaylistBars::BuildPlayingBar() {
  // What the player does for the buttons of this bar is what its menu items do.
  using plitkon::PlayerAction;
  // Makes the button and binds it in one step, which also gives Play, Pause and Random their check
  // marks. None of the commands used here opens a source dialog, so the default WhileLoading has
  // no effect.
  const auto playing = [this](const char* name, const char* caption, int image, PlayerAction command) {
    plitkon::BindPlayerAction(AddTool(toolBar2_, name, S(caption), image), command, &window_);
  };
  playing("TBPrevious", "Предыдущий", kImagePrevious, PlayerAction::Previous);
  playing("TBNext", "Следующий (F6)", kImageNext, PlayerAction::Next);
  playing("TBPlay", "Воспроизводить (Enter)", kImagePlay, PlayerAction::Play);
  playing("TBPause", "Пауза (Space)", kImagePause, PlayerAction::Pause);
  playing("TBBegin", "В начало", kImageBegin, PlayerAction::Begin);
  AddTool(toolBar2_, "TBFavorites", S("Избранные команды"), kImageFavorites)->setData(44);
  playing("TBRandom", "Случайный выбор (F7)", kImageRandom, PlayerAction::Random);
  trackBar1_ = new QSlider(Qt::Horizontal, toolBar2_);
  trackBar1_->setObjectName(QStringLiteral("TrackBar1"));
  trackBar1_->setFixedWidth(85);
  trackBar1_->setRange(0, 100);
  trackBar1_->setPageStep(1);
  trackBar1_->setToolTip(S("Громкость общая"));
  trackBar1_->setAccessibleName(S("Громкость общая"));
  // Stays disabled until ReadMixer finds a mixer that is ready; the mute button below follows the
  // same rule.
  trackBar1_->setEnabled(false);
  toolBar2_->addWidget(trackBar1_);
  QAction* mute = AddTool(toolBar2_, "TBMute", S("Выключить звук"), kImageMuteOff);
  mute->setCheckable(true);
  mute->setEnabled(false);
  speed_ = new TSpeedBox(toolBar2_);
  speed_->setObjectName(QStringLiteral("SESpeed"));
  speed_->setRange(1, 200);
  // Set before WirePlayingBar connects valueChanged, so building the bar does not touch the
  // player's speed.
  speed_->setValue(100);
  speed_->setToolTip(S("Скорость воспроизведения, % (1-200)"));
  speed_->setAccessibleName(S("Скорость воспроизведения, % (1-200)"));
  toolBar2_->addWidget(speed_);
  AddTool(toolBar2_, "TBOneClick", S("Открывать одним щелчком"), kImageOneClick)->setCheckable(true);
  WirePlayingBar(mute);
}

void TPlaylistBars::WirePlayingBar(QAction* mute) {
  // The box counts in percent, the player in thousandths: 100 goes out as 1000 and 200 as 2000.
  connect(speed_, &QSpinBox::valueChanged, this, [](int percent) { SetPlaySpeed(percent * 10); });
  connect(trackBar1_, &QSlider::valueChanged, this, [this](int value) {
    plitkon::TFrameForm* frame = player_.Frame();
    if (!frame || !frame->Mixer().MixerReady() || !trackBar1_->isEnabled())
      return;
    MixerControl& mixer = frame->Mixer();
    // Scales 0..100 to the mixer's 0..VolumeMax: if that were 65535, the slider at 50 would give
    // 32767.5, rounded to 32768.
    mixer.MixerSetVolume(static_cast<std::uint32_t>(std::lround(value * double(mixer.VolumeMax()) / 100.0)));
  });
  // Hangs on toggled rather than triggered, so it also runs when code changes the mark; SetMute
  // blocks the signal for that reason.
  connect(mute, &QAction::toggled, this, [this, mute](bool down) {
    mute->setIcon(ToolIcon(down ? kImageMuteOn : kImageMuteOff));
    plitkon::TFrameForm* frame = player_.Frame();
    if (frame && frame->Mixer().MixerReady())
      frame->Mixer().MixerSetMute(down);
  });
  connect(Tool("TBOneClick"), &QAction::toggled, this, &TPlaylistBars::OneClickToggled);

  // The favourites button stands for a choice of commands nobody has made yet.
  Tool("TBFavorites")->setEnabled(false);
  speed_->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

// To be called once, or the slots run twice per signal. The frame has to exist by then: without it
// the mixer's signals stay unconnected, and the slider and mute button do not follow it.
void TPlaylistBars::FollowThePlayer() {
  // The speed may be set from elsewhere too (the media player service): the box follows,
  // unless the user is typing into it.
  connect(&player_, &TMusicPlayer::SpeedChanged, this, [this](int perMille) {
    if (speed_->hasFocus() || speed_->value() == std::clamp(perMille / 10, 1, 200)) return;
    // Without this the rounded value would be sent back through SetPlaySpeed: 1005 would show as
    // 100 and return as 1000.
    const QSignalBlocker quiet(speed_);
    speed_->setValue(std::clamp(perMille / 10, 1, 200));
  });
  connect(&player_, &TMusicPlayer::SpeedControlChanged, speed_, &QWidget::setEnabled);
  if (plitkon::TFrameForm* frame = player_.Frame()) {
    connect(&frame->Mixer(), &MixerControl::VolumeChanged, this, &TPlaylistBars::SetVolume);
    connect(&frame->Mixer(), &MixerControl::MuteChanged, this, &TPlaylistBars::SetMute);
  }
}

// The points serve for comparison alone: they decide which bar leads and whether the two share a
// row, and the exact offsets are not restored.
void TPlaylistBars::PlaceToolBars(QPoint first, QPoint second) {
  // The bars are docked in rows: on one row when they were at one height, the left one first;
  // else the upper row first.
  const int rowHeight = std::max(toolBar1_->sizeHint().height(), 1);
  // With bars 30 high the limit is 15: tops of 2 and 28 differ by 26 and give two rows, tops of 2
  // and 5 share one.
  const bool oneRow = std::abs(first.y() - second.y()) < rowHeight / 2;
  const bool firstLeads = oneRow ? first.x() <= second.x() : first.y() <= second.y();
  QToolBar* lead = firstLeads ? toolBar1_ : toolBar2_;
  QToolBar* follow = firstLeads ? toolBar2_ : toolBar1_;
  // Both bars leave the layout first, so the order of the addToolBar calls alone decides their
  // places. removeToolBar also hides a bar, hence the two show calls at the end.
  window_.removeToolBar(lead);
  window_.removeToolBar(follow);
  window_.addToolBar(Qt::TopToolBarArea, lead);
  if (!oneRow)
    window_.addToolBarBreak(Qt::TopToolBarArea);
  window_.addToolBar(Qt::TopToolBarArea, follow);
  lead->show();
  follow->show();
}

void TPlaylistBars::ReadSettings() {
  Tool("TBSound")->setData(SystemInfo().VolumeControlProgram);
  // valueChanged is connected by now, so a value other than the one in the box also goes to
  // SetPlaySpeed: a RequestedSpeed of 1500 shows as 150 and goes out as 1500.
  speed_->setValue(std::clamp(player_.State().RequestedSpeed / 10, 1, 200));
  plitkon::MusicEngine* engine = plitkon::Engine();
  speed_->setEnabled(!player_.State().SpeedFixed.load() || (engine && engine->StreamActive()));
  // Designed: the choice bar on the first row, the playing bar on the second.
  PlaceToolBars(QPoint(ReadInteger(Key("ListTB1Left"), 11), ReadInteger(Key("ListTB1Top"), 2)),
                QPoint(ReadInteger(Key("ListTB2Left"), 11), ReadInteger(Key("ListTB2Top"), 28)));
  SetOneClick(ReadBool(Key("ListOneClick"), false));
}

void TPlaylistBars::ReadMixer() {
  plitkon::TFrameForm* frame = player_.Frame();
  if (!frame)
    return;
  MixerControl& mixer = frame->Mixer();
  // Has to precede the MixerReady test and the reads below, which use what was opened. On either
  // early return the slider and mute button keep the enabled state they had.
  mixer.ReopenMixer(true);
  if (!mixer.MixerReady())
    return;
  SetVolume();
  SetMute();
  if (!mixer.VolumeShortName().isEmpty())
    trackBar1_->setToolTip(mixer.VolumeShortName());
  if (!mixer.MuteShortName().isEmpty())
    Tool("TBMute")->setToolTip(mixer.MuteShortName());
  trackBar1_->setEnabled(true);
  Tool("TBMute")->setEnabled(true);
}

void TPlaylistBars::WriteSettings() const {
  // A docked bar's position is relative to the window, which is enough, as PlaceToolBars just
  // compares the two bars. The position keys must match those in ReadSettings.
  WriteInteger(Key("ListTB1Top"), toolBar1_->y());
  WriteInteger(Key("ListTB1Left"), toolBar1_->x());
  WriteInteger(Key("ListTB2Top"), toolBar2_->y());
  WriteInteger(Key("ListTB2Left"), toolBar2_->x());
  WriteInteger(Key("SpeedSound"), speed_->value());
  WriteBool(Key("ListOneClick"), OneClick());
}

void TPlaylistBars::SetVolume() {
  plitkon::TFrameForm* frame = player_.Frame();
  if (!frame)
    return;
  MixerControl& mixer = frame->Mixer();
  std::uint32_t level = 0;
  // A failed read leaves the slider as it is, and the test for 0 guards the division below.
  if (!mixer.MixerGetVolume(level) || mixer.VolumeMax() == 0)
    return;
  // Keeps the rounded value from being written back: with a VolumeMax of 65535, a level of 33000
  // shows as 50, which would return as 32768.
  const QSignalBlocker quiet(trackBar1_);
  trackBar1_->setValue(static_cast<int>(std::lround(level * 100.0 / mixer.VolumeMax())));
}

void TPlaylistBars::SetMute() {
  plitkon::TFrameForm* frame = player_.Frame();
  bool muted = false;
  if (!frame || !frame->Mixer().MixerGetMute(muted))
    return;
  QAction* mute = Tool("TBMute");
  const QSignalBlocker quiet(mute);
  mute->setChecked(muted);
  mute->setIcon(ToolIcon(muted ? kImageMuteOn : kImageMuteOff));
}
