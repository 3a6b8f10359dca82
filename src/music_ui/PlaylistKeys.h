#pragma once
// The keys of the playlist window and what each one does. A key counts with its exact set of
// modifiers: Alt alone changes only F4, Ctrl alone only S, F and Z, Shift alone only Enter; any
// other set acts as the plain key.
#include <Qt>

enum class PlaylistKey {
  None,
  PlaySelected,   // Enter
  EditTitle,      // Shift+Enter
  Save,           // Ctrl+S
  Find,           // Ctrl+F
  Undo,           // Ctrl+Z
  Close,          // Alt+F4
  CancelAndClose, // Esc
  Pause,          // Space
  OpenDir,        // F1
  OpenList,       // F2
  AddDir,         // F3
  AddList,        // F4
  Next,           // F6
  Random,         // F7
  ScreenSaver,    // F9
  Sound,          // F11
  GameWindow,     // F12
  Delete,         // Delete, in the list only
};

PlaylistKey PlaylistKeyOf(int key, Qt::KeyboardModifiers modifiers, bool listFocused);
