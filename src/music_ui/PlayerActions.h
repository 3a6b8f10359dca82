#pragma once
// The player's commands as menu items and tool buttons. The game window's music menu, the
// playlist window's menu and playing bar, and the oscilloscope's menu each make their own
// items, with their own captions, names and pictures; this unit gives every one of them its
// command and keeps the check marks of all of them in step with the player.
class QAction;
class QWidget;

namespace plitkon {

enum class PlayerAction {
  Previous,
  Begin,
  Play,    // checked while music is on
  Pause,   // checked while paused
  Next,
  Random,  // checked in random order
  OpenDir,
  AddDir,
  OpenList,
  AddList,
};

// What the player's source commands do while a load runs.
enum class WhileLoading {
  Ask,     // the dialog is shown; the choice waits for the load
  Refuse,  // nothing happens
};

// action carries out command when triggered and, for Play, Pause and Random, shows the player's
// state in its check mark for as long as it lives. The source commands show their dialogs over
// dialogOwner.
void BindPlayerAction(QAction* action, PlayerAction command, QWidget* dialogOwner = nullptr,
                      WhileLoading whileLoading = WhileLoading::Ask);

}  // namespace plitkon
