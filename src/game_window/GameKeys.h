#pragma once
// The keys of the keyboard the game knows.
#include "game/Game.h"

class QKeyEvent;

namespace plitkon {

// The game's key for a key event; GameKey::Other for a key the game has no use for.
GameKey GameKeyOf(const QKeyEvent& event);

}  // namespace plitkon
