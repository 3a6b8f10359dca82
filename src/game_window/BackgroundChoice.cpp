/*
 * Picks the picture behind the well, from the settings at start and from menu clicks and dialogs
 * later. SetMode marks the menu item and remembers it in mode_; Load and PickRandom then fetch the
 * picture and switch the mode to none if they fail. RestoreAtStart has to run before ChooseMode,
 * because a cancelled dialog uses mode_, which is null until the first SetMode.
 */
#include "game_window/BackgroundChoice.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "game/Game.h"
#include "game_window/GameMenus.h"
#include "game_window/WellRenderer.h"
#include "shell/ModalBracket.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"

namespace plitkon {

namespace {

QString ProgramFolderEntry(const QString& name) {
  return QDir(SystemInfo().ProgramDataDir).filePath(name);
}

}  // namespace

// The form becomes the Qt parent and deletes this object with itself. The game, the random source
// and the menus are held by reference and must outlive it.
TBackgroundChoice::TBackgroundChoice(QWidget& form, const Game& game, RandomSource& random, TGameMenus& menus)
    : QObject(&form), form_(form), game_(game), random_(random), menus_(menus) {}

// A stored folder that no longer exists gives way to the Picture folder of the program data, and
// if that is missing too, to an empty name.
void TBackgroundChoice::RestoreAtStart() {
  QString folder = ReadString(QStringLiteral("DirOfPicture"), ProgramFolderEntry(QStringLiteral("Picture")));
  if (!QFileInfo(folder).isDir()) folder = ProgramFolderEntry(QStringLiteral("Picture"));
  if (!QFileInfo(folder).isDir()) folder.clear();
  pictures_.SetFolder(folder);

  const bool selected = ReadBool(QStringLiteral("SelectedPicture"), false);
  const bool random = ReadBool(QStringLiteral("AccidentalPicture"), true);
  // Random wins if both flags are stored as true, and the defaults make it the mode when neither
  // is stored.
  if (random) {
    // The mode is set before the picture is fetched; the other way round, it would overwrite the
    // fallback to none.
    SetMode(QStringLiteral("MIAccidentalPicture"));
    PickRandom();
  } else if (selected) {
    SetMode(QStringLiteral("MISelectedPicture"));
    Load(ReadString(QStringLiteral("Background"), QDir(folder).filePath(QStringLiteral("001.jpg"))));
  } else {
    SetMode(QStringLiteral("MINoPicture"));
  }
}

bool TBackgroundChoice::Load(const QString& file) {
  if (pictures_.Load(file, WellPictureSize(game_.State().well))) return true;
  SetMode(QStringLiteral("MINoPicture"));
  return false;
}

void TBackgroundChoice::PickRandom() {
  const QString file = pictures_.PickRandom(random_);
  if (file.isEmpty()) {
    SetMode(QStringLiteral("MINoPicture"));
    return;
  }
  Load(file);
}

void TBackgroundChoice::ChooseMode(QAction* item) {
  const QString name = item->objectName();
  if (name == QLatin1String("MISelectedPicture")) {
    ChooseFile();
  } else if (name == QLatin1String("MIAccidentalPicture")) {
    // A click on the random item asks for the folder each time, even if that mode is already in
    // effect.
    ChooseFolder();
  } else {
    SetMode(name);
    if (SettingsWritable()) {
      WriteBool(QStringLiteral("SelectedPicture"), false);
      WriteBool(QStringLiteral("AccidentalPicture"), false);
    }
  }
}

void TBackgroundChoice::SetMode(const QString& item) {
  mode_ = menus_.Item(item);
  mode_->setChecked(true);
}

void TBackgroundChoice::StoreMode() {
  // Without writable settings the choice still holds for this run. The flags are read from the
  // menu marks, so a fallback to none is stored as none.
  if (!SettingsWritable()) return;
  WriteBool(QStringLiteral("SelectedPicture"), menus_.Checked(QStringLiteral("MISelectedPicture")));
  WriteBool(QStringLiteral("AccidentalPicture"), menus_.Checked(QStringLiteral("MIAccidentalPicture")));
}

void TBackgroundChoice::ChooseFile() {
  BeginModalDialog();
  const QString filter = QStringLiteral("Рисунки (%1)").arg(PictureNameFilters().join(QLatin1Char(' ')));
  const QString file =
      QFileDialog::getOpenFileName(&form_, QStringLiteral("Выбор рисунка"), pictures_.Folder(), filter);
  EndModalDialog();
  if (file.isEmpty()) {
    mode_->setChecked(true);  // nothing chosen: the mode in use stays
    return;
  }
  SetMode(QStringLiteral("MISelectedPicture"));
  Load(file);
  // The next file dialog opens in this folder.
  pictures_.SetFolder(QFileInfo(file).absolutePath());
  if (SettingsWritable()) {
    WriteString(QStringLiteral("Background"), file);
    WriteString(QStringLiteral("DirOfPicture"), pictures_.Folder());
  }
  // Comes after Load, so that the mode stored is the one that really took effect.
  StoreMode();
}

void TBackgroundChoice::ChooseFolder() {
  BeginModalDialog();
  const QString folder = QFileDialog::getExistingDirectory(
      &form_, QStringLiteral("Выбор директории содержащей графические файлы"), pictures_.Folder());
  EndModalDialog();
  if (folder.isEmpty()) {
    // The click may have moved the mark already, so it is put back on the mode in use.
    mode_->setChecked(true);
    return;
  }
  // The new folder must be set before PickRandom, which draws from it.
  pictures_.SetFolder(folder);
  if (SettingsWritable()) WriteString(QStringLiteral("DirOfPicture"), folder);
  SetMode(QStringLiteral("MIAccidentalPicture"));
  PickRandom();
  StoreMode();
}

}  // namespace plitkon
