#include "music_ui/MusicUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>

#include <tuple>

#include "components/JOVIndicator.h"
#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music_ui/ListAppearance.h"
#include "music_ui/ListLook.h"
#include "music_ui/ListWindowPlace.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/MusicStatusBar.h"
#include "music_ui/PlayerActions.h"
#include "music_ui/PlaylistBars.h"
#include "music_ui/PlaylistCommands.h"
#include "music_ui/PlaylistKeys.h"
#include "music_ui/ServerUnit.h"
#include "music_ui/ToolImages.h"
#include "shell/AllMsgUnit.h"
#include "shell/KeyPreview.h"
#include "shell/MenuHelpers.h"
#include "shell/ModalBracket.h"
#include "shell/PathHelpers.h"
#include "shell/PauseUnit.h"
#include "shell/Settings.h"
#include "shell/ShellUtilities.h"
#include "shell/SystemInfo.h"
#include "shell/TextHelpers.h"

namespace {

constexpr int kDesignedIndicatorWidth = 19;
constexpr QSize kDesignedClient(647, 245);

QString Key(const char* name) { return QString::fromLatin1(name); }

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

  bars_ = new TPlaylistBars(player_, *this);
  BuildPanels();
  commands_ = new TPlaylistCommands(player_, *ListBox1_, *this);
  bars_->RunCommands(*commands_);
  look_ = new TListLook(*this, *ListBox1_, *JOVIndicator1_, *Panel1_);
  connect(look_, &TListLook::IndicatorWidthWanted, this, &TMusicForm::ApplyIndicatorWidth);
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
}

void TMusicForm::BuildMenus() {
  PopupMenu1_ = new QMenu(this);
  PopupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  using plitkon::PlayerAction;
  for (auto [name, caption, command] :
       {std::tuple{"MIPrevious", "Предыдущий", PlayerAction::Previous}, {"MINext", "Следующий", PlayerAction::Next},
        {"MIPlay", "Воспроизводить", PlayerAction::Play}, {"MIPause", "Пауза", PlayerAction::Pause},
        {"MIBegin", "В начало", PlayerAction::Begin}, {"MIRandom", "Случайный выбор", PlayerAction::Random}})
    plitkon::BindPlayerAction(AddNamedItem(PopupMenu1_, name, caption), command, this);
  QAction* oneClick = AddNamedItem(PopupMenu1_, "MIOneClick", "Открывать одним щелчком");
  oneClick->setCheckable(true);
  connect(oneClick, &QAction::triggered, bars_, &TPlaylistBars::SetOneClick);
  PopupMenu1_->addSeparator();

  QMenu* open = PopupMenu1_->addMenu(S("Открыть"));
  open->menuAction()->setObjectName(QStringLiteral("MIOpen"));
  QMenu* addMenu = PopupMenu1_->addMenu(S("Добавить"));
  addMenu->menuAction()->setObjectName(QStringLiteral("MIAdd"));
  AddSourceMenus(open, addMenu);
  historyMenu_ = PopupMenu1_->addMenu(S("Предыстория"));
  historyMenu_->menuAction()->setObjectName(QStringLiteral("MIRepeat"));
  for (auto [name, caption, command] : {std::tuple{"MISaveList", "Сохранить", &TPlaylistCommands::SaveList},
                                        {"N24", "Запрос заголовков", &TPlaylistCommands::QueryTitles},
                                        {"N25", "Изменить заголовок", &TPlaylistCommands::EditSelectedTitle}})
    connect(AddNamedItem(PopupMenu1_, name, caption), &QAction::triggered, commands_, command);
  QMenu* sort = commands_->AddSortMenu(*PopupMenu1_);
  AddSetupMenu();
  PopupMenu1_->addSeparator();
  AddFileMenu();
  PopupMenu1_->addSeparator();
  QAction* mainForm = AddNamedItem(PopupMenu1_, "MIMainForm", "Plitkon");
  mainForm->setIcon(QApplication::windowIcon());
  connect(mainForm, &QAction::triggered, Item(S("TBMainForm")), &QAction::trigger);
  QAction* loudness = AddNamedItem(PopupMenu1_, "MILoudness", "Громкость");
  loudness->setIcon(ToolIcon(kImageSound));
  loudness->setEnabled(Item(S("TBSound"))->isEnabled());
  connect(loudness, &QAction::triggered, commands_, &TPlaylistCommands::RunVolumeControl);
  PopupMenu1_->addSeparator();
  connect(AddNamedItem(PopupMenu1_, "N7", "Закрыть"), &QAction::triggered, this, &QWidget::close);
  connect(PopupMenu1_, &QMenu::aboutToShow, this, &TMusicForm::PreparePopupMenu1);

  WireMenuPopups(open, sort, addMenu);
  // The indicator's own menu: its colours and its look.
  PopupMenu2_ = new QMenu(this);
  PopupMenu2_->setObjectName(QStringLiteral("PopupMenu2"));
  look_->FillIndicatorMenu(*PopupMenu2_);
}

// Sources: the same requests as the game window's, refused while a load runs; a file is chosen
// here.
void TMusicForm::AddSourceMenus(QMenu* open, QMenu* addMenu) {
  using plitkon::PlayerAction;
  const struct {
    QMenu* menu;
    const char* dir;
    const char* list;
    const char* file;
    PlayerAction dirCommand, listCommand;
    int tag;
  } sources[] = {{open, "MIOpenDir", "MIOpenList", "MIOpenFile", PlayerAction::OpenDir, PlayerAction::OpenList, 1},
                 {addMenu, "MIAddDir", "MIAddList", "MIAddFile", PlayerAction::AddDir, PlayerAction::AddList, 2}};
  for (const auto& source : sources) {
    plitkon::BindPlayerAction(AddNamedItem(source.menu, source.dir, "Директорию"), source.dirCommand, this,
                              plitkon::WhileLoading::Refuse);
    plitkon::BindPlayerAction(AddNamedItem(source.menu, source.list, "Список"), source.listCommand, this,
                              plitkon::WhileLoading::Refuse);
    QAction* file = AddNamedItem(source.menu, source.file, "Файл");
    file->setData(source.tag);
    connect(file, &QAction::triggered, this, [this, tag = source.tag] { commands_->OpenFiles(tag); });
  }
}

// "Настройка": where files come from, the hints, and the look.
void TMusicForm::AddSetupMenu() {
  QMenu* setup = PopupMenu1_->addMenu(S("Настройка"));
  setup->menuAction()->setObjectName(QStringLiteral("N16"));
  QAction* addSub = AddNamedItem(setup, "MIAddSub", "Добавлять файлы из субдиректорий");
  addSub->setCheckable(true);
  connect(addSub, &QAction::triggered, this, [](bool on) { SetIncludeSubdirs(on); });
  QAction* showHint = AddNamedItem(setup, "MIShowHint", "Всплывающие подсказки");
  showHint->setCheckable(true);
  connect(showHint, &QAction::toggled, this, [this](bool on) { ListBox1_->SetShowHints(on); });
  look_->AddMenuItems(*setup);
  // The tool buttons of the choice bar drop these down.
  bars_->DropDown("TBColorScheme", look_->SchemeMenu());
  bars_->DropDown("TBColumns", look_->ColumnMenu());
}

// "Файл": the file of the line the menu was opened on.
void TMusicForm::AddFileMenu() {
  QMenu* file = PopupMenu1_->addMenu(S("Файл"));
  file->menuAction()->setObjectName(QStringLiteral("MIFile"));
  using Act = void (*)(const QString&);
  for (auto [name, caption, act] :
       {std::tuple{"MIOpen1", "Открыть", Act([](const QString& path) { RunFile(path); })},
        {"MIProperties", "Свойства", Act(&ShowProperties)},
        {"MIOpenThan", "Открыть с помощью...", Act(&OpenWith)}})
    connect(AddNamedItem(file, name, caption), &QAction::triggered, this, [this, act = act] {
      if (const FList* entry = GetEntry(ItemPopup_))
        act(entry->S2);
    });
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
  bars_->DropDown("TBOpenDir", open);
  bars_->DropDown("TBSort", sort);
  bars_->DropDown("TBAddDir", addMenu);
  bars_->DropDown("TBRepeat", historyMenu_);
}

// ---- settings ----

void TMusicForm::ReadSettings(const QRect& gameWindow) {
  Item(S("MIShowHint"))->setChecked(ReadBool(Key("ListShowHint"), true));
  ListBox1_->SetShowHints(Item(S("MIShowHint"))->isChecked());
  bars_->ReadSettings();
  PlaceListWindow(*this, gameWindow);
  look_->ReadSettings();
  // Whatever the history holds now, also when an earlier window has shown it already.
  LetMenuMusic();
  bars_->ReadMixer();
  DBOn_ = false;
  DBCount_ = 0;
}

void TMusicForm::BeforeClose() {
  settingsWritten_ = true;
  WriteBool(Key("ListShowHint"), Item(S("MIShowHint"))->isChecked());
  WriteListWindowPlace(*this);
  bars_->WriteSettings();
  look_->WriteSettings();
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

QToolBar* TMusicForm::ToolBar1() const { return bars_->ToolBar1(); }

QToolBar* TMusicForm::ToolBar2() const { return bars_->ToolBar2(); }

QSlider* TMusicForm::TrackBar1() const { return bars_->TrackBar1(); }

QSpinBox* TMusicForm::SESpeed() const { return bars_->SESpeed(); }

QAction* TMusicForm::Item(const QString& name) const { return findChild<QAction*>(name); }

// ---- helpers ----

void TMusicForm::PreparePopupMenu1() {
  Item(S("MIOneClick"))->setChecked(bars_->OneClick());
  Item(S("MIAddSub"))->setChecked(player_.State().IncludeSubdirs);
  look_->CheckColumnItem();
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
  bars_->FollowThePlayer();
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
  if (look_->WidthPending()) {
    centralWidget()->layout()->activate();
    look_->ApplyPendingWidth();
  }
}

bool TMusicForm::HandleKey(QKeyEvent& event, QObject* receiver) {
  // Keys typed into the find box or the speed box are theirs, Esc and Enter of the find box
  // included.
  auto* target = qobject_cast<QWidget*>(receiver);
  const QWidget* findBox = commands_->FindBox();
  const QWidget* speed = bars_->SESpeed();
  if (target && ((findBox && (target == findBox || findBox->isAncestorOf(target))) || target == speed ||
                 speed->isAncestorOf(target)))
    return false;
  const bool listFocused = target && (target == ListBox1_ || ListBox1_->isAncestorOf(target));
  const PlaylistKey key = PlaylistKeyOf(event.key(), event.modifiers(), listFocused);
  // Keys of a menu item or a button press it.
  static const std::pair<PlaylistKey, const char*> kItems[] = {
      {PlaylistKey::OpenDir, "MIOpenDir"},     {PlaylistKey::OpenList, "MIOpenList"},
      {PlaylistKey::AddDir, "MIAddDir"},       {PlaylistKey::AddList, "MIAddList"},
      {PlaylistKey::Next, "TBNext"},           {PlaylistKey::Random, "TBRandom"},
      {PlaylistKey::ScreenSaver, "TBServer"},  {PlaylistKey::Sound, "TBSound"},
      {PlaylistKey::GameWindow, "TBMainForm"}};
  for (const auto& [itemKey, name] : kItems)
    if (itemKey == key) {
      Item(S(name))->trigger();
      return true;
    }
  TPlaylistCommands& commands = *commands_;
  switch (key) {
    case PlaylistKey::PlaySelected: commands.PlaySelected(); break;
    case PlaylistKey::EditTitle: commands.EditSelectedTitle(); break;
    case PlaylistKey::Save: commands.SaveList(); break;
    case PlaylistKey::Find: commands.ShowFindBox(); break;
    case PlaylistKey::Undo: commands.UndoEdit(); break;
    case PlaylistKey::Delete: commands.DeleteSelected(); break;
    case PlaylistKey::Pause: PauseToggle(); break;
    case PlaylistKey::Close: close(); break;
    case PlaylistKey::CancelAndClose:
      // A folder scan that runs stops, and the window goes.
      SetCancelRequested(true);
      close();
      break;
    default:
      return false;
  }
  return true;
}

void TMusicForm::WireTheList() {
  // One-click mode: a click, or a move of the selection with the arrow keys, plays the line.
  connect(ListBox1_, &QAbstractItemView::clicked, this, [this] {
    if (bars_->OneClick())
      commands_->PlaySelected();
  });
  // Only the user's own move: a delete, a sort, an undo or a reload also moves the current
  // line, and none of them means "play this".
  connect(ListBox1_, &TMusicListBox::CursorMovedByKey, this, [this] {
    if (bars_->OneClick())
      commands_->PlaySelected();
  });
  connect(ListBox1_, &QAbstractItemView::doubleClicked, this, [this] {
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
      commands_->EditSelectedTitle();
    else
      commands_->PlaySelected();
  });
  connect(ListBox1_, &TMusicListBox::EntryDropped, commands_, &TPlaylistCommands::ReorderEntry);
  connect(ListBox1_, &TMusicListBox::PathDropped, commands_, &TPlaylistCommands::OpenDropped);
  connect(StatusBar1_, &TMusicStatusBar::ProgressClicked, this, [this](double share) {
    if (player_.State().PlayerMode.load() != PlaybackMode::Playing) return;
    SeekTo(static_cast<int>(std::lround(player_.State().TrackLength.load() * share)));
  });
  connect(bars_, &TPlaylistBars::OneClickToggled, Item(S("MIOneClick")), &QAction::setChecked);
  connect(commands_, &TPlaylistCommands::LinesRewritten, this, [this] { DBOnOff(true); });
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
  commands_->OpenDropped(path);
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
