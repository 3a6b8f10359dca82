#pragma once
// The picture behind the well as the menu "Фон" chooses it: none, a chosen file, or a random
// one from a chosen folder, changed at every new level. The folder, the file and the mode are
// kept in the settings; a picture that cannot be loaded falls back to none.
#include <QObject>

#include "game_window/BackgroundPictures.h"

class QAction;
class QImage;
class QWidget;

namespace plitkon {

class Game;
class TGameMenus;

class TBackgroundChoice : public QObject {
  Q_OBJECT
 public:
  // form: the owner of the choosing dialogs; random: the source of the random pictures. The
  // mode's marks are the three items of "Фон".
  TBackgroundChoice(QWidget& form, const Game& game, RandomSource& random, TGameMenus& menus);

  const QImage& Picture() const { return pictures_.Picture(); }
  // The stored folder, mode and picture.
  void RestoreAtStart();
  // An item of "Фон" was clicked: a file or a folder is asked for, or the picture goes. A
  // dialog left without a choice keeps the mode in use. The caller draws the well anew.
  void ChooseMode(QAction* item);
  // Another random picture, or none when the folder has none.
  void PickRandom();

 private:
  bool Load(const QString& file);
  void SetMode(const QString& item);
  void StoreMode();
  void ChooseFile();
  void ChooseFolder();

  QWidget& form_;
  const Game& game_;
  RandomSource& random_;
  TGameMenus& menus_;
  BackgroundPictures pictures_;
  QAction* mode_ = nullptr;  // the item in effect
};

}  // namespace plitkon
