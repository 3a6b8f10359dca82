#pragma once
// The game window's settings and the menu's check marks: the marks read from the store at
// start and written back at the end, the options and sounds they stand for handed to the
// game, and the commands that change what is stored beyond a mark: the well's size (which
// takes a restart) and the reset to defaults.
#include <QObject>

class QWidget;

namespace plitkon {

class Game;
class TGameMenus;

class TSettingsBinder : public QObject {
  Q_OBJECT
 public:
  // form: the owner of the dialogs, closed for a restart.
  TSettingsBinder(QWidget& form, Game& game, TGameMenus& menus);

  // Every stored mark, and what they stand for in the game. The items that change the store
  // are offered only when it may be written.
  void Load();
  // The marks, and the well's size unless a new one waits for the restart.
  void Save() const;
  // The game's options and sounds as their items show them.
  void OptionsToGame();
  // The preview menu's choice of copying the picture behind the well.
  void StorePreviewChoice();
  // A size other than the well's is stored and the program starts anew with it.
  void ChooseFieldSize(int width, int height);
  void ChooseSpecialSize();
  // Asks, then erases the settings and starts the program anew.
  void ResetToDefaults();

 private:
  QWidget& form_;
  Game& game_;
  TGameMenus& menus_;
  bool sizeUnchanged_ = true;
};

}  // namespace plitkon
