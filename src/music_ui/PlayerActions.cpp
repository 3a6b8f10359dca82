/*
 * Ties a menu item or tool button to one player command and keeps its check mark true to the
 * player. BindPlayerAction makes the connections; a trigger goes through Carry, which calls the
 * player's control functions or the source command, and the mark is then read back from the
 * player's state by CheckedFor. StateChanged refreshes the mark for changes made elsewhere.
 */
#include "music_ui/PlayerActions.h"

#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/SourceCommands.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

namespace plitkon {

namespace {

// The check mark's truth, for the commands that have one.
bool CheckedFor(PlayerAction command) {
  const TPlayerData& state = Player().State();
  switch (command) {
    case PlayerAction::Play:
      return state.PlayOn;
    case PlayerAction::Pause:
      return state.PauseOn;
    case PlayerAction::Random:
      return state.RandomOn;
    default:
      return false;
  }
}

bool Checkable(PlayerAction command) {
  return command == PlayerAction::Play || command == PlayerAction::Pause || command == PlayerAction::Random;
}

int SourceTag(PlayerAction command) {
  switch (command) {
    case PlayerAction::OpenDir:
      return kSourceOpenDir;
    case PlayerAction::AddDir:
      return kSourceAddDir;
    case PlayerAction::OpenList:
      return kSourceOpenList;
    case PlayerAction::AddList:
      return kSourceAddList;
    default:
      return 0;
  }
}

void Carry(PlayerAction command, QWidget* dialogOwner, WhileLoading whileLoading) {
  switch (command) {
    case PlayerAction::Previous:
      PreviousTrack();
      return;
    case PlayerAction::Begin:
      ToBeginning();
      return;
    case PlayerAction::Play:
      PlayToggle();
      return;
    case PlayerAction::Pause:
      PauseToggle();
      return;
    case PlayerAction::Next:
      NextTrack();
      return;
    case PlayerAction::Random:
      RandomToggle();
      return;
    case PlayerAction::OpenDir:
    case PlayerAction::AddDir:
    case PlayerAction::OpenList:
    case PlayerAction::AddList:
      // With Ask the command goes on to MusicSourceCommand even while the list is busy; Refuse
      // drops it here, before a dialog can open.
      if (whileLoading == WhileLoading::Refuse && !Player().State().ListIdle) return;
      MusicSourceCommand(dialogOwner, SourceTag(command));
      return;
  }
}

}  // namespace

void BindPlayerAction(QAction* action, PlayerAction command, QWidget* dialogOwner, WhileLoading whileLoading) {
  if (const int tag = SourceTag(command)) action->setData(tag);
  if (Checkable(command)) {
    action->setCheckable(true);
    // setChecked emits toggled but not triggered, so following the player cannot run the command
    // again.
    const auto follow = [action, command] { action->setChecked(CheckedFor(command)); };
    follow();
    QObject::connect(&Player(), &TMusicPlayer::StateChanged, action, follow);
  }
  // The owner may be destroyed before the action; the guarded pointer then hands Carry a null
  // owner instead of a dangling one.
  QPointer<QWidget> owner = dialogOwner;
  QObject::connect(action, &QAction::triggered, action, [action, command, owner, whileLoading] {
    // The action could be deleted while the command runs, for example during a dialog, so it is
    // tested before its mark is touched.
    const QPointer<QAction> alive = action;
    Carry(command, owner, whileLoading);
    // The click has already turned the mark over; a command the player refused leaves it
    // where the player stands.
    if (alive && Checkable(command)) action->setChecked(CheckedFor(command));
  });
}

}  // namespace plitkon
