#include "music/PlayerState.h"

void ResetPlayerState() {
  PlayerCommand.store(kCommandNone);
  PlayerMode.store(kModeStopped);
  TrackLength.store(0);
  TrackPosition.store(0);
  RequestedIndex = 0;
  IndexRequested = false;
  SuppressAdvance = false;
  OpenRequested = false;
}
