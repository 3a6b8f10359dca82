#include "platform/GameSoundOutput.h"

#include "platform/AudioOutput.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace plitkon {

GameSoundOutput::GameSoundOutput() {
  // SDL's set-up calls must not overlap with those of the music's output on the playback
  // thread. The sounds play from SDL's own queue, with no callback of ours, so SDL's audio
  // thread never waits for this lock while it is held here.
  std::lock_guard lock(SdlAudioSetupMutex());
  // SDL would otherwise take over SIGINT and SIGTERM, and the program would no longer end
  // when the session asks it to.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  audioInitialised_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = 44100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (device_ == 0) return;
  format_ = obtained.format;
  rate_ = obtained.freq;
  channels_ = obtained.channels;
  SDL_PauseAudioDevice(device_, 0);
}

GameSoundOutput::~GameSoundOutput() {
  if (device_ == 0 && !audioInitialised_) return;
  std::lock_guard lock(SdlAudioSetupMutex());
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool GameSoundOutput::Load(const QString& name, const QByteArray& wave) {
  if (device_ == 0 || wave.isEmpty()) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(wave.constData(), static_cast<int>(wave.size()));
  if (!rw) return false;
  SDL_AudioSpec source{};
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &source, &samples, &length)) return false;

  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq,
                                      format_, static_cast<Uint8>(channels_), rate_);
  bool ok = built >= 0;
  std::vector<std::uint8_t> out;
  if (ok) {
    out.resize(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(out.data(), samples, length);
    if (built == 1) {
      cvt.buf = out.data();
      cvt.len = static_cast<int>(length);
      ok = SDL_ConvertAudio(&cvt) == 0;
      out.resize(static_cast<size_t>(cvt.len_cvt));
    } else {
      out.resize(length);
    }
  }
  SDL_FreeWAV(samples);
  if (!ok) return false;
  converted_[name] = std::move(out);
  return true;
}

void GameSoundOutput::Play(const QString& name) {
  if (device_ == 0) return;
  const auto it = converted_.find(name);
  if (it == converted_.end()) return;
  SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, it->second.data(), static_cast<Uint32>(it->second.size()));
}

std::uint32_t GameSoundOutput::QueuedBytes() const {
  return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_);
}

}  // namespace plitkon
