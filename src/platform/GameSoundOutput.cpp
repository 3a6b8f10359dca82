#include "platform/GameSoundOutput.h"

#include "platform/AudioOutput.h"

#include <SDL.h>

#include <cstring>

namespace plitkon {

GameSoundOutput::GameSoundOutput(std::chrono::milliseconds idleClose) : idleClose_(idleClose) {
  {
    // SDL's set-up calls must not overlap with those of the music's output on the playback
    // thread. The sounds play from SDL's own queue, with no callback of ours, so SDL's audio
    // thread never waits for this lock while it is held here.
    std::lock_guard lock(SdlAudioSetupMutex());
    // SDL would otherwise take over SIGINT and SIGTERM, and the program would no longer end
    // when the session asks it to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    audioInitialised_ = true;
  }
  if (!OpenDevice()) return;
  quietAfter_ = Clock::now();
  worker_ = std::thread([this] { Work(); });
}

GameSoundOutput::~GameSoundOutput() {
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }
  if (device_ == 0 && !audioInitialised_) return;
  std::lock_guard lock(SdlAudioSetupMutex());
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool GameSoundOutput::OpenDevice() {
  SDL_AudioSpec wanted{};
  SDL_AudioSpec obtained{};
  const bool first = rate_ == 0;
  wanted.freq = first ? 44100 : rate_;
  wanted.format = first ? AUDIO_S16SYS : format_;
  wanted.channels = static_cast<Uint8>(first ? 2 : channels_);
  wanted.samples = 1024;
  std::uint32_t device = 0;
  {
    std::lock_guard lock(SdlAudioSetupMutex());
    // Once the sounds are converted the device must take exactly their format; SDL converts
    // if the hardware has moved on.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, first ? SDL_AUDIO_ALLOW_ANY_CHANGE : 0);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);
  }
  std::lock_guard lock(mutex_);
  if (first) {
    format_ = obtained.format;
    rate_ = obtained.freq;
    channels_ = obtained.channels;
  }
  device_ = device;
  return true;
}

bool GameSoundOutput::DeviceOpen() const {
  std::lock_guard lock(mutex_);
  return device_ != 0;
}

bool GameSoundOutput::Load(const QString& name, const QByteArray& wave) {
  if (!HasDevice() || wave.isEmpty()) return false;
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
  // The worker may be queuing a sound of this name; a sound waiting for the device stays the
  // same object and plays the new samples.
  std::lock_guard lock(mutex_);
  converted_[name] = std::move(out);
  return true;
}

void GameSoundOutput::Queue(const std::vector<std::uint8_t>& sound) {
  SDL_ClearQueuedAudio(device_);
  SDL_QueueAudio(device_, sound.data(), static_cast<Uint32>(sound.size()));
  const int bytesPerSecond = rate_ * channels_ * static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8);
  quietAfter_ = Clock::now() + std::chrono::milliseconds(
                                   bytesPerSecond > 0 ? static_cast<std::int64_t>(sound.size()) * 1000 / bytesPerSecond : 0);
}

void GameSoundOutput::Play(const QString& name) {
  if (!HasDevice()) return;
  std::unique_lock lock(mutex_);
  const auto it = converted_.find(name);
  if (it == converted_.end()) return;
  if (device_ != 0) {
    pending_ = nullptr;
    Queue(it->second);
  } else {
    pending_ = &it->second;
  }
  lock.unlock();
  wake_.notify_one();
}

std::uint32_t GameSoundOutput::QueuedBytes() const {
  std::lock_guard lock(mutex_);
  return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_);
}

void GameSoundOutput::Work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_ != nullptr && device_ == 0) {
      lock.unlock();
      const bool opened = OpenDevice();
      lock.lock();
      if (!opened) {
        // The server is gone for now; this sound stays silent and the next one tries again.
        pending_ = nullptr;
        continue;
      }
    }
    if (pending_ != nullptr && device_ != 0) {
      Queue(*pending_);
      pending_ = nullptr;
    }
    if (device_ == 0) {
      wake_.wait(lock, [this] { return stopping_ || pending_ != nullptr; });
      continue;
    }
    const Clock::time_point closeAt = quietAfter_ + idleClose_;
    if (Clock::now() >= closeAt && SDL_GetQueuedAudioSize(device_) == 0) {
      // Play() finds the device closed from here on and leaves its sound to this thread,
      // which opens a new device only after this one is gone.
      const std::uint32_t device = device_;
      device_ = 0;
      lock.unlock();
      {
        std::lock_guard setUp(SdlAudioSetupMutex());
        SDL_CloseAudioDevice(device);
      }
      lock.lock();
      continue;
    }
    wake_.wait_until(lock, std::max(closeAt, Clock::now() + std::chrono::milliseconds(50)));
  }
}

}  // namespace plitkon
