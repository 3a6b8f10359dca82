#include "music_ui/MusicUnit.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "components/JOVIndicator.h"
#include "music/FrameUnit.h"
#include "music/MixerControl.h"
#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/SourceCommands.h"
#include "music_ui/PlayerActions.h"
#include "music_ui/ListAppearance.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/MusicStatusBar.h"
#include "music_ui/ScopeUnit.h"
#include "music_ui/ServerUnit.h"
#include "music_ui/PlaylistKeys.h"
#include "music_ui/ToolImages.h"
#include "music/ListEdits.h"
#include "music/PlaylistWriter.h"
#include "music/QueryIDUnit.h"
#include "shell/AllMsgUnit.h"
#include "shell/InputUnit.h"
#include "shell/KeyPreview.h"
#include "shell/PauseUnit.h"
#include "shell/ShellUtilities.h"
#include "shell/MenuHelpers.h"
#include "shell/ModalBracket.h"
#include "shell/PathHelpers.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"
#include "shell/WindowModes.h"
#include "shell/WindowPlacement.h"

namespace {

using plitkon::MixerControl;

constexpr int kDesignedIndicatorWidth = 19;
constexpr QSize kDesignedClient(647, 245);

// The settings of the window.
const char* const kListShowHint = "ListShowHint";
const char* const kListColor = "ListColor";
const char* const kListFontColor = "ListFontColor";
const char* const kListFontHeight = "ListFontHeight";
const char* const kListFontName = "ListFontName";
const char* const kListFontBold = "ListFontBold";
const char* const kListInterval = "ListInterval";
const char* const kListNumberColor = "ListNumberColor";
const char* const kListTop = "ListTop";
const char* const kListLeft = "ListLeft";
const char* const kListWidth = "ListWidth";
const char* const kListHeight = "ListHeight";
const char* const kListColumns = "ListColumns";
const char* const kListMaximized = "ListMaximized";
const char* const kShowMusicMin = "ShowMusicMin";
const char* const kSpeedSound = "SpeedSound";
const char* const kIndicatorBC = "IndicatorBC";
const char* const kIndicatorEC = "IndicatorEC";
const char* const kIndicatorCSKey = "IndicatorCS";
const char* const kIndicatorModification = "IndicatorModification";
const char* const kIndicatorW = "IndicatorW";
const char* const kListLayered = "ListLayered";
const char* const kListOneClick = "ListOneClick";
const char* const kListTB1Top = "ListTB1Top";
const char* const kListTB1Left = "ListTB1Left";
const char* const kListTB2Top = "ListTB2Top";
const char* const kListTB2Left = "ListTB2Left";

// A font height is kept as Windows keeps it: negative for pixels, positive for points.
QFont FontOfHeight(const QString& name, int height, bool bold) {
  QFont font(name);
  if (height < 0)
    font.setPixelSize(-height);
  else if (height > 0)
    font.setPointSize(height);
  font.setBold(bold);
  return font;
}

int HeightOfFont(const QFont& font) {
  return font.pixelSize() > 0 ? -font.pixelSize() : std::max(1, font.pointSize());
}

// A face this machine does not have falls back to a present sans-serif face of the same height.
QString PresentFamily(const QString& wanted) {
  if (QFontDatabase::hasFamily(wanted))
    return wanted;
  QFont probe(wanted);
  probe.setStyleHint(QFont::SansSerif);
  return QFontInfo(probe).family();
}

// The speed box takes any number of up to three digits while it is typed and puts one outside
// 1..200 at the nearer bound when the typing ends, where a plain spin box would refuse the key.
class TSpeedBox : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  QValidator::State validate(QString& input, int& position) const override {
    const QValidator::State plain = QSpinBox::validate(input, position);
    if (plain != QValidator::Invalid)
      return plain;
    const QString digits = input.trimmed();
    bool number = false;
    digits.toInt(&number);
    return number && digits.size() <= 3 ? QValidator::Intermediate : QValidator::Invalid;
  }
  void fixup(QString& input) const override {
    bool number = false;
    const int value = input.trimmed().toInt(&number);
    if (number)
      input = QString::number(std::clamp(value, minimum(), maximum()));
  }
};

}  // namespace

TMusicForm::TMusicForm(TMusicPlayer& player, QWidget* owner, const QRect& gameWindow)
    : QMainWindow(owner, Qt::Window), player_(player) {
  setObjectName(QStringLiteral("MusicForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(150, 150);
  QFont designed(QStringLiteral("Tahoma"));
  designed.setPixelSize(11);
  setFont(designed);
  setWindowIcon(QApplication::windowIcon());
  setAcceptDrops(true);

  BuildToolBars();
  BuildPanels();
  BuildMenus();
  ReadSettings(gameWindow);
  FollowThePlayer();
  WireTheList();
  // The window sees every key before its controls do.
  new TKeyPreview(this, [this](QKeyEvent& key, QObject* receiver) { return HandleKey(key, receiver); });

  // The track's times once a second; the levels every 50 ms when the picture is new.
  Timer1_ = new QTimer(this);
  Timer1_->setObjectName(QStringLiteral("Timer1"));
  Timer1_->setInterval(1000);
  connect(Timer1_, &QTimer::timeout, this, &TMusicForm::Timer1Timer);
  Timer1_->start();
  TimerFrame_ = new QTimer(this);
  TimerFrame_->setObjectName(QStringLiteral("TimerFrame"));
  TimerFrame_->setInterval(50);
  connect(TimerFrame_, &QTimer::timeout, this, [this] {
    plitkon::MusicEngine* engine = plitkon::Engine();
    if (!engine || Startup().TrayStart || isMinimized() || !isVisible() || ScreenSaverExists())
      return;
    if (engine->Picture().ScopeFreshList.exchange(false))
      UpdateLevels();
  });
  TimerFrame_->start();
  player_.SetListWindowOpen(true);
  // A playing engine ticks slowly while nobody wants its picture; from now on somebody does.
  plitkon::WakePlaybackThread();
}

TMusicForm::~TMusicForm() {
  player_.SetListWindowOpen(false);
  if (SettingsWritable() && !settingsWritten_)
    BeforeClose();
}

// ---- building ----

QAction* TMusicForm::AddTool(QToolBar* bar, const char* name, const QString& hint, int image) {
  QAction* action = bar->addAction(ToolIcon(image), hint);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(hint);
  if (QWidget* button = bar->widgetForAction(action)) {
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(hint);
  }
  return action;
}

void TMusicForm::BuildToolBars() {
  ToolBar1_ = new QToolBar(S("Выбор"), this);
  ToolBar1_->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar2_ = new QToolBar(S("Воспроизведение"), this);
  ToolBar2_->setObjectName(QStringLiteral("ToolBar2"));
  for (QToolBar* bar : {ToolBar1_, ToolBar2_}) {
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(true);
    bar->setFloatable(true);
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // A right click on a bar is the window's own menu (contextMenuEvent), and no bar can be
    // hidden: with both gone nothing would be left to bring them back.
    bar->setContextMenuPolicy(Qt::DefaultContextMenu);
    bar->toggleViewAction()->setEnabled(false);
    // A bar is as wide as what it shows, docked or floating.
    connect(bar, &QToolBar::topLevelChanged, this, [bar] { FitToolBarWidth(bar); });
  }

  BuildChoiceBar();
  BuildPlayingBar();
  for (QToolBar* bar : {ToolBar1_, ToolBar2_}) {
    FitToolBarWidth(bar);
    // The button that shows what a narrow window leaves off the bar.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
      more->setAccessibleName(S("Остальные кнопки панели «") + bar->windowTitle() + S("»"));
  }
}

void TMusicForm::BuildChoiceBar() {
  AddTool(ToolBar1_, "TBOpenDir", S("Открыть"), kImageOpen)->setData(kSourceOpenDir);
  AddTool(ToolBar1_, "TBAddDir", S("Добавить"), kImageAdd)->setData(kSourceAddDir);
  AddTool(ToolBar1_, "TBRepeat", S("Предыстория"), kImageHistory);
  AddTool(ToolBar1_, "TBSave", S("Сохранить (Ctrl+S)"), kImageSave);
  AddTool(ToolBar1_, "TBQueryID", S("Запрос заголовков из MP3 и WMA файлов"), kImageQuery);
  AddTool(ToolBar1_, "TBItemEdit", S("Изменить заголовок (Shift+Enter)"), kImageEdit);
  ToolBar1_->addSeparator();
  AddTool(ToolBar1_, "TBSort", S("Сортировать"), kImageSort);
  AddTool(ToolBar1_, "TBColorScheme", S("Цветовая схема"), kImageColorScheme);
  AddTool(ToolBar1_, "TBColumns", S("Столбцы"), kImageColumns);
  ToolBar1_->addSeparator();
  AddTool(ToolBar1_, "TBScope", S("Осциллограф (Правая кнопка - Хранитель экрана)"), kImageScope);
  AddTool(ToolBar1_, "TBServer", S("Хранитель экрана (F9)"), kImageServer);
  QAction* mainForm = ToolBar1_->addAction(QApplication::windowIcon(), S("Plitkon (F12)"));
  mainForm->setObjectName(QStringLiteral("TBMainForm"));
  if (QWidget* button = ToolBar1_->widgetForAction(mainForm)) {
    button->setObjectName(QStringLiteral("TBMainForm"));
    button->setAccessibleName(mainForm->text());
  }
  QAction* sound = AddTool(ToolBar1_, "TBSound", S("Громкость (F11)"), kImageSound);
  if (QWidget* button = ToolBar1_->widgetForAction(sound))
    AppendSoundHint(button);
  AddTool(ToolBar1_, "TBExit", S("Закрыть (Esc, Alt+F4)"), kImageExit);


  connect(Item(S("TBExit")), &QAction::triggered, this, &QWidget::close);
  connect(mainForm, &QAction::triggered, this, [] {
    if (QWidget* game = MainWindow())
      BringWindowToFront(game, true, true);
  });
  connect(Item(S("TBScope")), &QAction::triggered, this, [] { OpenScope(); });
  connect(Item(S("TBServer")), &QAction::triggered, this, [] { RunScreenSaver(false); });
  if (QWidget* button = ToolBar1_->widgetForAction(Item(S("TBScope")))) {
    // The right button runs the screen saver with the oscilloscope in front.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this, [] { RunScreenSaver(true); });
  }
  connect(Item(S("TBSave")), &QAction::triggered, this, &TMusicForm::SaveList);
  connect(Item(S("TBQueryID")), &QAction::triggered, this, &TMusicForm::QueryTitles);
  connect(Item(S("TBItemEdit")), &QAction::triggered, this, &TMusicForm::EditSelectedTitle);
  connect(sound, &QAction::triggered, this, &TMusicForm::RunVolumeControl);
  sound->setEnabled(!SystemInfo().VolumeControlProgram.isEmpty());
  if (QWidget* button = ToolBar1_->widgetForAction(sound)) {
    // The right button opens the system's sound settings instead.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, this, [] { OpenSoundControlPanel(); });
  }
}

void TMusicForm::BuildPlayingBar() {
  // What the player does for the buttons of this bar is what its menu items do.
  using plitkon::PlayerAction;
  const auto playing = [this](const char* name, const char* caption, int image, PlayerAction command) {
    plitkon::BindPlayerAction(AddTool(ToolBar2_, name, S(caption), image), command, this);
  };
  playing("TBPrevious", "Предыдущий", kImagePrevious, PlayerAction::Previous);
  playing("TBNext", "Следующий (F6)", kImageNext, PlayerAction::Next);
  playing("TBPlay", "Воспроизводить (Enter)", kImagePlay, PlayerAction::Play);
  playing("TBPause", "Пауза (Space)", kImagePause, PlayerAction::Pause);
  playing("TBBegin", "В начало", kImageBegin, PlayerAction::Begin);
  AddTool(ToolBar2_, "TBFavorites", S("Избранные команды"), kImageFavorites)->setData(44);
  playing("TBRandom", "Случайный выбор (F7)", kImageRandom, PlayerAction::Random);
  TrackBar1_ = new QSlider(Qt::Horizontal, ToolBar2_);
  TrackBar1_->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1_->setFixedWidth(85);
  TrackBar1_->setRange(0, 100);
  TrackBar1_->setPageStep(1);
  TrackBar1_->setToolTip(S("Громкость общая"));
  TrackBar1_->setAccessibleName(S("Громкость общая"));
  TrackBar1_->setEnabled(false);
  ToolBar2_->addWidget(TrackBar1_);
  QAction* mute = AddTool(ToolBar2_, "TBMute", S("Выключить звук"), kImageMuteOff);
  mute->setCheckable(true);
  mute->setEnabled(false);
  SESpeed_ = new TSpeedBox(ToolBar2_);
  SESpeed_->setObjectName(QStringLiteral("SESpeed"));
  SESpeed_->setRange(1, 200);
  SESpeed_->setValue(100);
  SESpeed_->setToolTip(S("Скорость воспроизведения, % (1-200)"));
  SESpeed_->setAccessibleName(S("Скорость воспроизведения, % (1-200)"));
  ToolBar2_->addWidget(SESpeed_);
  AddTool(ToolBar2_, "TBOneClick", S("Открывать одним щелчком"), kImageOneClick)->setCheckable(true);


  connect(SESpeed_, &QSpinBox::valueChanged, this,
          [](int percent) { SetPlaySpeed(percent * 10); });
  connect(TrackBar1_, &QSlider::valueChanged, this, [this](int value) {
    plitkon::TFrameForm* frame = player_.Frame();
    if (!frame || !frame->Mixer().MixerReady() || !TrackBar1_->isEnabled())
      return;
    MixerControl& mixer = frame->Mixer();
    mixer.MixerSetVolume(static_cast<std::uint32_t>(std::lround(value * double(mixer.VolumeMax()) / 100.0)));
  });
  connect(mute, &QAction::toggled, this, [this, mute](bool down) {
    mute->setIcon(ToolIcon(down ? kImageMuteOn : kImageMuteOff));
    plitkon::TFrameForm* frame = player_.Frame();
    if (frame && frame->Mixer().MixerReady())
      frame->Mixer().MixerSetMute(down);
  });

  // The favourites button stands for a choice of commands nobody has made yet.
  Item(S("TBFavorites"))->setEnabled(false);
  SESpeed_->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void TMusicForm::PlaceToolBars(QPoint first, QPoint second) {
  // The bars are docked in rows: on one row when they were at one height, the left one first;
  // else the upper row first.
  const int rowHeight = std::max(ToolBar1_->sizeHint().height(), 1);
  const bool oneRow = std::abs(first.y() - second.y()) < rowHeight / 2;
  const bool firstLeads = oneRow ? first.x() <= second.x() : first.y() <= second.y();
  QToolBar* lead = firstLeads ? ToolBar1_ : ToolBar2_;
  QToolBar* follow = firstLeads ? ToolBar2_ : ToolBar1_;
  removeToolBar(lead);
  removeToolBar(follow);
  addToolBar(Qt::TopToolBarArea, lead);
  if (!oneRow)
    addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, follow);
  lead->show();
  follow->show();
}

void TMusicForm::BuildPanels() {
  auto* panel2 = new QWidget(this);
  panel2->setObjectName(QStringLiteral("Panel2"));
  auto* layout = new QHBoxLayout(panel2);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter1_ = new QSplitter(Qt::Horizontal, panel2);
  Splitter1_->setObjectName(QStringLiteral("Splitter1"));
  Splitter1_->setHandleWidth(2);
  Splitter1_->setChildrenCollapsible(false);
  auto* panel3 = new QFrame(Splitter1_);
  panel3->setObjectName(QStringLiteral("Panel3"));
  panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* listLayout = new QHBoxLayout(panel3);
  listLayout->setContentsMargins(1, 1, 1, 1);
  ListBox1_ = new TMusicListBox(panel3);
  ListBox1_->setContextMenuPolicy(Qt::CustomContextMenu);
  listLayout->addWidget(ListBox1_);
  auto* panel1 = new QFrame(Splitter1_);
  panel1->setObjectName(QStringLiteral("Panel1"));
  panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1->setMinimumSize(kDesignedIndicatorWidth, 35);
  auto* indicatorLayout = new QHBoxLayout(panel1);
  indicatorLayout->setContentsMargins(1, 1, 1, 1);
  JOVIndicator1_ = new TJOVIndicator(panel1);
  JOVIndicator1_->setObjectName(QStringLiteral("JOVIndicator1"));
  JOVIndicator1_->setCursor(Qt::PointingHandCursor);
  JOVIndicator1_->SetBeginColor(ColorFromBgr(0xC08000));
  JOVIndicator1_->SetEndColor(ColorFromBgr(0xFFFF00));
  JOVIndicator1_->SetModification(TJOVIndicator::Gradient);
  JOVIndicator1_->setMinimumSize(1, 1);
  indicatorLayout->addWidget(JOVIndicator1_);
  Panel1_ = panel1;
  Splitter1_->setStretchFactor(0, 1);
  Splitter1_->setStretchFactor(1, 0);
  Splitter1_->handle(1)->setAccessibleName(S("Граница списка и индикатора"));
  layout->addWidget(Splitter1_);
  setCentralWidget(panel2);

  StatusBar1_ = new TMusicStatusBar(this);
  StatusBar1_->setContextMenuPolicy(Qt::CustomContextMenu);
  setStatusBar(StatusBar1_);

  connect(JOVIndicator1_, &TJOVIndicator::OnMouseUp, this, [this](Qt::MouseButton button, QPoint at) {
    if (button == Qt::LeftButton)
      AdvanceIndicatorScheme();
    else if (button == Qt::RightButton)
      PopupMenu2_->popup(JOVIndicator1_->mapToGlobal(at));
  });
}

// The list's three colours, each picked in the colour dialog.
void TMusicForm::AddColourItems(QMenu* parent) {
  QAction* background = parent->addAction(S("Цвет фона"));
  background->setObjectName(QStringLiteral("MIListColor"));
  connect(background, &QAction::triggered, this, [this] {
    PickColor(ListBox1_->ListColor(), [this](const QColor& c) { ListBox1_->SetListColor(c); });
  });
  QAction* numbers = parent->addAction(S("Цвет цифр"));
  numbers->setObjectName(QStringLiteral("MINumberColor"));
  connect(numbers, &QAction::triggered, this, [this] {
    PickColor(ListBox1_->NumberColor(), [this](const QColor& c) { ListBox1_->SetNumberColor(c); });
  });
  QAction* titles = parent->addAction(S("Цвет заголовков"));
  titles->setObjectName(QStringLiteral("MIFontColor"));
  connect(titles, &QAction::triggered, this, [this] {
    PickColor(ListBox1_->FontColor(), [this](const QColor& c) { ListBox1_->SetFontColor(c); });
  });
}

QMenu* TMusicForm::BuildAppearanceMenus(QMenu* parent) {
  AddColourItems(parent);
  QMenu* fonts = parent->addMenu(S("Шрифт"));
  fonts->setObjectName(QStringLiteral("MIFont"));
  for (int preset = 1; preset <= 4; ++preset) {
    QAction* item = fonts->addAction(QString::number(preset));
    item->setData(preset);
    connect(item, &QAction::triggered, this, [this, preset] { SetFontPreset(preset); });
    if (preset == 1)
      fonts->setDefaultAction(item);
  }
  connect(fonts->addAction(S("Выбрать")), &QAction::triggered, this, &TMusicForm::PickListFont);

  QMenu* interval = parent->addMenu(S("Интервал"));
  interval->setObjectName(QStringLiteral("MIInterval"));
  for (int tag = 0; tag <= 2; ++tag) {
    QAction* item = interval->addAction(QString::number(tag + 1));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { SetInterval(tag); });
    if (tag == 0)
      interval->setDefaultAction(item);
  }

  QMenu* schemes = parent->addMenu(S("Цветовая схема"));
  schemes->setObjectName(QStringLiteral("MIColorScheme"));
  for (int n = 1; n <= kListSchemeCount; ++n) {
    QAction* item = schemes->addAction(QString::number(n));
    item->setData(n);
    connect(item, &QAction::triggered, this, [this, n] { SetListScheme(n); });
    if (n == 2)
      schemes->setDefaultAction(item);
  }

  QMenu* columns = parent->addMenu(S("Столбцы"));
  columns->setObjectName(QStringLiteral("MIColumns"));
  columnItems_ = new QActionGroup(this);
  for (int tag = -1; tag <= 8; ++tag) {
    const QString caption = tag < 0 ? S("Авто") : tag == 0 ? S("Нет") : QString::number(tag);
    QAction* item = columns->addAction(caption);
    item->setData(tag);
    item->setCheckable(true);
    columnItems_->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag] { SetColumns(tag); });
  }

  QMenu* layered = parent->addMenu(S("Прозрачность"));
  layered->setObjectName(QStringLiteral("MILayered"));
  for (auto [caption, alpha] : {std::pair{"0%", 255}, {"25%", 192}, {"50%", 128}, {"75%", 64}}) {
    QAction* item = layered->addAction(QString::fromLatin1(caption));
    item->setData(alpha);
    // Structured bindings are captured by name only from Clang 16 on; a copy serves every
    // compiler.
    connect(item, &QAction::triggered, this,
            [this, alpha = alpha] { SetWindowOpacity(this, alpha, false); });
  }
  OfferTranslucency(layered->menuAction());

  // The tool buttons of the choice bar drop these down.
  const auto dropDown = [this](const char* button, QMenu* menu) {
    if (auto* tool = qobject_cast<QToolButton*>(ToolBar1_->widgetForAction(Item(QString::fromLatin1(button))))) {
      tool->setMenu(menu);
      tool->setPopupMode(QToolButton::InstantPopup);
    }
  };
  dropDown("TBColorScheme", schemes);
  dropDown("TBColumns", columns);
  return schemes;
}

void TMusicForm::BuildMenus() {
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  const auto add = &AddNamedItem;
  using plitkon::PlayerAction;
  for (auto [name, caption, command] :
       {std::tuple{"MIPrevious", "Предыдущий", PlayerAction::Previous}, {"MINext", "Следующий", PlayerAction::Next},
        {"MIPlay", "Воспроизводить", PlayerAction::Play}, {"MIPause", "Пауза", PlayerAction::Pause},
        {"MIBegin", "В начало", PlayerAction::Begin}, {"MIRandom", "Случайный выбор", PlayerAction::Random}})
    plitkon::BindPlayerAction(add(PopupMenu1_, name, caption), command, this);
  QAction* oneClick = add(PopupMenu1_, "MIOneClick", "Открывать одним щелчком");
  oneClick->setCheckable(true);
  connect(oneClick, &QAction::triggered, this, [this](bool on) { Item(S("TBOneClick"))->setChecked(on); });
  PopupMenu1_->addSeparator();

  // Sources: the same requests as the game window's, refused while a load runs.
  const auto source = [this, add](QMenu* menu, const char* name, const char* caption, PlayerAction command) {
    plitkon::BindPlayerAction(add(menu, name, caption), command, this, plitkon::WhileLoading::Refuse);
  };
  QMenu* open = PopupMenu1_->addMenu(S("Открыть"));
  open->menuAction()->setObjectName(QStringLiteral("MIOpen"));
  source(open, "MIOpenDir", "Директорию", PlayerAction::OpenDir);
  source(open, "MIOpenList", "Список", PlayerAction::OpenList);
  QAction* openFile = add(open, "MIOpenFile", "Файл");
  openFile->setData(1);
  connect(openFile, &QAction::triggered, this, [this] { OpenFiles(1); });
  QMenu* addMenu = PopupMenu1_->addMenu(S("Добавить"));
  addMenu->menuAction()->setObjectName(QStringLiteral("MIAdd"));
  source(addMenu, "MIAddDir", "Директорию", PlayerAction::AddDir);
  source(addMenu, "MIAddList", "Список", PlayerAction::AddList);
  QAction* addFile = add(addMenu, "MIAddFile", "Файл");
  addFile->setData(2);
  connect(addFile, &QAction::triggered, this, [this] { OpenFiles(2); });
  historyMenu_ = PopupMenu1_->addMenu(S("Предыстория"));
  historyMenu_->menuAction()->setObjectName(QStringLiteral("MIRepeat"));
  connect(add(PopupMenu1_, "MISaveList", "Сохранить"), &QAction::triggered, this, &TMusicForm::SaveList);
  connect(add(PopupMenu1_, "N24", "Запрос заголовков"), &QAction::triggered, this, &TMusicForm::QueryTitles);
  connect(add(PopupMenu1_, "N25", "Изменить заголовок"), &QAction::triggered, this, &TMusicForm::EditSelectedTitle);
  QMenu* sort = BuildSortMenu(PopupMenu1_);

  QMenu* setup = PopupMenu1_->addMenu(S("Настройка"));
  setup->menuAction()->setObjectName(QStringLiteral("N16"));
  QAction* addSub = add(setup, "MIAddSub", "Добавлять файлы из субдиректорий");
  addSub->setCheckable(true);
  connect(addSub, &QAction::triggered, this, [](bool on) { SetIncludeSubdirs(on); });
  QAction* showHint = add(setup, "MIShowHint", "Всплывающие подсказки");
  showHint->setCheckable(true);
  connect(showHint, &QAction::toggled, this, [this](bool on) { ListBox1_->SetShowHints(on); });
  BuildAppearanceMenus(setup);
  PopupMenu1_->addSeparator();
  QMenu* file = PopupMenu1_->addMenu(S("Файл"));
  file->menuAction()->setObjectName(QStringLiteral("MIFile"));
  const auto onFile = [this](std::function<void(const QString&)> act) {
    return [this, act] {
      if (const FList* entry = GetEntry(ItemPopup_))
        act(entry->S2);
    };
  };
  connect(add(file, "MIOpen1", "Открыть"), &QAction::triggered, this,
          onFile([](const QString& path) { RunFile(path); }));
  connect(add(file, "MIProperties", "Свойства"), &QAction::triggered, this, onFile(&ShowProperties));
  connect(add(file, "MIOpenThan", "Открыть с помощью..."), &QAction::triggered, this, onFile(&OpenWith));
  PopupMenu1_->addSeparator();
  QAction* mainForm = add(PopupMenu1_, "MIMainForm", "Plitkon");
  mainForm->setIcon(QApplication::windowIcon());
  connect(mainForm, &QAction::triggered, Item(S("TBMainForm")), &QAction::trigger);
  QAction* loudness = add(PopupMenu1_, "MILoudness", "Громкость");
  loudness->setIcon(ToolIcon(kImageSound));
  loudness->setEnabled(Item(S("TBSound"))->isEnabled());
  connect(loudness, &QAction::triggered, this, &TMusicForm::RunVolumeControl);
  PopupMenu1_->addSeparator();
  connect(add(PopupMenu1_, "N7", "Закрыть"), &QAction::triggered, this, &QWidget::close);
  connect(PopupMenu1_, &QMenu::aboutToShow, this, &TMusicForm::PreparePopupMenu1);

  WireMenuPopups(open, sort, addMenu);
  BuildIndicatorMenu();
}

// "Сортировать": the keys and the directions, checked as the list was last sorted.
QMenu* TMusicForm::BuildSortMenu(QMenu* parent) {
  const auto add = &AddNamedItem;
  QMenu* sort = parent->addMenu(S("Сортировать"));
  sort->menuAction()->setObjectName(QStringLiteral("MISort"));
  for (auto [name, caption, tag] : {std::tuple{"MICaption", "Заголовок", int(kSortTitle)},
                                    {"MIFullName", "Полное имя", int(kSortFullName)},
                                    {"MIName", "Имя", int(kSortName)},
                                    {"MIExt", "Расширение", int(kSortExtension)},
                                    {"MISize", "Размер", int(kSortSize)},
                                    {"MIDate", "Дата", int(kSortDate)},
                                    {"", "", -1},
                                    {"MIUp", "Возрастание", int(kSortUp)},
                                    {"MIDown", "Убывание", int(kSortDown)}}) {
    if (tag < 0) {
      sort->addSeparator();
      continue;
    }
    QAction* item = add(sort, name, caption);
    item->setData(tag);
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, tag = tag] { SortBy(tag); });
  }
  connect(sort, &QMenu::aboutToShow, this, [this, sort] {
    for (QAction* item : sort->actions()) {
      const int tag = item->data().toInt();
      if (!item->isSeparator())
        item->setChecked(tag == SortType_ || tag == SortDirection_);
    }
  });
  return sort;
}

// Where the playlist window's menu and its submenus pop up.
void TMusicForm::WireMenuPopups(QMenu* open, QMenu* sort, QMenu* addMenu) {
  // The list, the status bar and the toolbars' room share the menu.
  // On a line, the menu's "Файл" is that line's file, when it is there.
  connect(ListBox1_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    ItemPopup_ = ListBox1_->indexAt(at).row();
    const FList* entry = GetEntry(ItemPopup_);
    Item(S("MIFile"))->setEnabled(entry && PathExists(entry->S2));
    PopupMenu1_->popup(ListBox1_->viewport()->mapToGlobal(at));
  });
  connect(StatusBar1_, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { PopupWindowMenu(StatusBar1_->mapToGlobal(at)); });

  // The open and add buttons drop down the source submenus; the history button its submenu.
  const auto dropDown = [this](const char* button, QMenu* menu) {
    if (auto* tool = qobject_cast<QToolButton*>(ToolBar1_->widgetForAction(Item(QString::fromLatin1(button))))) {
      tool->setMenu(menu);
      tool->setPopupMode(QToolButton::InstantPopup);
    }
  };
  dropDown("TBOpenDir", open);
  dropDown("TBSort", sort);
  dropDown("TBAddDir", addMenu);
  dropDown("TBRepeat", historyMenu_);
}

// The indicator's own menu: its colours and its look.
void TMusicForm::BuildIndicatorMenu() {
  const auto add = &AddNamedItem;
  PopupMenu2_ = new QMenu(this);
  PopupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
  connect(add(PopupMenu2_, "MIBeginColor", "Начальный цвет"), &QAction::triggered, this, [this] {
    PickColor(JOVIndicator1_->BeginColor(), [this](const QColor& c) {
      JOVIndicator1_->SetBeginColor(c);
      JOVIndicator1_->SetModification(TJOVIndicator::Gradient);
    });
  });
  connect(add(PopupMenu2_, "MIEndColor", "Конечный цвет"), &QAction::triggered, this, [this] {
    PickColor(JOVIndicator1_->EndColor(), [this](const QColor& c) {
      JOVIndicator1_->SetEndColor(c);
      JOVIndicator1_->SetModification(TJOVIndicator::Gradient);
    });
  });
  QMenu* looks = PopupMenu2_->addMenu(S("Модификация"));
  looks->menuAction()->setObjectName(QStringLiteral("MIModification"));
  modificationItems_ = new QActionGroup(this);
  for (int tag = 0; tag <= 2; ++tag) {
    QAction* item = looks->addAction(QString::number(tag + 1));
    item->setData(tag);
    item->setCheckable(true);
    modificationItems_->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag] { JOVIndicator1_->SetModification(tag); });
  }
  connect(PopupMenu2_, &QMenu::aboutToShow, this, [this] {
    for (QAction* item : modificationItems_->actions())
      item->setChecked(item->data().toInt() == JOVIndicator1_->Modification());
  });
}

// ---- settings ----

void TMusicForm::ReadSettings(const QRect& gameWindow) {
  const auto key = [](const char* name) { return QString::fromLatin1(name); };
  Item(S("MIShowHint"))->setChecked(ReadBool(key(kListShowHint), true));
  ListBox1_->SetShowHints(Item(S("MIShowHint"))->isChecked());
  ListBox1_->SetListColor(ColorFromBgr(static_cast<quint32>(ReadInteger(key(kListColor), 0x7B3C18))));
  ListBox1_->SetFontColor(ColorFromBgr(static_cast<quint32>(ReadInteger(key(kListFontColor), 0xFFFFFF))));
  const QString family = PresentFamily(ReadString(key(kListFontName), QStringLiteral("Arial")));
  int height = ReadInteger(key(kListFontHeight), -10);
  // A height no font can have (0, or beyond any screen) takes the designed one.
  if (height == 0 || height < -200 || height > 200)
    height = -10;
  ListBox1_->SetListFont(FontOfHeight(family, height, ReadBool(key(kListFontBold), false)));
  ListBox1_->SetInterval(ReadIntegerInRange(key(kListInterval), 0, 0, 2));
  ListBox1_->SetNumberColor(ColorFromBgr(static_cast<quint32>(ReadInteger(key(kListNumberColor), 0xFFC09C))));

  const SystemInformation& facts = SystemInfo();
  Item(S("TBSound"))->setData(facts.VolumeControlProgram);
  SESpeed_->setValue(std::clamp(player_.State().RequestedSpeed / 10, 1, 200));
  plitkon::MusicEngine* engine = plitkon::Engine();
  SESpeed_->setEnabled(!player_.State().SpeedFixed.load() || (engine && engine->StreamActive()));

  // Designed: the choice bar on the first row, the playing bar on the second.
  PlaceToolBars(QPoint(ReadInteger(key(kListTB1Left), 11), ReadInteger(key(kListTB1Top), 2)),
                QPoint(ReadInteger(key(kListTB2Left), 11), ReadInteger(key(kListTB2Top), 28)));
  PlaceWindow(gameWindow);
  ListBox1_->SetColumns(ReadIntegerInRange(key(kListColumns), 0, -1, 8));
  if (ReadBool(key(kListMaximized), false))
    setWindowState(windowState() | Qt::WindowMaximized);

  // Whatever the history holds now, also when an earlier window has shown it already.
  LetMenuMusic();

  if (plitkon::TFrameForm* frame = player_.Frame()) {
    MixerControl& mixer = frame->Mixer();
    mixer.ReopenMixer(true);
    if (mixer.MixerReady()) {
      SetVolume();
      SetMute();
      if (!mixer.VolumeShortName().isEmpty())
        TrackBar1_->setToolTip(mixer.VolumeShortName());
      if (!mixer.MuteShortName().isEmpty())
        Item(S("TBMute"))->setToolTip(mixer.MuteShortName());
      TrackBar1_->setEnabled(true);
      Item(S("TBMute"))->setEnabled(true);
    }
  }

  JOVIndicator1_->SetBeginColor(ColorFromBgr(static_cast<quint32>(ReadInteger(key(kIndicatorBC), 0xC08000))));
  JOVIndicator1_->SetEndColor(ColorFromBgr(static_cast<quint32>(ReadInteger(key(kIndicatorEC), 0xFFFF00))));
  IndicatorCS_ = ReadIntegerInRange(key(kIndicatorCSKey), 0, 0, kIndicatorCycle - 1);
  JOVIndicator1_->SetModification(ReadIntegerInRange(key(kIndicatorModification), 1, 0, 2));
  // The panel's room is known once the window is laid out (showEvent).
  storedIndicatorWidth_ = ReadInteger(key(kIndicatorW), kDesignedIndicatorWidth);

  DBOn_ = false;
  DBCount_ = 0;
  ApplyStoredOpacity(this, key(kListLayered), 255);
  Item(S("TBOneClick"))->setChecked(ReadBool(key(kListOneClick), false));
}

void TMusicForm::PlaceWindow(const QRect& gameWindow) {
  const auto key = [](const char* name) { return QString::fromLatin1(name); };
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Places are whole windows, frame and caption included. By default: beside the game window,
  // as tall as it, at most as wide as it and the room to its right.
  const int defaultWidth =
      std::max(123, std::min(work.right() + 1 - gameWindow.left() - gameWindow.width(), gameWindow.width()));
  const QRect outer(ReadInteger(key(kListLeft), gameWindow.left() + gameWindow.width()),
                    ReadInteger(key(kListTop), gameWindow.top()), ReadInteger(key(kListWidth), defaultWidth),
                    ReadInteger(key(kListHeight), gameWindow.height()));
  const QRect fitted = FitRectIntoWorkArea(outer);
  // This window has no frame before it is shown; the game window's is the one it will get.
  QMargins frame;
  if (const QWidget* game = MainWindow(); game && game->isVisible()) {
    const QRect whole = game->frameGeometry(), inner = game->geometry();
    frame = QMargins(inner.left() - whole.left(), inner.top() - whole.top(), whole.right() - inner.right(),
                     whole.bottom() - inner.bottom());
  }
  resize(fitted.marginsRemoved(frame).size().expandedTo(minimumSize()));
  move(fitted.topLeft());
}

void TMusicForm::BeforeClose() {
  settingsWritten_ = true;
  const auto key = [](const char* name) { return QString::fromLatin1(name); };
  WriteBool(key(kListShowHint), Item(S("MIShowHint"))->isChecked());
  WriteInteger(key(kListColor), static_cast<int>(BgrFromColor(ListBox1_->ListColor())));
  WriteInteger(key(kListFontColor), static_cast<int>(BgrFromColor(ListBox1_->FontColor())));
  WriteInteger(key(kListFontHeight), HeightOfFont(ListBox1_->font()));
  WriteString(key(kListFontName), ListBox1_->font().family());
  WriteBool(key(kListFontBold), ListBox1_->font().bold());
  WriteInteger(key(kListInterval), ListBox1_->Interval());
  WriteInteger(key(kListNumberColor), static_cast<int>(BgrFromColor(ListBox1_->NumberColor())));
  WriteInteger(key(kListTB1Top), ToolBar1_->y());
  WriteInteger(key(kListTB1Left), ToolBar1_->x());
  WriteInteger(key(kListTB2Top), ToolBar2_->y());
  WriteInteger(key(kListTB2Left), ToolBar2_->x());
  if (!isMinimized() && !isMaximized()) {
    const QRect whole = frameGeometry();
    WriteWindowPosition(key(kListLeft), key(kListTop), whole.topLeft());
    WriteInteger(key(kListWidth), whole.width());
    WriteInteger(key(kListHeight), whole.height());
  }
  WriteInteger(key(kListColumns), ListBox1_->Columns());
  WriteBool(key(kListMaximized), isMaximized());
  WriteBool(key(kShowMusicMin), isMinimized());
  WriteInteger(key(kSpeedSound), SESpeed_->value());
  WriteInteger(key(kIndicatorBC), static_cast<int>(BgrFromColor(JOVIndicator1_->BeginColor())));
  WriteInteger(key(kIndicatorEC), static_cast<int>(BgrFromColor(JOVIndicator1_->EndColor())));
  WriteInteger(key(kIndicatorCSKey), IndicatorCS_);
  WriteInteger(key(kIndicatorModification), JOVIndicator1_->Modification());
  WriteInteger(key(kIndicatorW), storedIndicatorWidth_ > 0 ? storedIndicatorWidth_ : Panel1_->width());
  WriteInteger(key(kListLayered), GetWindowOpacity(this));
  WriteBool(key(kListOneClick), Item(S("TBOneClick"))->isChecked());
}

// ---- public operations ----

void TMusicForm::LetCaption() {
  const QString first = player_.State().MusicSources;
  QString name;
  if (PathExists(first)) {
    const QString clean = QFileInfo(first).absoluteFilePath();
    name = clean.mid(clean.lastIndexOf(u'/') + 1);
  }
  setWindowTitle(S("Список - ") + (name.isEmpty() ? player_.State().MusicSources : name));
}

void TMusicForm::LetListBox(bool) {
  ListBox1_->Model()->Refill();
  ListBox1_->ApplyColumns();
}

void TMusicForm::SetTotal() {
  StatusBar1_->Panel(0)->setText(S("Файлов: ") + FormatThousands(MusicCount()) +
                                 QStringLiteral("    ") + OccupiedText(player_.State().MusicTotalSize));
}

void TMusicForm::SetVolume() {
  plitkon::TFrameForm* frame = player_.Frame();
  if (!frame)
    return;
  MixerControl& mixer = frame->Mixer();
  std::uint32_t level = 0;
  if (!mixer.MixerGetVolume(level) || mixer.VolumeMax() == 0)
    return;
  const QSignalBlocker quiet(TrackBar1_);
  TrackBar1_->setValue(static_cast<int>(std::lround(level * 100.0 / mixer.VolumeMax())));
}

void TMusicForm::SetMute() {
  plitkon::TFrameForm* frame = player_.Frame();
  bool muted = false;
  if (!frame || !frame->Mixer().MixerGetMute(muted))
    return;
  QAction* mute = Item(S("TBMute"));
  const QSignalBlocker quiet(mute);
  mute->setChecked(muted);
  mute->setIcon(ToolIcon(muted ? kImageMuteOn : kImageMuteOff));
}

void TMusicForm::LetMenuMusic() {
  BuildHistoryMenu(
      historyMenu_, player_.State().MusicHistory, [this] { ClearHistory(); },
      [](int index) { OpenHistoryEntry(index); });
  const bool any = !player_.State().MusicHistory.isEmpty();
  historyMenu_->menuAction()->setEnabled(any);
  Item(S("TBRepeat"))->setEnabled(any);
}

void TMusicForm::ClearHistory() {
  BeginModalDialog();
  const bool yes = AskClearList();
  EndModalDialog();
  if (!yes)
    return;
  // The player says so, and the submenu is rebuilt empty with its button grey. (The "Очистить"
  // item that runs this is let go of later, not under its own feet.)
  ClearMusicHistory();
}

void TMusicForm::DBOnOff(bool on) {
  DBOn_ = on;
  DBCount_ = 0;
  // Qt paints every widget through a back buffer already; only the timing is kept, so that a
  // bulk rewrite is followed by one refresh of the lines.
  if (!on)
    ListBox1_->viewport()->update();
}

void TMusicForm::SyncPlayerState() {
  StatusBar1_->ProgressBar1()->setVisible(player_.State().PlayOn);
}

void TMusicForm::Timer1Timer() {
  const PlaybackMode mode = player_.State().PlayerMode.load();
  plitkon::MusicEngine* engine = plitkon::Engine();
  if (player_.State().PlayOn && (mode == PlaybackMode::Playing || mode == PlaybackMode::Paused)) {
    const bool stream = engine && engine->StreamActive();
    const QString device =
        stream ? engine->OutputDeviceName()
               : S("Звуковое устройство №") + QString::number(player_.State().MidiDeviceId.load());
    const QString hint = device + u'\n' + S("проигрывает файл №") +
                         QString::number(player_.State().PlayIndex + 1) + u'\n' + CurrentFile();
    StatusBar1_->ShowProgress(player_.State().TrackLength.load(), player_.State().TrackPosition.load(), hint);
  } else {
    StatusBar1_->ClearProgress();
  }
  if (DBOn_) {
    if (DBCount_ < 1)
      ++DBCount_;
    else
      DBOnOff(false);
  }
}

void TMusicForm::UpdateLevels() {
  plitkon::MusicEngine* engine = plitkon::Engine();
  if (!engine)
    return;
  const auto peak = engine->Picture().ScopePeak();
  JOVIndicator1_->SetPosition0(ChannelLevel(peak[0], peak[1]));
  JOVIndicator1_->SetPosition1(ChannelLevel(peak[2], peak[3]));
}

void TMusicForm::SetListScheme(int n) {
  const ListScheme& scheme = ListSchemeAt(n);
  ListBox1_->SetListColor(ColorFromBgr(scheme.background));
  ListBox1_->SetFontColor(ColorFromBgr(scheme.text));
  ListBox1_->SetNumberColor(ColorFromBgr(scheme.numbers));
  SetIndicatorScheme(scheme.indicatorScheme);
  if (scheme.indicatorWidth)
    ApplyIndicatorWidth(*scheme.indicatorWidth);
  ListBox1_->viewport()->update();
}

void TMusicForm::SetIndicatorScheme(int n) {
  const IndicatorScheme& scheme = IndicatorSchemeAt(n);
  if (scheme.beginColor)
    JOVIndicator1_->SetBeginColor(ColorFromBgr(*scheme.beginColor));
  if (scheme.endColor)
    JOVIndicator1_->SetEndColor(ColorFromBgr(*scheme.endColor));
  JOVIndicator1_->SetModification(scheme.modification);
}

void TMusicForm::AdvanceIndicatorScheme() {
  IndicatorCS_ = (IndicatorCS_ + 1) % kIndicatorCycle;
  SetIndicatorScheme(IndicatorCS_);
}

void TMusicForm::SetFontPreset(int preset) {
  QFont font;
  switch (preset) {
    case 2:
      font = FontOfHeight(PresentFamily(QStringLiteral("Tahoma")), 8, false);
      break;
    case 3:
      font = FontOfHeight(PresentFamily(QStringLiteral("Tahoma")), 9, false);
      break;
    case 4:
      // Fixedsys is a fixed-pitch face: where it is missing, this machine's fixed face stands in.
      font = QFontDatabase::hasFamily(QStringLiteral("Fixedsys"))
                 ? FontOfHeight(QStringLiteral("Fixedsys"), 10, ListBox1_->font().bold())
                 : QFontDatabase::systemFont(QFontDatabase::FixedFont);
      if (!QFontDatabase::hasFamily(QStringLiteral("Fixedsys")))
        font.setPointSize(10);
      break;
    default:
      font = FontOfHeight(PresentFamily(QStringLiteral("Arial")), -10, false);
      break;
  }
  ListBox1_->SetListFont(font);
}

void TMusicForm::SetInterval(int interval) { ListBox1_->SetInterval(interval); }

void TMusicForm::SetColumns(int columns) { ListBox1_->SetColumns(columns); }

QAction* TMusicForm::Item(const QString& name) const { return findChild<QAction*>(name); }

// ---- helpers ----

void TMusicForm::PreparePopupMenu1() {
  Item(S("MIOneClick"))->setChecked(Item(S("TBOneClick"))->isChecked());
  Item(S("MIAddSub"))->setChecked(player_.State().IncludeSubdirs);
  for (QAction* item : columnItems_->actions())
    item->setChecked(item->data().toInt() == ListBox1_->Columns());
}

void TMusicForm::PickColor(const QColor& current, const std::function<void(const QColor&)>& apply) {
  BeginModalDialog();
  const QColor chosen = QColorDialog::getColor(current, this, QString());
  EndModalDialog();
  if (chosen.isValid())
    apply(chosen);
}

void TMusicForm::PickListFont() {
  bool ok = false;
  BeginModalDialog();
  const QFont chosen = QFontDialog::getFont(&ok, ListBox1_->font(), this);
  EndModalDialog();
  if (ok)
    ListBox1_->SetListFont(chosen);
}

void TMusicForm::ApplyIndicatorWidth(int width) {
  // The designed width is the least; the list keeps at least as much room as the indicator's.
  const int room = centralWidget() ? centralWidget()->width() : kDesignedClient.width();
  width = std::max(kDesignedIndicatorWidth, std::min(width, std::max(kDesignedIndicatorWidth, room - kDesignedIndicatorWidth)));
  QList<int> sizes = Splitter1_->sizes();
  const int total = std::max(room, sizes.value(0) + sizes.value(1));
  Splitter1_->setSizes({std::max(0, total - width), width});
  Panel1_->resize(width, Panel1_->height());
}

void TMusicForm::FollowThePlayer() {
  TMusicPlayer& events = player_;
  connect(&events, &TMusicPlayer::StateChanged, this, &TMusicForm::SyncPlayerState);
  connect(&events, &TMusicPlayer::TrackStarted, this,
          [this](int index) { ListBox1_->SelectEntry(index); });
  connect(&events, &TMusicPlayer::TitleFound, this,
          [this](int index) { ListBox1_->Model()->EntryChanged(index); });
  connect(&events, &TMusicPlayer::ListClearing, this, [this] { ListBox1_->Model()->Empty(); });
  connect(&events, &TMusicPlayer::ListLoaded, this, [this] {
    LetCaption();
    LetListBox(true);
    SetTotal();
  });
  connect(&events, &TMusicPlayer::ListEdited, this, &TMusicForm::ShowEditedList);
  connect(&events, &TMusicPlayer::HistoryUpdated, this, &TMusicForm::LetMenuMusic);
  connect(&events, &TMusicPlayer::SourcesRenamed, this, &TMusicForm::LetCaption);
  // The speed may be set from elsewhere too (the media player service): the box follows,
  // unless the user is typing into it.
  connect(&events, &TMusicPlayer::SpeedChanged, this, [this](int perMille) {
    if (SESpeed_->hasFocus() || SESpeed_->value() == std::clamp(perMille / 10, 1, 200)) return;
    const QSignalBlocker quiet(SESpeed_);
    SESpeed_->setValue(std::clamp(perMille / 10, 1, 200));
  });
  connect(&events, &TMusicPlayer::SpeedControlChanged, SESpeed_, &QWidget::setEnabled);
  if (plitkon::TFrameForm* frame = player_.Frame()) {
    connect(&frame->Mixer(), &MixerControl::VolumeChanged, this, &TMusicForm::SetVolume);
    connect(&frame->Mixer(), &MixerControl::MuteChanged, this, &TMusicForm::SetMute);
  }
}

// ---- events ----

void TMusicForm::PopupWindowMenu(QPoint global) {
  ItemPopup_ = -1;
  Item(S("MIFile"))->setEnabled(false);
  PopupMenu1_->popup(global);
}

QMenu* TMusicForm::createPopupMenu() { return nullptr; }

void TMusicForm::contextMenuEvent(QContextMenuEvent* event) {
  // What reaches the window itself is the control bar: the bars, their buttons and the room
  // around them (the list and the status bar open the menu on their own; the indicator's right
  // button has a menu of its own).
  if (centralWidget() && centralWidget()->geometry().contains(event->pos())) {
    event->ignore();
    return;
  }
  event->accept();
  PopupWindowMenu(event->globalPos());
}

void TMusicForm::closeEvent(QCloseEvent* event) {
  if (SettingsWritable())
    BeforeClose();
  QMainWindow::closeEvent(event);
}

void TMusicForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (storedIndicatorWidth_ > 0) {
    centralWidget()->layout()->activate();
    ApplyIndicatorWidth(storedIndicatorWidth_);
    storedIndicatorWidth_ = 0;
  }
}

bool TMusicForm::HandleKey(QKeyEvent& event, QObject* receiver) {
  // Keys typed into the find box or the speed box are theirs, Esc and Enter of the find box
  // included.
  auto* target = qobject_cast<QWidget*>(receiver);
  if (target && ((findBox_ && (target == findBox_ || findBox_->isAncestorOf(target))) || target == SESpeed_ ||
                 SESpeed_->isAncestorOf(target)))
    return false;
  const bool listFocused = target && (target == ListBox1_ || ListBox1_->isAncestorOf(target));
  switch (PlaylistKeyOf(event.key(), event.modifiers(), listFocused)) {
    case PlaylistKey::None:
      return false;
    case PlaylistKey::PlaySelected:
      PlaySelected();
      break;
    case PlaylistKey::EditTitle:
      EditSelectedTitle();
      break;
    case PlaylistKey::Save:
      SaveList();
      break;
    case PlaylistKey::Find:
      ShowFindBox();
      break;
    case PlaylistKey::Undo:
      UndoEdit();
      break;
    case PlaylistKey::Close:
      close();
      break;
    case PlaylistKey::CancelAndClose:
      // A folder scan that runs stops, and the window goes.
      SetCancelRequested(true);
      close();
      break;
    case PlaylistKey::Pause:
      PauseToggle();
      break;
    case PlaylistKey::OpenDir:
      Item(S("MIOpenDir"))->trigger();
      break;
    case PlaylistKey::OpenList:
      Item(S("MIOpenList"))->trigger();
      break;
    case PlaylistKey::AddDir:
      Item(S("MIAddDir"))->trigger();
      break;
    case PlaylistKey::AddList:
      Item(S("MIAddList"))->trigger();
      break;
    case PlaylistKey::Next:
      Item(S("TBNext"))->trigger();
      break;
    case PlaylistKey::Random:
      Item(S("TBRandom"))->trigger();
      break;
    case PlaylistKey::ScreenSaver:
      Item(S("TBServer"))->trigger();
      break;
    case PlaylistKey::Sound:
      Item(S("TBSound"))->trigger();
      break;
    case PlaylistKey::GameWindow:
      Item(S("TBMainForm"))->trigger();
      break;
    case PlaylistKey::Delete:
      DeleteSelected();
      break;
  }
  return true;
}

void TMusicForm::WireTheList() {
  // One-click mode: a click, or a move of the selection with the arrow keys, plays the line.
  connect(ListBox1_, &QAbstractItemView::clicked, this, [this] {
    if (Item(S("TBOneClick"))->isChecked())
      PlaySelected();
  });
  // Only the user's own move: a delete, a sort, an undo or a reload also moves the current
  // line, and none of them means "play this".
  connect(ListBox1_, &TMusicListBox::CursorMovedByKey, this, [this] {
    if (Item(S("TBOneClick"))->isChecked())
      PlaySelected();
  });
  connect(ListBox1_, &QAbstractItemView::doubleClicked, this, [this] {
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
      EditSelectedTitle();
    else
      PlaySelected();
  });
  connect(ListBox1_, &TMusicListBox::EntryDropped, this, &TMusicForm::ReorderEntry);
  connect(ListBox1_, &TMusicListBox::PathDropped, this, &TMusicForm::OpenDropped);
  connect(StatusBar1_, &TMusicStatusBar::ProgressClicked, this, [this](double share) {
    if (player_.State().PlayerMode.load() != PlaybackMode::Playing) return;
    SeekTo(static_cast<int>(std::lround(player_.State().TrackLength.load() * share)));
  });
  connect(Item(S("TBOneClick")), &QAction::toggled, Item(S("MIOneClick")), &QAction::setChecked);
}

void TMusicForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFileName(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TMusicForm::dropEvent(QDropEvent* event) {
  // With several files dropped, the first is opened.
  const QString path = DroppedFileName(event->mimeData());
  if (path.isEmpty())
    return;
  event->acceptProposedAction();
  OpenDropped(path);
}

// ---- the commands ----

void TMusicForm::PlaySelected() {
  const int row = ListBox1_->SelectedEntry();
  if (row >= 0)
    PlayEntry(row);
}

// Whoever edited the list (this window, the media player service), the lines are shown anew;
// the line chosen stays chosen by its place, and an edit of this window's own then chooses the
// line it is about.
void TMusicForm::ShowEditedList() {
  const int row = ListBox1_->SelectedEntry();
  LetListBox(true);
  ListBox1_->SelectEntry(std::min(row, MusicCount() - 1));
  SetTotal();
  DBOnOff(true);
}

void TMusicForm::DeleteSelected() {
  const int row = ListBox1_->SelectedEntry();
  if (!player_.State().ListIdle || !DeleteEntry(row)) return;
  ListBox1_->SelectEntry(std::min(row, MusicCount() - 1));
}

void TMusicForm::ReorderEntry(int from, int to) {
  if (!player_.State().ListIdle || !MoveEntry(from, to)) return;
  ListBox1_->SelectEntry(to);
}

void TMusicForm::SortBy(int tag) {
  if (!player_.State().ListIdle || MusicCount() < 2) return;
  if (tag >= kSortUp)
    SortDirection_ = tag;
  else
    SortType_ = tag;
  const FList* selected = GetEntry(ListBox1_->SelectedEntry());
  SortMusicList(SortType_, SortDirection_);
  int place = -1;
  for (int i = 0; selected && i < MusicCount(); ++i)
    if (GetEntry(i) == selected) {
      place = i;
      break;
    }
  ListBox1_->SelectEntry(place);
}

void TMusicForm::UndoEdit() {
  if (!player_.State().ListIdle) return;
  const int row = ListBox1_->SelectedEntry();
  if (UndoListEdit())
    ListBox1_->SelectEntry(std::clamp(row, 0, MusicCount() - 1));
}

void TMusicForm::EditSelectedTitle() {
  const int row = ListBox1_->SelectedEntry();
  const FList* entry = GetEntry(row);
  if (!entry)
    return;
  const QString old = entry->S1;
  const QString path = entry->S2;
  BeginModalDialog();
  QString title;
  bool accepted = false;
  {
    TInputForm input(this, QString::number(row + 1) + QStringLiteral(". ") + old, S("Новый заголовок"), old, 1,
                     kInputActiveText);
    accepted = input.exec() == QDialog::Accepted && input.R != old;
    title = input.R;
  }
  EndModalDialog();
  if (!accepted || !player_.State().ListIdle)
    return;
  // The dialog lets events through: a hand-over or a bus call may have loaded, sorted or cut
  // the list meanwhile. The title goes to the entry that was chosen wherever it stands now, or
  // nowhere when it has gone.
  const int now = IndexOfEntry(entry, path);
  if (now >= 0) EditEntryTitle(now, title);
}

void TMusicForm::QueryTitles() {
  if (MusicCount() == 0 || !player_.State().ListIdle) return;
  BeginModalDialog();
  {
    TQueryIDForm query(this);
    connect(&query, &TQueryIDForm::EntryQueried, this, [this](int row) { ListBox1_->Model()->EntryChanged(row); });
    connect(&query, &TQueryIDForm::QueryFinished, this, [this] { DBOnOff(true); });
    query.exec();
  }
  EndModalDialog();
}

void TMusicForm::SaveList() {
  const TPlayerData& player = player_.State();
  if (MusicCount() == 0)
    return;
  player_.ListSavedAs(SavePlaylist(player.MusicList, 0, player.MusicSources, this));
}

void TMusicForm::OpenFiles(int tag) {
  if (!player_.State().ListIdle) return;
  static const char* const kFilters[] = {
      ("Файлы аудио (*.mp3;*.wma;*.wav;*.flac;*.m4a;*.ac3;*.ape;*.mid;*.rmi;*.midi) "
       "(*.mp3 *.wma *.wav *.flac *.m4a *.ac3 *.ape *.mid *.rmi *.midi)"),
      "MP3 (*.mp3) (*.mp3)", "WMA (*.wma) (*.wma)", "WAV (*.wav) (*.wav)", "FLAC (*.flac) (*.flac)",
      "M4A (*.m4a) (*.m4a)", "AC3 (*.ac3) (*.ac3)", "APE (*.ape) (*.ape)",
      "MID, RMI, MIDI (*.mid;*.rmi;*.midi) (*.mid *.rmi *.midi)", "Все файлы (*.*) (*)"};
  QStringList filters;
  for (const char* filter : kFilters)
    filters.append(S(filter));
  BeginModalDialog();
  const QStringList chosen =
      QFileDialog::getOpenFileNames(this, QString(), QString(), filters.join(QStringLiteral(";;")));
  EndModalDialog();
  if (chosen.isEmpty() || !player_.State().ListIdle) return;
  AddChosenFiles(chosen, tag == 1);
  ListBox1_->SelectEntry(tag == 1 ? 0 : MusicCount() - 1);
}

void TMusicForm::OpenDropped(const QString& path) {
  const QString target = ResolveShortcut(path);
  if (target.size() > 3 && PathExists(target))
    OpenPathInWindow(true, target);
}

void TMusicForm::RunVolumeControl() {
  const QString program = SystemInfo().VolumeControlProgram;
  if (program.isEmpty())
    return;
  if (CountProcessesOfFile(program, true) == 0)
    RunFile(program);
}

void TMusicForm::ShowFindBox() {
  if (!findBox_) {
    findBox_ = new QLineEdit(ListBox1_);
    findBox_->setObjectName(QStringLiteral("FindBox"));
    findBox_->setPlaceholderText(S("Найти"));
    findBox_->setAccessibleName(S("Найти"));
    findBox_->setClearButtonEnabled(true);
    connect(findBox_, &QLineEdit::textEdited, this, [this](const QString& text) {
      // While the text grows, the line found so far still counts: the search starts at it.
      const int from = std::max(-1, ListBox1_->SelectedEntry() - 1);
      const int found = FindEntry(text, from < 0 ? MusicCount() - 1 : from);
      if (found >= 0)
        ListBox1_->SelectEntry(found);
    });
    connect(findBox_, &QLineEdit::returnPressed, this, [this] { PlaySelected(); });
    findBox_->installEventFilter(this);
  }
  findBox_->setGeometry(ListBox1_->width() - 190, 2, 180, findBox_->sizeHint().height());
  findBox_->show();
  findBox_->raise();
  findBox_->setFocus();
  findBox_->selectAll();
}

bool TMusicForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == findBox_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
      // Esc closes the box, and only the box.
      findBox_->hide();
      ListBox1_->setFocus();
      return true;
    }
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_F3) {
      const int found = FindEntry(findBox_->text(), ListBox1_->SelectedEntry());
      if (found >= 0)
        ListBox1_->SelectEntry(found);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
