// The game window's settings: read at creation, written at destruction, and the commands
// that change what is stored: background pictures, the well's size, the reset to defaults.

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "game_window/MainUnit.h"
#include "game_window/MusicHosting.h"
#include "game_window/SpecialUnit.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "shell/AllMsgUnit.h"
#include "shell/ModalBracket.h"
#include "shell/ProgramRestart.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/WindowPlacement.h"

namespace plitkon {

namespace {

// One row ties a key in the settings store to the object name of a menu item. LoadSettings and
// SaveSettings walk the same table, so a new row is both read and written without further code.
struct BoolSetting {
  const char* key;
  const char* item;
  // The check state used when the store has no value, as on a first start.
  bool fallback;
};
// Check items stored under their own keys. "SoundAlarm" is written as "SoundALarm", as it
// always was; keys are compared without regard to case when read.
constexpr BoolSetting kItemSettings[] = {
    {"Grid", "MIGrid", true},
    {"Difficultly", "MIDifficultly", true},
    {"ShowBomb", "MIShowBomb", true},
    {"ShowNext", "MIShowNext", true},
    {"AdditionalFigures", "MIAddFigures", true},
    {"SoundBegin", "MISoundBegin", false},
    {"SoundTick", "MISoundTick", true},
    {"SoundFalling", "MISoundFalling", true},
    {"SoundVanish", "MISoundVanish", true},
    {"SoundThunder", "MISoundThunder", true},
    {"SoundALarm", "MISoundAlarm", true},
    {"SoundEnd", "MISoundEnd", false},
    {"SelectionAccidental", "MIRandom", true},
    {"PlayMusic", "MIPlay", true},
};

// Builds a path inside the program's data folder; whether that entry exists is left to the caller
// to test.
QString ProgramFolderEntry(const QString& name) {
  return QDir(SystemInfo().ProgramDataDir).filePath(name);
}

}  // namespace

void TMainForm::LoadSettings() {
  // Both commands work by writing to the store, so they are greyed out when it can't be written.
  const bool writable = SettingsWritable();
  Item(QStringLiteral("MIDefault"))->setEnabled(writable);
  Item(QStringLiteral("MIField"))->setEnabled(writable);

  for (const BoolSetting& s : kItemSettings)
    Item(QString::fromLatin1(s.item))->setChecked(ReadBool(QString::fromLatin1(s.key), s.fallback));
  // Called after the whole table has been applied, so it sees the final checks and not a
  // half-loaded mixture.
  OptionChanged();

  const bool copy = ReadBool(QStringLiteral("CopyBackgroundHelp"), true);
  Item(copy ? QStringLiteral("MICopyPicture") : QStringLiteral("MINoPicture2"))->setChecked(true);

  // "Поверх всех окон" belongs to the standard window mode only.
  QAction* onTop = Item(QStringLiteral("MIStayOnTop"));
  onTop->setEnabled(standardMode_);
  onTop->setChecked(standardMode_ && ReadBool(QStringLiteral("StayOnTop"), false));
  if (standardMode_) OfferStayOnTop(onTop);
  // The stored choice is read just when a desktop shell runs; without one the item stays unchecked
  // whatever the store says.
  Item(QStringLiteral("MIMinimizeToTray"))
      ->setChecked(DesktopShellRuns() && ReadBool(QStringLiteral("MinimizeToTray"), false));
  Item(QStringLiteral("MINotHide"))->setChecked(!standardMode_);

  ReadMusicSettings();
  // Takes the play and random choices from the menu items, so it has to follow the loop that sets
  // their checks.
  player_.RestoreStartState(Item(QStringLiteral("MIPlay"))->isChecked(), Item(QStringLiteral("MIRandom"))->isChecked(),
                           ReadBool(QStringLiteral("ShowListMusic"), false), Startup().RequestedSpeed);

  // Slots count from 0 but the stored keys count from 1: slot 0 is "Name1" and "Score1". A missing
  // entry becomes an empty name with score 0.
  for (int i = 0; i < ScoreTable::Slots; ++i) {
    scores_.names[i] = ReadString(QStringLiteral("Name%1").arg(i + 1), {}).toStdString();
    scores_.scores[i] = ReadInteger(QStringLiteral("Score%1").arg(i + 1), 0);
  }
  lastPlayerName_ = SystemInfo().UserName;

  ApplyPictureStartup();
  ApplyColourScheme(ReadInteger(QStringLiteral("ColorScheme"), 2));

  const int view = ReadIntegerInRange(QStringLiteral("View"), 1, 1, 2);
  Item(QStringLiteral("MIViewNorm"))->setChecked(true);
  // The window starts from view 1, and a stored 2 is then reached through SetView like a change
  // made by the user. Both fields must hold 1 before that call.
  oldView_ = 1;
  view_ = 1;
  if (view == 2) SetView(2);
  ApplyScale(ReadInteger(QStringLiteral("Scale"), 100));
  PlaceAtStartup();
}

void TMainForm::SaveSettings() {
  // ChooseFieldSize clears this flag after storing a new size. The running well still has the old
  // one, and writing it here would undo the choice before the restarted program reads it.
  if (sizeUnchanged_) {
    WriteInteger(QStringLiteral("FieldWidth"), game_->State().well.Width());
    WriteInteger(QStringLiteral("FieldHeight"), game_->State().well.Height());
  }
  WriteBool(QStringLiteral("ShowListMusic"), music_->ListWindowOpen());
  // The corner of the outer frame is stored, title bar included, and not that of the client area.
  WriteWindowPosition(QStringLiteral("Left"), QStringLiteral("Top"), frameGeometry().topLeft());
  for (const BoolSetting& s : kItemSettings)
    WriteBool(QString::fromLatin1(s.key), Item(QString::fromLatin1(s.item))->isChecked());
  WriteBool(QStringLiteral("StayOnTop"), Item(QStringLiteral("MIStayOnTop"))->isChecked());
  for (int i = 0; i < ScoreTable::Slots; ++i) {
    WriteString(QStringLiteral("Name%1").arg(i + 1), QString::fromStdString(scores_.names[i]));
    WriteInteger(QStringLiteral("Score%1").arg(i + 1), scores_.scores[i]);
  }
  WriteInteger(QStringLiteral("ColorScheme"), Item(QStringLiteral("MIColorScheme1"))->isChecked() ? 1 : 2);
  WriteInteger(QStringLiteral("View"), view_);
  WriteMusicSettings();
  WriteBool(QStringLiteral("MinimizeToTray"), Item(QStringLiteral("MIMinimizeToTray"))->isChecked());
  // Comes after the last write so that the whole set is covered.
  SyncSettingsStore();
}

// --- Background pictures.

void TMainForm::ApplyPictureStartup() {
  // The folder is settled in three steps: the stored one, the program's own "Picture" if that one
  // is gone, and an empty name if neither is a directory.
  QString folder = ReadString(QStringLiteral("DirOfPicture"), ProgramFolderEntry(QStringLiteral("Picture")));
  if (!QFileInfo(folder).isDir()) folder = ProgramFolderEntry(QStringLiteral("Picture"));
  if (!QFileInfo(folder).isDir()) folder.clear();
  backgrounds_.SetFolder(folder);

  const bool selected = ReadBool(QStringLiteral("SelectedPicture"), false);
  const bool random = ReadBool(QStringLiteral("AccidentalPicture"), true);
  QString mode = QStringLiteral("MINoPicture");
  // Random wins when both flags are set. With nothing stored the flags read false and true, so a
  // first start also picks a random picture.
  if (random) mode = QStringLiteral("MIAccidentalPicture");
  else if (selected) mode = QStringLiteral("MISelectedPicture");
  // Set before loading, because a failed load switches the mode to "MINoPicture" and that has to
  // be the last word.
  SetPictureMode(Item(mode));
  if (random) {
    PickRandomBackground();
  } else if (selected) {
    LoadBackground(ReadString(QStringLiteral("Background"), QDir(folder).filePath(QStringLiteral("001.jpg"))));
  }
}

// Loads the file for the picture size of the present well, so the game must already exist. On
// failure the mode drops to no picture and false is returned; the store isn't touched here.
bool TMainForm::LoadBackground(const QString& file) {
  if (backgrounds_.Load(file, WellPictureSize(game_->State().well))) return true;
  SetPictureMode(Item(QStringLiteral("MINoPicture")));
  return false;
}

void TMainForm::PickRandomBackground() {
  const QString file = backgrounds_.PickRandom(random_);
  // An empty name means the folder offered nothing to show, and the mode falls back just as after
  // a failed load.
  if (file.isEmpty()) {
    SetPictureMode(Item(QStringLiteral("MINoPicture")));
    return;
  }
  LoadBackground(file);
}

// The two modes that need a file or folder ask for it and store the result themselves; the
// remaining mode clears both stored flags here. The well and the preview are redrawn afterwards in
// either case, even if the dialog was cancelled.
void TMainForm::SetBackgroundMode(QAction* item) {
  const QString name = item->objectName();
  if (name == QLatin1String("MISelectedPicture")) {
    ChooseSelectedPicture();
  } else if (name == QLatin1String("MIAccidentalPicture")) {
    ChooseRandomPictureFolder();
  } else {
    SetPictureMode(item);
    if (SettingsWritable()) {
      WriteBool(QStringLiteral("SelectedPicture"), false);
      WriteBool(QStringLiteral("AccidentalPicture"), false);
    }
  }
  DrawWell();
  DrawNext();
}

// Besides checking the item, remembers it as the mode in use. The choosers go back to this
// remembered item when their dialog is cancelled.
void TMainForm::SetPictureMode(QAction* item) {
  item->setChecked(true);
  pictureMode_ = item;
}

// Stores the modes from the checks as they stand, so it is called after loading: a picture that
// failed to load has by then moved the mode to "MINoPicture".
void TMainForm::StorePictureMode() {
  if (!SettingsWritable()) return;
  WriteBool(QStringLiteral("SelectedPicture"), Item(QStringLiteral("MISelectedPicture"))->isChecked());
  WriteBool(QStringLiteral("AccidentalPicture"), Item(QStringLiteral("MIAccidentalPicture"))->isChecked());
}

void TMainForm::ChooseSelectedPicture() {
  BeginModalDialog();
  const QString filter = QStringLiteral("Рисунки (%1)").arg(PictureNameFilters().join(QLatin1Char(' ')));
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Выбор рисунка"),
                                                    backgrounds_.Folder(), filter);
  // Closes the bracket before the result is examined, so the early return below can't leave it
  // open.
  EndModalDialog();
  if (file.isEmpty()) {
    SetPictureMode(pictureMode_);  // nothing chosen: the mode in use stays
    return;
  }
  SetPictureMode(Item(QStringLiteral("MISelectedPicture")));
  LoadBackground(file);
  // The picture's folder becomes the current one, so the next dialog opens there and a later
  // random pick draws from it.
  backgrounds_.SetFolder(QFileInfo(file).absolutePath());
  if (SettingsWritable()) {
    WriteString(QStringLiteral("Background"), file);
    WriteString(QStringLiteral("DirOfPicture"), backgrounds_.Folder());
  }
  StorePictureMode();
}

void TMainForm::ChooseRandomPictureFolder() {
  BeginModalDialog();
  const QString folder = QFileDialog::getExistingDirectory(
      this, QStringLiteral("Выбор директории содержащей графические файлы"), backgrounds_.Folder());
  EndModalDialog();
  if (folder.isEmpty()) {
    SetPictureMode(pictureMode_);
    return;
  }
  // The folder must be set before the pick below, which takes its file from it.
  backgrounds_.SetFolder(folder);
  if (SettingsWritable()) WriteString(QStringLiteral("DirOfPicture"), folder);
  SetPictureMode(Item(QStringLiteral("MIAccidentalPicture")));
  PickRandomBackground();
  StorePictureMode();
}

// --- The well's size and the reset.

void TMainForm::ChooseFieldSize(int width, int height) {
  const Well& well = game_->State().well;
  if (width == well.Width() && height == well.Height()) return;
  if (!SettingsWritable()) return;
  WriteInteger(QStringLiteral("FieldWidth"), width);
  WriteInteger(QStringLiteral("FieldHeight"), height);
  // Going from width 10 to 12, the store now holds 12; this keeps SaveSettings from putting 10
  // back as the window closes.
  sizeUnchanged_ = false;
  RestartProgram();
  close();
}

void TMainForm::ChooseSpecialSize() {
  const Well& well = game_->State().well;
  BeginModalDialog();
  TSpecialDlg dialog(well.Width(), well.Height(), this);
  const bool apply = dialog.exec() == QDialog::Accepted;
  EndModalDialog();
  // The dialog is closed but still alive here, so its fields can be read. Storing and restarting
  // are left to ChooseFieldSize.
  if (apply) ChooseFieldSize(dialog.FieldWidth(), dialog.FieldHeight());
}

void TMainForm::ResetToDefaults() {
  QMessageBox box(QMessageBox::Question, kProgramName,
                  QStringLiteral("Текущие настройки будут потеряны, Вы уверены?"),
                  QMessageBox::Yes | QMessageBox::No, this);
  // Pressing Enter without reading must not erase the settings.
  box.setDefaultButton(QMessageBox::No);
  // The buttons read as on a Russian desktop whatever Qt translation is loaded.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  BeginModalDialog();
  const int answer = box.exec();
  EndModalDialog();
  if (answer != QMessageBox::Yes) return;
  // These two values are to outlive the reset, so they are read before the section is erased and
  // written back afterwards if not empty.
  const QString unnamed = ReadString(kUnnamedValueKey, {});
  const QString startMenu = ReadString(kStartMenuFolderKey, {});
  EraseSettingsSection();
  // Keeps the destructor from calling SaveSettings, which would fill the erased section again with
  // the settings just given up.
  SetSettingsWritable(false);
  if (!unnamed.isEmpty()) WriteString(kUnnamedValueKey, unnamed);
  if (!startMenu.isEmpty()) WriteString(kStartMenuFolderKey, startMenu);
  SyncSettingsStore();
  RestartProgram();
  close();
}

void TMainForm::SetStayOnTop(bool on) {
  // Where the hint does nothing the stored choice is kept for the sessions that have it.
  if (!StayOnTopAvailable()) return;
  // Changing a window flag makes Qt hide the window. It is shown again if it was visible before,
  // and a hidden window stays hidden.
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) show();
}

}  // namespace plitkon
