/*
 * Turns one key press into a playlist command without keeping state: exact modifier combinations
 * are tried first, then the key alone, and None means no command.
 */
#include "music_ui/PlaylistKeys.h"

PlaylistKey PlaylistKeyOf(int key, Qt::KeyboardModifiers modifiers, bool listFocused) {
  // The keypad's flag says where a key is, not what it means.
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter.
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // Must come before the switch, where F4 alone means AddList.
  if (held == Qt::AltModifier && key == Qt::Key_F4)
    return PlaylistKey::Close;
  // Equality, not a bit test: Ctrl+Shift+S fails it and ends as None.
  if (held == Qt::ControlModifier) {
    if (key == Qt::Key_S)
      return PlaylistKey::Save;
    if (key == Qt::Key_F)
      return PlaylistKey::Find;
    if (key == Qt::Key_Z)
      return PlaylistKey::Undo;
  }
  if (held == Qt::ShiftModifier && enter)
    return PlaylistKey::EditTitle;
  if (enter)
    return PlaylistKey::PlaySelected;
  // The modifiers no longer count here, so Ctrl+F4 still gives AddList.
  switch (key) {
    case Qt::Key_Escape: return PlaylistKey::CancelAndClose;
    case Qt::Key_Space: return PlaylistKey::Pause;
    case Qt::Key_F1: return PlaylistKey::OpenDir;
    case Qt::Key_F2: return PlaylistKey::OpenList;
    case Qt::Key_F3: return PlaylistKey::AddDir;
    case Qt::Key_F4: return PlaylistKey::AddList;
    case Qt::Key_F6: return PlaylistKey::Next;
    case Qt::Key_F7: return PlaylistKey::Random;
    case Qt::Key_F9: return PlaylistKey::ScreenSaver;
    case Qt::Key_F11: return PlaylistKey::Sound;
    case Qt::Key_F12: return PlaylistKey::GameWindow;
    case Qt::Key_Delete: return listFocused ? PlaylistKey::Delete : PlaylistKey::None;
    default: return PlaylistKey::None;
  }
}
