// The game window's menus: the main menu, the well's and the preview's context menus. An
// option shown in two menus is one action in both, so the two can never disagree.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "components/JOVTrayIcon.h"
#include "game_window/MainUnit.h"
#include "music/PlayerControl.h"
#include "music/SourceCommands.h"
#include "music_ui/PlayerActions.h"
#include "shell/AboutUnit.h"
#include "shell/FileTypeUnit.h"
#include "shell/Settings.h"
#include "shell/ShellLinks.h"
#include "shell/ShellUtilities.h"
#include "shell/TextHelpers.h"
#include "shell/WindowModes.h"

namespace plitkon {

namespace {

// A field size offered in the menu; width and height go to ChooseFieldSize unchanged.
struct FieldPreset {
  const char* name;
  const char* caption;
  int width, height;
};
// A row added here needs no other code: BuildFieldAndSoundMenus makes an item and a handler from
// it, with the next free tag.
constexpr FieldPreset kFieldPresets[] = {
    {"MIFileld10x20", "10 на 20", 10, 20}, {"MIFileld10x30", "10 на 30", 10, 30},
    {"MIFileld10x40", "10 на 40", 10, 40}, {"MIFileld15x20", "15 на 20", 15, 20},
    {"MIFileld15x30", "15 на 30", 15, 30}, {"MIFileld15x40", "15 на 40", 15, 40},
    {"MIFileld20x20", "20 на 20", 20, 20}, {"MIFileld20x30", "20 на 30", 20, 30},
    {"MIFileld20x40", "20 на 40", 20, 40}};

// Links an item to its sound flag. The pointer to member names a field, not an object, so it is
// applied to game_->Sounds() at the moment of use.
struct SoundItem {
  const char* name;
  const char* caption;
  bool SoundOptions::*flag;
};
// Three places walk this table: building the items, switching them together, and copying their
// marks in OptionChanged. A new sound is therefore covered by one row.
constexpr SoundItem kSoundItems[] = {
    {"MISoundBegin", "Начало игры", &SoundOptions::begin},
    {"MISoundTick", "Тики", &SoundOptions::tick},
    {"MISoundFalling", "Падение", &SoundOptions::falling},
    {"MISoundVanish", "Исчезновение", &SoundOptions::vanish},
    {"MISoundThunder", "Взрыв", &SoundOptions::thunder},
    {"MISoundAlarm", "Тревога", &SoundOptions::alarm},
    {"MISoundEnd", "Конец игры", &SoundOptions::end}};

}  // namespace

// Creates an action owned by the form and enters it in items_, the map through which the rest of
// the class reaches it by name. Names have to be unique, since a second use would replace the
// earlier entry. The caller connects the returned action itself.
QAction* TMainForm::AddItem(QMenu* menu, const QString& name, const QString& caption, int tag,
                            bool checkable) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setData(tag);
  action->setCheckable(checkable);
  // Adding does not hand over ownership, which is what lets the context menus show the same action
  // again.
  menu->addAction(action);

  items_[name] = action;
  return action;
}

// The order of the calls matters. The game menu comes first because BuildShellMenus is given its
// MIClose item, and the context menus come last because they collect items and submenus made by
// the others. The order also fixes the sequence of menus on the bar.
void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  BuildGameMenu(bar);
  // --- "Параметры"
  QMenu* params = bar->addMenu(S("Параметры"));
  params->setObjectName(S("MIParams"));
  // Only the first entry spells out its type; the element type of the list is deduced from it, so
  // the following ones can be plain braces. The other loops over braced pairs and tuples rely on
  // the same rule.
  for (auto [name, caption] : {std::pair{"MIDifficultly", "Усложнение"}, {"MIShowBomb", "Бомбы"},
                               {"MIShowNext", "Следующая фигура"},
                               {"MIAddFigures", "Дополнительные фигуры (7+18)"}}) {
    QAction* option = AddItem(params, S(name), S(caption), 0, true);
    // The marks are copied into the game's options before the redraw or the new game, so neither
    // starts from the old settings.
    connect(option, &QAction::triggered, this, [this, option] {
      OptionChanged();
      // MIShowNext leads to a redraw of the preview without a call to NewGame. The other three
      // options start a new game at once.
      if (option->objectName() == QLatin1String("MIShowNext")) DrawNext();
      else game_->NewGame();
    });
  }
  BuildLevelAndViewMenus(params);
  BuildFieldAndSoundMenus(params);
  BuildMusicMenu(params);
  BuildStartAndWindowItems(params);

  // --- "Справка": the help page, the links and the About box.
  QMenu* help = bar->addMenu(S("Справка"));
  help->setObjectName(S("MIHelp"));
  BuildShellMenus(help, Item(S("MIClose")));

  BuildContextMenus();
}

void TMainForm::BuildGameMenu(QMenuBar* bar) {
  // --- "Игра"
  QMenu* gameMenu = bar->addMenu(S("Игра"));
  gameMenu->setObjectName(S("MIGame"));
  QAction* newGame = AddItem(gameMenu, S("MINewGame"), S("Новая игра"));
  newGame->setShortcut(Qt::Key_F1);
  connect(newGame, &QAction::triggered, this, [this] { game_->NewGame(); });
  QAction* newPro = AddItem(gameMenu, S("MINewGamePro"), S("Новая игра (профи)"));
  newPro->setShortcut(Qt::Key_F6);
  // Clicks speed button 9 instead of calling the game, so the item and the button share one path
  // and cannot drift apart.
  connect(newPro, &QAction::triggered, this, [this] { SpeedButton(9)->click(); });
  QAction* stop = AddItem(gameMenu, S("MIStop"), S("Остановить"));
  stop->setShortcut(Qt::Key_F2);
  connect(stop, &QAction::triggered, this, [this] { game_->PauseCommand(); });
  QAction* scores = AddItem(gameMenu, S("MIScores"), S("Рекорды"));
  scores->setShortcut(Qt::Key_F3);
  connect(scores, &QAction::triggered, this, [this] { ShowHighScoresDialog(false); });
  gameMenu->addSeparator();
  QAction* closeItem = AddItem(gameMenu, S("MIClose"), S("Закрыть"));
  closeItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  // QWidget::close sends a close event, so closing from the menu takes the same route as closing
  // the window by its frame.
  connect(closeItem, &QAction::triggered, this, &QWidget::close);
}

void TMainForm::BuildLevelAndViewMenus(QMenu* params) {
  QMenu* level = params->addMenu(S("Уровень"));
  level->setObjectName(S("MILevel"));
  // The last pass, n equal to ProLevel, gets its own name and caption; the others are built from
  // the number, so 3 gives MILevel3 with the caption 3. The number is captured by value because
  // the loop variable is gone when an item is clicked.
  for (int n = 1; n <= ProLevel; ++n) {
    QAction* item = n < ProLevel ? AddItem(level, QStringLiteral("MILevel%1").arg(n), QString::number(n), n)
                                 : AddItem(level, S("MILevelPro"), S("Профи"), n);
    connect(item, &QAction::triggered, this, [this, n] { game_->SetLevel(n); });
  }

  QMenu* view = params->addMenu(S("Вид"));
  view->setObjectName(S("MIView"));
  QAction* grid = AddItem(view, S("MIGrid"), S("Сетка"), 0, true);
  // Connected to triggered, so setting the mark from code with setChecked does not redraw; such
  // code has to draw the well and the preview itself.
  connect(grid, &QAction::triggered, this, [this] {
    DrawWell();
    DrawNext();
  });
  QMenu* fon = view->addMenu(S("Фон"));
  fon->setObjectName(S("MIFon"));
  // The group is exclusive, so checking one background mode clears the previous one before
  // SetBackgroundMode receives the clicked item.
  auto* fonGroup = new QActionGroup(this);
  for (auto [name, caption] : {std::pair{"MINoPicture", "Нет рисунка"},
                               {"MISelectedPicture", "Выбранный рисунок"},
                               {"MIAccidentalPicture", "Случайный рисунок"}}) {
    QAction* item = AddItem(fon, S(name), S(caption), 0, true);
    fonGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { SetBackgroundMode(item); });
  }
  QMenu* schemes = view->addMenu(S("Цветовая схема"));
  schemes->setObjectName(S("MIColorScheme"));
  auto* schemeGroup = new QActionGroup(this);
  for (auto [tag, caption] : {std::pair{1, "По умолчанию"}, {2, "Темная"}}) {
    QAction* item = AddItem(schemes, QStringLiteral("MIColorScheme%1").arg(tag), S(caption), tag, true);
    schemeGroup->addAction(item);
    // The form tag = tag makes a copy of a structured binding, which C++17 does not let a lambda
    // capture by its plain name. The same form appears in the other handlers that use a binding.
    connect(item, &QAction::triggered, this, [this, tag = tag] { ApplyColourScheme(tag); });
  }
  view->addSeparator();
  // Has just the two view items as members, although they stand directly in the view menu beside
  // the grid item and the submenus.
  auto* viewGroup = new QActionGroup(this);
  for (auto [tag, name, caption] : {std::tuple{1, "MIViewNorm", "Обычный"}, {2, "MIViewMin", "Минимальный"}}) {
    QAction* item = AddItem(view, S(name), S(caption), tag, true);
    viewGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag = tag] { SetView(tag); });
  }
  QMenu* scale = view->addMenu(S("Масштаб"));
  scale->setObjectName(S("MIScale"));
  // For 150 this gives the name MIScale150 and the caption 150%; arg() replaces %1 and leaves the
  // last percent sign. The items are in no group, so Qt allows a state with none of them checked.
  for (int percent : {100, 150, 200}) {
    QAction* item = AddItem(scale, QStringLiteral("MIScale%1").arg(percent),
                            QStringLiteral("%1%").arg(percent), percent, true);
    connect(item, &QAction::triggered, this, [this, percent] { ApplyScale(percent); });
  }
}

void TMainForm::BuildFieldAndSoundMenus(QMenu* params) {
  QMenu* field = params->addMenu(S("Поле игры"));
  field->setObjectName(S("MIField"));
  // Enters the submenu's own action in the map, since AddItem sees only the entries inside it.
  // Item("MIField") then stands for the submenu as a whole.
  items_[S("MIField")] = field->menuAction();
  int tag = 1;
  for (const FieldPreset& preset : kFieldPresets) {
    QAction* item = AddItem(field, S(preset.name), S(preset.caption), tag++);
    // Copies the whole preset, so the handler does not need the tag to find its size again.
    connect(item, &QAction::triggered, this,
            [this, preset] { ChooseFieldSize(preset.width, preset.height); });
  }
  QAction* special = AddItem(field, S("MIFileldSpecial"), S("Особое"));
  connect(special, &QAction::triggered, this, [this] { ChooseSpecialSize(); });

  QMenu* sounds = params->addMenu(S("Звуки"));
  sounds->setObjectName(S("MISounds"));
  for (const SoundItem& item : kSoundItems) {
    QAction* action = AddItem(sounds, S(item.name), S(item.caption), 0, true);
    // Listens to toggled and not to triggered, so a mark changed by code also reaches the game's
    // flag. A call that leaves the mark as it was raises no signal.
    connect(action, &QAction::toggled, this,
            [this, flag = item.flag](bool on) { game_->Sounds().*flag = on; });
  }
  sounds->addSeparator();
  for (auto [name, caption, on] : {std::tuple{"MIOnAll", "Включить все", true},
                                   {"MIOffAll", "Отключить все", false}}) {
    QAction* all = AddItem(sounds, S(name), S(caption));
    // Sets the marks and leaves the flags to the toggled handlers above. With two of the seven
    // sounds off, MIOnAll raises two signals.
    connect(all, &QAction::triggered, this, [this, on = on] {
      for (const SoundItem& item : kSoundItems) Item(QString::fromUtf8(item.name))->setChecked(on);
    });
  }
}

void TMainForm::BuildMusicMenu(QMenu* params) {
  // The music player's commands, with their check marks in step with the player. The source
  // items choose where the music comes from.
  QMenu* music = params->addMenu(S("Музыка"));
  music->setObjectName(S("MIMusic"));
  // No click handler is connected here: BindPlayerAction receives the new item with its command
  // and the form.
  for (auto [name, caption, command] :
       {std::tuple{"MIPrevious", "Предыдущая", PlayerAction::Previous}, {"MIBegin", "В начало", PlayerAction::Begin},
        {"MIPlay", "Воспроизводить", PlayerAction::Play}, {"MIPause", "Пауза", PlayerAction::Pause},
        {"MINext", "Следующая", PlayerAction::Next}, {"MIRandom", "Случайный выбор", PlayerAction::Random}})
    BindPlayerAction(AddItem(music, S(name), S(caption)), command, this);
  music->addSeparator();
  for (auto [name, caption, command] : {std::tuple{"MIOpenDir", "Открыть директорию", PlayerAction::OpenDir},
                                        {"MIAddDir", "Добавить директорию", PlayerAction::AddDir},
                                        {"MIOpenList", "Открыть список", PlayerAction::OpenList},
                                        {"MIAddList", "Добавить список", PlayerAction::AddList}})
    BindPlayerAction(AddItem(music, S(name), S(caption)), command, this);
  music->addSeparator();
  QAction* showList = AddItem(music, S("MIShowList"), S("Список"));
  showList->setShortcut(Qt::Key_F5);
  connect(showList, &QAction::triggered, this, [] { ShowList(); });
}

void TMainForm::BuildStartAndWindowItems(QMenu* params) {
  // Shortcuts and file types.
  QMenu* start = params->addMenu(S("Запуск"));
  start->setObjectName(S("MIStart"));
  // MILinkQR is built like its neighbours and hidden afterwards, so it stays in items_ and can
  // still be found by name.
  for (auto [name, caption, place] :
       {std::tuple{"MILinkD", "Создать/удалить ярлык на рабочем столе", ShortcutPlace::Desktop},
        {"MILinkMM", "Создать/удалить ярлык в главном меню", ShortcutPlace::StartMenu},
        {"MILinkGame", "Создать/удалить ярлык в группе «Игры»", ShortcutPlace::Games},
        {"MILinkQR", "Создать/удалить ярлык в панели «Быстрый запуск»", ShortcutPlace::QuickLaunch},
        {"MILinkA", "Создать/удалить ярлык в группе «Автозагрузка»", ShortcutPlace::Startup}}) {
    connect(AddItem(start, S(name), S(caption)), &QAction::triggered, this, [place = place] { ToggleShortcut(place); });
  }
  Item(S("MILinkQR"))->setVisible(false);  // no quick-launch bar on these desktops
  start->addSeparator();
  connect(AddItem(start, S("MIShell"), S("Интеграция в оболочку")), &QAction::triggered, this,
          [] { ShowFileTypeDialog(); });

  params->addSeparator();
  QAction* onTop = AddItem(params, S("MIStayOnTop"), S("Поверх всех окон"), 0, true);
  // The argument of triggered is the state after the click, so true means that the form is to stay
  // on top from now on.
  connect(onTop, &QAction::triggered, this, [this](bool on) { SetStayOnTop(on); });
  QAction* toTray = AddItem(params, S("MIMinimizeToTray"), S("Минимизировать в трей"), 0, true);
  // The tray icon member is read at the click, through this, and not when the menu is built.
  connect(toTray, &QAction::triggered, this, [this, toTray] { MinimizeToTrayToggled(toTray, JOVTrayIcon_); });
  connect(AddItem(params, S("MINotHide"), S("Не скрывать окна при минимизации"), 0, true), &QAction::triggered,
          this, [](bool checked) { NotHideToggled(checked); });
  params->addSeparator();
  QAction* defaults = AddItem(params, S("MIDefault"), S("Все по умолчанию"));
  connect(defaults, &QAction::triggered, this, [this] { ResetToDefaults(); });
}

// The context menus of the well and of the preview: the main menu's own items, so that both
// stay in step.
void TMainForm::BuildContextMenus() {
  // Searches by object name at any depth below the menu bar. The name must match one given with
  // setObjectName when the submenu was built, or the result is null.
  const auto menu = [this](const char* name) { return menuBar()->findChild<QMenu*>(S(name)); };
  // The well's.
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName(S("PopupMenu1"));
  for (const char* name : {"MINewGame", "MINewGamePro", "", "MIGrid"}) {
    if (*name) popupMenu1_->addAction(Item(S(name)));
    else popupMenu1_->addSeparator();
  }
  // The views read "Обычный вид" and "Минимальный вид" here; they share the main items' state.
  for (auto [name, caption] : {std::pair{"MIViewNorm", "Обычный вид"}, {"MIViewMin", "Минимальный вид"}}) {
    // The links run both ways: toggled carries the main item's mark to the twin, and a click on
    // the twin triggers the main item, so the view changes through the handler made in
    // BuildLevelAndViewMenus. No SetView call is needed here.
    QAction* main = Item(S(name));
    auto* twin = new QAction(S(caption), this);
    // The suffix keeps the names apart: MIViewNorm1 is the twin of MIViewNorm, and both have their
    // own entry in items_.
    twin->setObjectName(S(name) + QLatin1Char('1'));
    twin->setCheckable(true);
    connect(main, &QAction::toggled, twin, &QAction::setChecked);
    connect(twin, &QAction::triggered, main, [main] { main->trigger(); });
    popupMenu1_->addAction(twin);
    items_[twin->objectName()] = twin;
  }
  // The very same QMenu objects appear here and in the main menu, so their entries and marks need
  // no copying.
  for (const char* name : {"MIFon", "MIField", "MIScale", "MIColorScheme"}) popupMenu1_->addMenu(menu(name));
  for (const char* name : {"", "MIShowList", "MIStayOnTop", "MIDefault", "", "MIClose"}) {
    if (*name) popupMenu1_->addAction(Item(S(name)));
    else popupMenu1_->addSeparator();
  }

  // The preview's.
  popupMenu2_ = new QMenu(this);
  popupMenu2_->setObjectName(S("PopupMenu2"));
  // One stored flag is enough for the two choices: picking MINoPicture2 clears MICopyPicture
  // through the group before triggered arrives, so the handler writes false.
  auto* previewGroup = new QActionGroup(this);
  for (auto [name, caption] : {std::pair{"MINoPicture2", "Нет рисунка"}, {"MICopyPicture", "Копировать рисунок"}}) {
    QAction* item = AddItem(popupMenu2_, S(name), S(caption), 0, true);
    previewGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this] {
      // The choice is saved only while the settings can be written; the preview is redrawn in both
      // cases, so it holds at least for this session.
      if (SettingsWritable())
        WriteBool(QStringLiteral("CopyBackgroundHelp"), Item(QStringLiteral("MICopyPicture"))->isChecked());
      DrawNext();
    });
  }
}

// Fills the help menu and builds the notification area's menu. closeItem is the action already
// shown in the game menu and is shared, not copied.
void TMainForm::BuildShellMenus(QMenu* help, QAction* closeItem) {
  connect(AddItem(help, S("MIHelpPage"), S("Справка")), &QAction::triggered, this, [] { OpenHelpPage(); });
  help->addSeparator();
  connect(AddItem(help, S("MIResponses"), S("Отзывы и предложения")), &QAction::triggered, this, [] { SendMail(); });
  // Each link opens the address in its hint, or its caption when the hint is empty.
  auto link = [this](QMenu* menu, const char* name, const char* caption, const QString& hint) {
    QAction* item = AddItem(menu, S(name), S(caption));
    // The status tip stores the address for the click handler, which passes the item to
    // OpenMenuLink.
    item->setStatusTip(hint);
    connect(item, &QAction::triggered, this, [item] { OpenMenuLink(item); });
  };
  const QString site = WebSiteAddresses().value(1);
  link(help, "MISite", "Сайт Plitkon", site);
  link(help, "Internet0", "Поддержать проект", site + S("/index/contribute/0-15"));
  QMenu* internet = help->addMenu(S("Internet"));
  internet->setObjectName(S("Internet"));
  link(internet, "InternetVT", "VirusTotal", S("https://www.virustotal.com"));
  link(internet, "Internet1", "Sysinternals", S("https://learn.microsoft.com/sysinternals"));
  link(internet, "Internet2", "Microsoft", S("https://www.microsoft.com"));
  QMenu* soft = internet->addMenu(S("Программы"));
  soft->setObjectName(S("MISoft"));
  link(soft, "Internet3", "Softportal", S("https://www.softportal.com"));
  link(soft, "Internet4", "Softodrom", S("https://softodrom.ru"));
  link(soft, "Internet5", "OSzone", S("https://www.oszone.net"));
  help->addSeparator();
  connect(AddItem(help, S("MIAbout"), S("О программе")), &QAction::triggered, this, [] { ShowAboutBox(); });

  // --- The notification area's menu: the window list, the About box, closing.
  popupMenu3_ = new QMenu(this);
  popupMenu3_->setObjectName(S("PopupMenu3"));
  windowsMenu_ = popupMenu3_->addMenu(S("Окна"));
  windowsMenu_->setObjectName(S("MIWindows"));
  // Hides the submenu's entry at the start; the menu object remains and is passed to
  // FillTrayWindowMenu below.
  windowsMenu_->menuAction()->setVisible(false);
  // A separate action from MIAbout with its own name, because it is also passed to
  // FillTrayWindowMenu along with the window list.
  QAction* about = AddItem(popupMenu3_, S("MIAbout1"), S("О программе"));
  connect(about, &QAction::triggered, this, [] { ShowAboutBox(); });
  popupMenu3_->addSeparator();
  popupMenu3_->addAction(closeItem);
  // aboutToShow comes just before the menu opens, so the window list is filled for that moment and
  // not once at start.
  connect(popupMenu3_, &QMenu::aboutToShow, this, [this, about] { FillTrayWindowMenu(windowsMenu_, about, this); });
}

// Copies the marks into the game in one direction, from menu to game. It needs the items and the
// game to exist, so it can run only after BuildMenus. Besides the option handlers, it serves code
// that has set the marks itself, since setChecked raises no triggered.
void TMainForm::OptionChanged() {
  // A reference to the game's own options, so the assignments take effect there directly and
  // nothing has to be written back.
  GameOptions& o = game_->Options();
  o.difficulty = Item(QStringLiteral("MIDifficultly"))->isChecked();
  o.bombs = Item(QStringLiteral("MIShowBomb"))->isChecked();
  o.showNext = Item(QStringLiteral("MIShowNext"))->isChecked();
  o.additionalFigures = Item(QStringLiteral("MIAddFigures"))->isChecked();
  // Every sound as its item shows it: a stored state that equals the item's first one gives
  // no toggled signal at load.
  for (const SoundItem& item : kSoundItems)
    game_->Sounds().*item.flag = Item(QString::fromUtf8(item.name))->isChecked();
}

}  // namespace plitkon
