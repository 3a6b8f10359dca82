#pragma once
// The game window's menus: the main menu and the well's and the preview's context menus, each
// made from a table of its items. An option shown in two menus is one item in both, so the
// two can never disagree. The items keep the check marks; what acts on the game, the player or
// the shell is done here, and the window's own choices go out as the signals below.
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace plitkon {

class Game;

class TGameMenus : public QObject {
  Q_OBJECT
 public:
  // Fills the form's menu bar and makes the two context menus.
  TGameMenus(QMainWindow& form, Game& game);

  // An item by its object name ("MIGrid", "MILevelPro", ...); null when there is none.
  QAction* Item(const QString& name) const;
  bool Checked(const QString& name) const;
  void Check(const QString& name, bool on = true);
  QMenu* WellMenu() const { return wellMenu_; }
  QMenu* PreviewMenu() const { return previewMenu_; }
  // The function keys of the menu; without the menu bar the game's key handler has them.
  void SetFunctionKeysActive(bool active);

 signals:
  void highScoresWanted();
  // "Усложнение", "Бомбы", "Следующая фигура" or "Дополнительные фигуры (7+18)" was clicked.
  void optionChosen(QAction* item);
  void gridToggled();
  void previewPictureChosen();
  void backgroundModeChosen(QAction* item);
  void colourSchemeChosen(int scheme);
  void viewChosen(int view);
  void scaleChosen(int percent);
  void fieldSizeChosen(int width, int height);
  void specialSizeWanted();
  void stayOnTopChosen(bool on);
  void minimizeToTrayChosen(QAction* item);
  void defaultsWanted();

 private:
  // One line of a menu's table; a row without a name is a separator.
  struct Row {
    const char* name = "";
    const char* caption = "";
    int tag = 0;
    bool checkable = false;
    QKeySequence shortcut = {};
    std::function<void(QAction* item)> clicked = {};
  };
  QAction* AddRow(QMenu* menu, const Row& row);
  // With a group, the checkable rows are one choice.
  void AddRows(QMenu* menu, std::initializer_list<Row> rows, QActionGroup* group = nullptr);
  QActionGroup* NewGroup();

  void BuildGameMenu(QMenuBar* bar);
  void BuildParameterMenu(QMenuBar* bar);
  void BuildViewMenu(QMenu* params);
  void BuildFieldAndSoundMenus(QMenu* params);
  void BuildMusicAndStartMenus(QMenu* params);
  void BuildHelpMenu(QMenuBar* bar);
  void BuildWellMenu();
  void BuildPreviewMenu();

  QMainWindow& form_;
  Game& game_;
  std::map<QString, QAction*> items_;
  QMenu* wellMenu_ = nullptr;
  QMenu* previewMenu_ = nullptr;
  std::vector<std::pair<QAction*, QKeySequence>> functionKeys_;
};

}  // namespace plitkon
