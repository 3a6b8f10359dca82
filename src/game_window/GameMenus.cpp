/*
 * Fills the menu bar and two context menus from row tables, and turns clicks into game, player or
 * shell calls or into signals for the window. AddRow wires an item's handler and files it in
 * items_ under its object name, where Item() and the later builders find it. The main menus must
 * therefore exist before BuildWellMenu, which borrows their items and submenus. Row handlers hang
 * on triggered, which setChecked does not raise; the sound marks and the view twins follow
 * toggled, which it raises when the state changes.
 */
#include "game_window/GameMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "game/Game.h"
#include "music/PlayerControl.h"
#include "music_ui/PlayerActions.h"
#include "shell/AboutUnit.h"
#include "shell/FileTypeUnit.h"
#include "shell/MenuHelpers.h"
#include "shell/ShellLinks.h"
#include "shell/ShellUtilities.h"
#include "shell/TextHelpers.h"
#include "shell/WindowModes.h"

namespace plitkon {

namespace {

// One ready-made well size: the item's object name, its caption, and the two numbers sent with
// fieldSizeChosen.
struct FieldPreset {
  const char* name;
  const char* caption;
  int width, height;
};
// The order here is the order in the menu and also decides the tags: 10 by 20 gets 1 and 20 by 40
// gets 9.
constexpr FieldPreset kFieldPresets[] = {
    {"MIFileld10x20", "10 на 20", 10, 20}, {"MIFileld10x30", "10 на 30", 10, 30},
    {"MIFileld10x40", "10 на 40", 10, 40}, {"MIFileld15x20", "15 на 20", 15, 20},
    {"MIFileld15x30", "15 на 30", 15, 30}, {"MIFileld15x40", "15 на 40", 15, 40},
    {"MIFileld20x20", "20 на 20", 20, 20}, {"MIFileld20x30", "20 на 30", 20, 30},
    {"MIFileld20x40", "20 на 40", 20, 40}};

// Ties a menu item to one bool of SoundOptions through a pointer to member, so a single handler
// serves the whole table.
struct SoundItem {
  const char* name;
  const char* caption;
  bool SoundOptions::*flag;
};
constexpr SoundItem kSoundItems[] = {
    {"MISoundBegin", "Начало игры", &SoundOptions::begin},
    {"MISoundTick", "Тики", &SoundOptions::tick},
    {"MISoundFalling", "Падение", &SoundOptions::falling},
    {"MISoundVanish", "Исчезновение", &SoundOptions::vanish},
    {"MISoundThunder", "Взрыв", &SoundOptions::thunder},
    {"MISoundAlarm", "Тревога", &SoundOptions::alarm},
    {"MISoundEnd", "Конец игры", &SoundOptions::end}};

// The player's commands, in groups; an empty name separates them.
struct PlayerItem {
  const char* name;
  const char* caption;
  PlayerAction command;
};
// The separator row still has to give a command, but BuildMusicAndStartMenus does not read it when
// the name is empty.
constexpr PlayerItem kPlayerItems[] = {
    {"MIPrevious", "Предыдущая", PlayerAction::Previous}, {"MIBegin", "В начало", PlayerAction::Begin},
    {"MIPlay", "Воспроизводить", PlayerAction::Play},     {"MIPause", "Пауза", PlayerAction::Pause},
    {"MINext", "Следующая", PlayerAction::Next},          {"MIRandom", "Случайный выбор", PlayerAction::Random},
    {"", "", PlayerAction::Previous},
    {"MIOpenDir", "Открыть директорию", PlayerAction::OpenDir},
    {"MIAddDir", "Добавить директорию", PlayerAction::AddDir},
    {"MIOpenList", "Открыть список", PlayerAction::OpenList},
    {"MIAddList", "Добавить список", PlayerAction::AddList}};

// The items whose keys the game takes over in the minimal view.
const char* const kFunctionKeyItems[] = {"MINewGame", "MINewGamePro", "MIStop", "MIScores", "MIShowList"};

// A template because both QMenuBar and QMenu serve as the parent. The object name set here is what
// BuildWellMenu searches for, so renaming a submenu means changing that list too.
template <typename Parent>
QMenu* SubMenu(Parent* parent, const char* name, const char* caption) {
  QMenu* menu = parent->addMenu(S(caption));
  menu->setObjectName(S(name));
  return menu;
}

}  // namespace

TGameMenus::TGameMenus(QMainWindow& form, Game& game) : QObject(&form), form_(form), game_(game) {
  QMenuBar* bar = form.menuBar();
  BuildGameMenu(bar);
  BuildParameterMenu(bar);
  BuildHelpMenu(bar);
  BuildWellMenu();
  BuildPreviewMenu();
  // Runs after the builders because the shortcuts are read back from the finished items. Each
  // listed name must have an item by now, since the result of Item() is dereferenced.
  for (const char* name : kFunctionKeyItems) functionKeys_.emplace_back(Item(S(name)), Item(S(name))->shortcut());
}

QAction* TGameMenus::Item(const QString& name) const {
  const auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

// The name must be a registered one: unlike Item(), this and Check() have no answer for an unknown
// name.
bool TGameMenus::Checked(const QString& name) const { return Item(name)->isChecked(); }

// Sets the mark without raising triggered, so a row's clicked handler does not run. What listens
// to toggled, such as a sound item, still reacts if the mark really changes.
void TGameMenus::Check(const QString& name, bool on) { Item(name)->setChecked(on); }

void TGameMenus::SetFunctionKeysActive(bool active) {
  // An empty key sequence removes the shortcut while the item stays usable. MINewGame, for
  // example, loses F1 when inactive and gets it back from the saved pair.
  for (const auto& [item, keys] : functionKeys_) item->setShortcut(active ? keys : QKeySequence());
}

// The tag travels as the item's data, so one handler can serve many rows and read its number from
// the item it is given.
QAction* TGameMenus::AddRow(QMenu* menu, const Row& row) {
  QAction* item = AddNamedItem(menu, row.name, row.caption);
  item->setData(row.tag);
  item->setCheckable(row.checkable);
  if (!row.shortcut.isEmpty()) item->setShortcut(row.shortcut);
  // The handler is copied into the connection because the row belongs to a temporary table that is
  // gone by the time of a click. Qt flips a checkable item before it emits triggered, so
  // isChecked() in a handler gives the new state.
  if (row.clicked) connect(item, &QAction::triggered, this, [item, clicked = row.clicked] { clicked(item); });
  items_[item->objectName()] = item;
  return item;
}

void TGameMenus::AddRows(QMenu* menu, std::initializer_list<Row> rows, QActionGroup* group) {
  for (const Row& row : rows) {
    // A row written as {} keeps the default empty name and so becomes a separator.
    if (!*row.name) {
      menu->addSeparator();
      continue;
    }
    QAction* item = AddRow(menu, row);
    if (group && row.checkable) group->addAction(item);
  }
}

// A QActionGroup is exclusive by default: checking one member unchecks the previous one. This
// object is the parent and deletes the group with itself.
QActionGroup* TGameMenus::NewGroup() { return new QActionGroup(this); }

void TGameMenus::BuildGameMenu(QMenuBar* bar) {
  const QKeySequence altF4(Qt::ALT | Qt::Key_F4);
  AddRows(SubMenu(bar, "MIGame", "Игра"),
          {{"MINewGame", "Новая игра", 0, false, Qt::Key_F1, [this](QAction*) { game_.NewGame(); }},
           {"MINewGamePro", "Новая игра (профи)", 0, false, Qt::Key_F6, [this](QAction*) { game_.NewGamePro(); }},
           {"MIStop", "Остановить", 0, false, Qt::Key_F2, [this](QAction*) { game_.PauseCommand(); }},
           {"MIScores", "Рекорды", 0, false, Qt::Key_F3, [this](QAction*) { emit highScoresWanted(); }},
           {},
           {"MIClose", "Закрыть", 0, false, altF4, [this](QAction*) { form_.close(); }}});
}

void TGameMenus::BuildParameterMenu(QMenuBar* bar) {
  QMenu* params = SubMenu(bar, "MIParams", "Параметры");
  // The signal carries the item itself, so one signal serves four options and the receiver tells
  // them apart by object name.
  const auto option = [this](QAction* item) { emit optionChosen(item); };
  AddRows(params, {{"MIDifficultly", "Усложнение", 0, true, {}, option},
                   {"MIShowBomb", "Бомбы", 0, true, {}, option},
                   {"MIShowNext", "Следующая фигура", 0, true, {}, option},
                   {"MIAddFigures", "Дополнительные фигуры (7+18)", 0, true, {}, option}});
  // The level comes from the row's tag: a click on MILevel10 reads 10 and calls SetLevel(10). The
  // rows are not checkable, so the menu shows no current level.
  const auto level = [this](QAction* item) { game_.SetLevel(item->data().toInt()); };
  AddRows(SubMenu(params, "MILevel", "Уровень"),
          {{"MILevel1", "1", 1, false, {}, level},   {"MILevel2", "2", 2, false, {}, level},
           {"MILevel3", "3", 3, false, {}, level},   {"MILevel4", "4", 4, false, {}, level},
           {"MILevel5", "5", 5, false, {}, level},   {"MILevel6", "6", 6, false, {}, level},
           {"MILevel7", "7", 7, false, {}, level},   {"MILevel8", "8", 8, false, {}, level},
           {"MILevel9", "9", 9, false, {}, level},   {"MILevel10", "10", 10, false, {}, level},
           {"MILevel11", "11", 11, false, {}, level}, {"MILevel12", "12", 12, false, {}, level},
           {"MILevelPro", "Профи", ProLevel, false, {}, level}});
  // These calls stand in the order in which the submenus appear; moving one moves its submenu.
  BuildViewMenu(params);
  BuildFieldAndSoundMenus(params);
  BuildMusicAndStartMenus(params);
  const auto onTop = [this](QAction* item) { emit stayOnTopChosen(item->isChecked()); };
  const auto toTray = [this](QAction* item) { emit minimizeToTrayChosen(item); };
  const auto notHide = [](QAction* item) { NotHideToggled(item->isChecked()); };
  AddRows(params, {{},
                   {"MIStayOnTop", "Поверх всех окон", 0, true, {}, onTop},
                   {"MIMinimizeToTray", "Минимизировать в трей", 0, true, {}, toTray},
                   {"MINotHide", "Не скрывать окна при минимизации", 0, true, {}, notHide},
                   {},
                   {"MIDefault", "Все по умолчанию", 0, false, {}, [this](QAction*) { emit defaultsWanted(); }}});
}

void TGameMenus::BuildViewMenu(QMenu* params) {
  QMenu* view = SubMenu(params, "MIView", "Вид");
  // The signal carries no state; the new one can be read with Checked("MIGrid"), as the mark has
  // already flipped.
  AddRows(view, {{"MIGrid", "Сетка", 0, true, {}, [this](QAction*) { emit gridToggled(); }}});
  const auto mode = [this](QAction* item) { emit backgroundModeChosen(item); };
  AddRows(SubMenu(view, "MIFon", "Фон"),
          {{"MINoPicture", "Нет рисунка", 0, true, {}, mode},
           {"MISelectedPicture", "Выбранный рисунок", 0, true, {}, mode},
           {"MIAccidentalPicture", "Случайный рисунок", 0, true, {}, mode}},
          NewGroup());
  const auto scheme = [this](QAction* item) { emit colourSchemeChosen(item->data().toInt()); };
  AddRows(SubMenu(view, "MIColorScheme", "Цветовая схема"),
          {{"MIColorScheme1", "По умолчанию", 1, true, {}, scheme}, {"MIColorScheme2", "Темная", 2, true, {}, scheme}},
          NewGroup());
  // The tags are the view numbers sent out: 1 for MIViewNorm and 2 for MIViewMin. The well menu's
  // twins trigger these same items, so their clicks leave through this handler too.
  const auto chosenView = [this](QAction* item) { emit viewChosen(item->data().toInt()); };
  AddRows(view,
          {{}, {"MIViewNorm", "Обычный", 1, true, {}, chosenView}, {"MIViewMin", "Минимальный", 2, true, {}, chosenView}},
          NewGroup());
  // No group: a scale the menu does not list leaves every item unchecked.
  const auto scale = [this](QAction* item) { emit scaleChosen(item->data().toInt()); };
  AddRows(SubMenu(view, "MIScale", "Масштаб"), {{"MIScale100", "100%", 100, true, {}, scale},
                                                {"MIScale150", "150%", 150, true, {}, scale},
                                                {"MIScale200", "200%", 200, true, {}, scale}});
}

void TGameMenus::BuildFieldAndSoundMenus(QMenu* params) {
  QMenu* field = SubMenu(params, "MIField", "Поле игры");
  // A submenu does not pass through AddRow, so its menu action is entered by hand to make the
  // whole submenu reachable through Item("MIField").
  items_[S("MIField")] = field->menuAction();
  int tag = 1;
  // The preset is captured by value and supplies the size itself; the tag plays no part in
  // choosing it.
  for (const FieldPreset& preset : kFieldPresets)
    AddRow(field, {preset.name, preset.caption, tag++, false, {},
                   [this, preset](QAction*) { emit fieldSizeChosen(preset.width, preset.height); }});
  AddRow(field, {"MIFileldSpecial", "Особое", 0, false, {}, [this](QAction*) { emit specialSizeWanted(); }});

  QMenu* sounds = SubMenu(params, "MISounds", "Звуки");
  // Every change of a mark reaches the game, also one made by the settings or by the two
  // items below.
  for (const SoundItem& sound : kSoundItems)
    connect(AddRow(sounds, {sound.name, sound.caption, 0, true}), &QAction::toggled, this,
            [this, flag = sound.flag](bool on) { game_.Sounds().*flag = on; });
  // Works through the check marks, not the game's flags: each mark that changes raises toggled,
  // and the connection above stores it. The handlers below copy this lambda because it is local to
  // the builder.
  const auto all = [this](bool on) {
    for (const SoundItem& sound : kSoundItems) Check(S(sound.name), on);
  };
  AddRows(sounds, {{},
                   {"MIOnAll", "Включить все", 0, false, {}, [all](QAction*) { all(true); }},
                   {"MIOffAll", "Отключить все", 0, false, {}, [all](QAction*) { all(false); }}});
}

void TGameMenus::BuildMusicAndStartMenus(QMenu* params) {
  // The player's commands keep their check marks in step with the player themselves.
  QMenu* music = SubMenu(params, "MIMusic", "Музыка");
  // These rows have no clicked handler; the finished item is handed to BindPlayerAction together
  // with its command.
  for (const PlayerItem& item : kPlayerItems) {
    if (*item.name) BindPlayerAction(AddRow(music, {item.name, item.caption}), item.command, &form_);
    else music->addSeparator();
  }
  AddRows(music, {{}, {"MIShowList", "Список", 0, false, Qt::Key_F5, [](QAction*) { ShowList(); }}});

  // Makes one handler per place. The inner lambda copies place, since the parameter is gone once
  // the outer one returns.
  const auto link = [](ShortcutPlace place) { return [place](QAction*) { ToggleShortcut(place); }; };
  QMenu* start = SubMenu(params, "MIStart", "Запуск");
  AddRows(start,
          {{"MILinkD", "Создать/удалить ярлык на рабочем столе", 0, false, {}, link(ShortcutPlace::Desktop)},
           {"MILinkMM", "Создать/удалить ярлык в главном меню", 0, false, {}, link(ShortcutPlace::StartMenu)},
           {"MILinkGame", "Создать/удалить ярлык в группе «Игры»", 0, false, {}, link(ShortcutPlace::Games)},
           {"MILinkQR", "Создать/удалить ярлык в панели «Быстрый запуск»", 0, false, {},
            link(ShortcutPlace::QuickLaunch)},
           {"MILinkA", "Создать/удалить ярлык в группе «Автозагрузка»", 0, false, {}, link(ShortcutPlace::Startup)},
           {},
           {"MIShell", "Интеграция в оболочку", 0, false, {}, [](QAction*) { ShowFileTypeDialog(); }}});
  Item(S("MILinkQR"))->setVisible(false);  // no quick-launch bar on these desktops
}

void TGameMenus::BuildHelpMenu(QMenuBar* bar) {
  // A link opens the address in its hint, or its caption when the hint is empty.
  const auto link = [](QAction* item) { OpenMenuLink(item); };
  QMenu* help = SubMenu(bar, "MIHelp", "Справка");
  AddRows(help, {{"MIHelpPage", "Справка", 0, false, {}, [](QAction*) { OpenHelpPage(); }},
                 {},
                 {"MIResponses", "Отзывы и предложения", 0, false, {}, [](QAction*) { SendMail(); }},
                 {"MISite", "Сайт Plitkon", 0, false, {}, link},
                 {"Internet0", "Поддержать проект", 0, false, {}, link}});
  QMenu* internet = SubMenu(help, "Internet", "Internet");
  AddRows(internet, {{"InternetVT", "VirusTotal", 0, false, {}, link},
                     {"Internet1", "Sysinternals", 0, false, {}, link},
                     {"Internet2", "Microsoft", 0, false, {}, link}});
  AddRows(SubMenu(internet, "MISoft", "Программы"), {{"Internet3", "Softportal", 0, false, {}, link},
                                                     {"Internet4", "Softodrom", 0, false, {}, link},
                                                     {"Internet5", "OSzone", 0, false, {}, link}});
  AddRows(help, {{}, {"MIAbout", "О программе", 0, false, {}, [](QAction*) { ShowAboutBox(); }}});

  const QString site = WebSiteAddresses().value(1);
  // The addresses are set after the rows because Item() must already find them. That is early
  // enough, as OpenMenuLink is called with the item at the click.
  const std::pair<const char*, QString> addresses[] = {
      {"MISite", site},
      {"Internet0", site + S("/index/contribute/0-15")},
      {"InternetVT", S("https://www.virustotal.com")},
      {"Internet1", S("https://learn.microsoft.com/sysinternals")},
      {"Internet2", S("https://www.microsoft.com")},
      {"Internet3", S("https://www.softportal.com")},
      {"Internet4", S("https://softodrom.ru")},
      {"Internet5", S("https://www.oszone.net")}};
  for (const auto& [name, address] : addresses) Item(S(name))->setStatusTip(address);
}

// The well's context menu offers the main menu's own items, so that both stay in step.
void TGameMenus::BuildWellMenu() {
  wellMenu_ = new QMenu(&form_);
  wellMenu_->setObjectName(S("PopupMenu1"));
  // Puts existing actions into the well menu. A QMenu does not take ownership of an action added
  // this way, so the item, its mark and its shortcut remain the main menu's. An empty name adds a
  // separator.
  const auto share = [this](std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (*name) wellMenu_->addAction(Item(S(name)));
      else wellMenu_->addSeparator();
    }
  };
  share({"MINewGame", "MINewGamePro", "", "MIGrid"});
  // The views read "Обычный вид" and "Минимальный вид" here; they share the main items' state.
  for (auto [name, caption] : {std::pair{"MIViewNorm", "Обычный вид"}, {"MIViewMin", "Минимальный вид"}}) {
    // A switch to the minimal view from here runs as follows: MIViewMin1 triggers MIViewMin, the
    // group unchecks MIViewNorm, and that item's toggled signal clears MIViewNorm1. The row
    // handler of MIViewMin then emits viewChosen(2).
    QAction* main = Item(S(name));
    auto* twin = new QAction(S(caption), this);
    twin->setObjectName(S(name) + QLatin1Char('1'));
    twin->setCheckable(true);
    connect(main, &QAction::toggled, twin, &QAction::setChecked);
    connect(twin, &QAction::triggered, main, [main] { main->trigger(); });
    wellMenu_->addAction(twin);
    items_[twin->objectName()] = twin;
  }
  // Finds the submenus by object name at any depth below the menu bar and shows the same QMenu
  // objects here, so BuildParameterMenu must have run first.
  for (const char* name : {"MIFon", "MIField", "MIScale", "MIColorScheme"})
    wellMenu_->addMenu(form_.menuBar()->findChild<QMenu*>(S(name)));
  share({"", "MIShowList", "MIStayOnTop", "MIDefault", "", "MIClose"});
}

void TGameMenus::BuildPreviewMenu() {
  previewMenu_ = new QMenu(&form_);
  previewMenu_->setObjectName(S("PopupMenu2"));
  // Both rows emit the same signal without an argument; which one is chosen shows in the marks,
  // for instance Checked("MICopyPicture").
  const auto chosen = [this](QAction*) { emit previewPictureChosen(); };
  AddRows(previewMenu_, {{"MINoPicture2", "Нет рисунка", 0, true, {}, chosen},
                         {"MICopyPicture", "Копировать рисунок", 0, true, {}, chosen}},
          NewGroup());
}

}  // namespace plitkon
