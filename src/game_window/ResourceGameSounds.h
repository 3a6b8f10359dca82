#pragma once
// The game's eight built-in sounds, read from the resources once and played through the
// platform's sound output when the menu allows them.

#include "game/GameInterfaces.h"
#include "platform/GameSoundOutput.h"

namespace plitkon {

class ResourceGameSounds : public GameSounds {
 public:
  ResourceGameSounds();
  void PlayGameSound(GameSound sound) override;
  // How many of the eight sounds are ready; 0 without an output device.
  int Loaded() const { return loaded_; }

 private:
  GameSoundOutput output_;
  int loaded_ = 0;
};

}  // namespace plitkon
