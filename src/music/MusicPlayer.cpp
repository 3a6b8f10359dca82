#include "music/MusicPlayer.h"

#include "music/ListEdits.h"

#include <cstdio>
#include <cstdlib>

namespace {

TMusicPlayer* gPlayer = nullptr;

}  // namespace

TMusicPlayer::TMusicPlayer() {
  // Two players would split the list and the commands between them; the playback thread could
  // not tell which one it serves.
  if (gPlayer) {
    std::fputs("plitkon: a second music player was made\n", stderr);
    std::abort();
  }
  gPlayer = this;
}

TMusicPlayer::~TMusicPlayer() {
  if (gPlayer == this) gPlayer = nullptr;
}

TMusicPlayer& TMusicPlayer::Instance() {
  if (!gPlayer) {
    std::fputs("plitkon: the music player is used before it was made or after it went\n", stderr);
    std::abort();
  }
  return *gPlayer;
}

bool TMusicPlayer::Exists() { return gPlayer != nullptr; }
