/*
 * Moves check marks between the settings store, the menu and the game, with the menu items holding
 * the current state between Load and Save. Load fills the items from the store and then passes
 * them to the game through OptionsToGame; Save reads the items back, so it depends on Load having
 * run first. Changing the well's size or resetting the settings goes another way: the store is
 * changed at once, then the program is restarted and the window closed. A flag keeps Save from
 * putting the old size over a newly chosen one.
 */
#include "game_window/SettingsBinder.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

#include "game/Game.h"
#include "game_window/GameMenus.h"
#include "game_window/SpecialUnit.h"
#include "shell/AllMsgUnit.h"
#include "shell/ModalBracket.h"
#include "shell/ProgramRestart.h"
#include "shell/Settings.h"
#include "shell/SystemInfo.h"
#include "shell/WindowPlacement.h"

namespace plitkon {

namespace {

// A check item stored under its own key, and the game's option or sound it stands for, if
// any. "SoundAlarm" is written as "SoundALarm", as it always was; keys are compared without
// regard to case when read.
struct CheckSetting {
  // Rows are filled by position, so a sound needs nullptr in the option's place. A row with
  // neither pointer, such as Grid, is a mark that is stored but not copied to the game by
  // OptionsToGame.
  const char* key;
  const char* item;
  bool fallback;
  bool GameOptions::*option = nullptr;
  bool SoundOptions::*sound = nullptr;
};
constexpr CheckSetting kCheckSettings[] = {
    {"Grid", "MIGrid", true},
    {"Difficultly", "MIDifficultly", true, &GameOptions::difficulty},
    {"ShowBomb", "MIShowBomb", true, &GameOptions::bombs},
    {"ShowNext", "MIShowNext", true, &GameOptions::showNext},
    {"AdditionalFigures", "MIAddFigures", true, &GameOptions::additionalFigures},
    {"SoundBegin", "MISoundBegin", false, nullptr, &SoundOptions::begin},
    {"SoundTick", "MISoundTick", true, nullptr, &SoundOptions::tick},
    {"SoundFalling", "MISoundFalling", true, nullptr, &SoundOptions::falling},
    {"SoundVanish", "MISoundVanish", true, nullptr, &SoundOptions::vanish},
    {"SoundThunder", "MISoundThunder", true, nullptr, &SoundOptions::thunder},
    {"SoundALarm", "MISoundAlarm", true, nullptr, &SoundOptions::alarm},
    {"SoundEnd", "MISoundEnd", false, nullptr, &SoundOptions::end},
    {"SelectionAccidental", "MIRandom", true},
    {"PlayMusic", "MIPlay", true},
};

}  // namespace

TSettingsBinder::TSettingsBinder(QWidget& form, Game& game, TGameMenus& menus)
    : QObject(&form), form_(form), game_(game), menus_(menus) {}

void TSettingsBinder::Load() {
  const bool writable = SettingsWritable();
  menus_.Item(QStringLiteral("MIDefault"))->setEnabled(writable);
  menus_.Item(QStringLiteral("MIField"))->setEnabled(writable);

  for (const CheckSetting& s : kCheckSettings)
    menus_.Check(QString::fromLatin1(s.item), ReadBool(QString::fromLatin1(s.key), s.fallback));
  // Has to follow the loop above, because the game's values are taken from the items and not from
  // the store.
  OptionsToGame();

  // One stored value picks which of two items gets the mark. Save leaves this key alone;
  // StorePreviewChoice writes it.
  const bool copy = ReadBool(QStringLiteral("CopyBackgroundHelp"), true);
  menus_.Check(copy ? QStringLiteral("MICopyPicture") : QStringLiteral("MINoPicture2"));

  // "Поверх всех окон" belongs to the standard window mode only.
  const bool standard = Startup().StartStandard;
  QAction* onTop = menus_.Item(QStringLiteral("MIStayOnTop"));
  onTop->setEnabled(standard);
  // Outside the standard mode the mark is cleared whatever the store holds, since the item is
  // disabled there.
  onTop->setChecked(standard && ReadBool(QStringLiteral("StayOnTop"), false));
  if (standard) OfferStayOnTop(onTop);
  const bool toTray = DesktopShellRuns() && ReadBool(QStringLiteral("MinimizeToTray"), false);
  menus_.Check(QStringLiteral("MIMinimizeToTray"), toTray);
  menus_.Check(QStringLiteral("MINotHide"), !standard);

  // Just 1 selects the light scheme; a missing key or any other number gives the dark one. A
  // stored 5 therefore marks MIColorScheme2, and the next Save writes it back as 2.
  const bool light = ReadInteger(QStringLiteral("ColorScheme"), 2) == 1;
  menus_.Check(light ? QStringLiteral("MIColorScheme1") : QStringLiteral("MIColorScheme2"));
}

void TSettingsBinder::Save() const {
  // Once ChooseFieldSize has stored a new size, the running game still has the old well. Writing
  // that well's size here would undo the choice before the restarted program could read it.
  if (sizeUnchanged_) {
    WriteInteger(QStringLiteral("FieldWidth"), game_.State().well.Width());
    WriteInteger(QStringLiteral("FieldHeight"), game_.State().well.Height());
  }
  for (const CheckSetting& s : kCheckSettings)
    WriteBool(QString::fromLatin1(s.key), menus_.Checked(QString::fromLatin1(s.item)));
  WriteBool(QStringLiteral("StayOnTop"), menus_.Checked(QStringLiteral("MIStayOnTop")));
  WriteInteger(QStringLiteral("ColorScheme"), menus_.Checked(QStringLiteral("MIColorScheme1")) ? 1 : 2);
  WriteBool(QStringLiteral("MinimizeToTray"), menus_.Checked(QStringLiteral("MIMinimizeToTray")));
}

void TSettingsBinder::OptionsToGame() {
  // Every sound too, as its item shows it: a stored state that equals the item's first one
  // gives no toggled signal at load.
  for (const CheckSetting& s : kCheckSettings) {
    const bool on = menus_.Checked(QString::fromLatin1(s.item));
    // The pointers to members choose the field: the ShowNext row sets showNext in the options, the
    // SoundTick row sets tick in the sounds.
    if (s.option) game_.Options().*s.option = on;
    if (s.sound) game_.Sounds().*s.sound = on;
  }
}

void TSettingsBinder::StorePreviewChoice() {
  if (!SettingsWritable()) return;
  WriteBool(QStringLiteral("CopyBackgroundHelp"), menus_.Checked(QStringLiteral("MICopyPicture")));
}

void TSettingsBinder::ChooseFieldSize(int width, int height) {
  const Well& well = game_.State().well;
  // Choosing the present size does nothing, so a game in progress is not lost to a restart. With a
  // 10 by 20 well, 10 by 20 returns here, while 12 by 20 goes on to be stored.
  if (width == well.Width() && height == well.Height()) return;
  if (!SettingsWritable()) return;
  WriteInteger(QStringLiteral("FieldWidth"), width);
  WriteInteger(QStringLiteral("FieldHeight"), height);
  // Must be set before the window closes, so that a Save made on the way out skips the size.
  sizeUnchanged_ = false;
  RestartProgram();
  form_.close();
}

void TSettingsBinder::ChooseSpecialSize() {
  const Well& well = game_.State().well;
  BeginModalDialog();
  TSpecialDlg dialog(well.Width(), well.Height(), &form_);
  const bool apply = dialog.exec() == QDialog::Accepted;
  // The modal bracket is ended before the answer is acted on, because ChooseFieldSize may restart
  // the program and close the form. The dialog is a local object, so its boxes can still be read
  // after exec.
  EndModalDialog();
  if (apply) ChooseFieldSize(dialog.FieldWidth(), dialog.FieldHeight());
}

void TSettingsBinder::ResetToDefaults() {
  QMessageBox box(QMessageBox::Question, kProgramName, QStringLiteral("Текущие настройки будут потеряны, Вы уверены?"),
                  QMessageBox::Yes | QMessageBox::No, &form_);
  box.setDefaultButton(QMessageBox::No);
  // The buttons read as on a Russian desktop whatever Qt translation is loaded.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  BeginModalDialog();
  const int answer = box.exec();
  EndModalDialog();
  if (answer != QMessageBox::Yes) return;
  // Both values are read before the section is erased and written back afterwards, so they outlive
  // the reset. An empty one is not written back.
  const QString unnamed = ReadString(kUnnamedValueKey, {});
  const QString startMenu = ReadString(kStartMenuFolderKey, {});
  EraseSettingsSection();
  SetSettingsWritable(false);
  if (!unnamed.isEmpty()) WriteString(kUnnamedValueKey, unnamed);
  if (!startMenu.isEmpty()) WriteString(kStartMenuFolderKey, startMenu);
  SyncSettingsStore();
  RestartProgram();
  form_.close();
}

}  // namespace plitkon
