#pragma once
// The music library's own door to the player's state. The windows, the media-player service
// and the game window read the state through TMusicPlayer::State() and change it only through
// the player's operations; this header is refused to them, so that no write can go around the
// player. The library's tests use it to arrange what the playback thread would have published.
#if !defined(PLITKON_MUSIC_CORE)
#error "the player's state is written by the music library only: use the player's operations"
#endif

#include "music/MusicPlayer.h"

class TPlayerCore {
 public:
  static TPlayerData& Of(TMusicPlayer& player) { return player.data_; }
};

inline TPlayerData& Core(TMusicPlayer& player) { return TPlayerCore::Of(player); }
inline TPlayerData& Core() { return Core(Player()); }
