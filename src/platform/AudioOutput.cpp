#include "platform/AudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace plitkon {

namespace {

constexpr std::uint32_t kMinFrequency = 100;
constexpr std::uint32_t kMaxFrequency = 200000;

// A power of two of about 46 ms (never under 23 ms) whatever the rate. The sound server
// holds about one period, which is what a pause or seek must wait out to be heard; a period
// of twice the length halves the wake-ups but makes pause and resume late by a tenth of a
// second more.
int PeriodFor(int rate) {
  int period = 256;
  while (period * 43 < rate) period *= 2;
  return period;
}

bool StartSdlAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

std::mutex& SdlAudioSetupMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<AudioOutputInfo> EnumerateAudioOutputs() {
  std::lock_guard lock(SdlAudioSetupMutex());
  std::vector<AudioOutputInfo> list;
  if (!StartSdlAudio()) return list;
  const char* driver = SDL_GetCurrentAudioDriver();
  const QString module = QString::fromUtf8(driver ? driver : "");
  const int count = SDL_GetNumAudioDevices(0);
  QString defaultName;
  char* name = nullptr;
  SDL_AudioSpec spec{};
  if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) {
    defaultName = QString::fromUtf8(name);
    SDL_free(name);
  }
  if (defaultName.isEmpty() && count > 0) {
    const char* first = SDL_GetAudioDeviceName(0, 0);
    defaultName = QString::fromUtf8(first ? first : "");
  }
  // A negative count means SDL cannot list the outputs; the default one can still be opened.
  if (count != 0 || !defaultName.isEmpty()) list.push_back({QString(), defaultName, module});
  for (int i = 0; i < count; ++i) {
    const char* device = SDL_GetAudioDeviceName(i, 0);
    if (!device) continue;
    const QString text = QString::fromUtf8(device);
    list.push_back({text, text, module});
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return list;
}

std::vector<AudioOutputInfo> EnumerateMusicOutputs() {
  PulseConnection server;
  if (server.Open("PlitkonSinks", AudioOutputDevice::kConnectTimeoutMs)) {
    std::vector<AudioOutputInfo> list;
    for (const PulseSinkInfo& sink : server.Sinks())
      list.push_back({QString::fromUtf8(sink.name), sink.description, kSoundServerModule});
    if (!list.empty()) return list;
  }
  return EnumerateAudioOutputs();
}

AudioOutputDevice::AudioOutputDevice(AudioOutputInfo info) : info_(std::move(info)) {
  if (info_.module == kSoundServerModule) {
    server_ = std::make_unique<PulseConnection>();
    // The event thread's name, so that the music's output can be told apart in a thread list.
    ready_ = server_->Open("PlitkonMusicOut", kConnectTimeoutMs);
    stream_ = std::make_unique<PulsePlayback>();
    return;
  }
  std::lock_guard lock(SdlAudioSetupMutex());
  ready_ = StartSdlAudio();
}

AudioOutputDevice::~AudioOutputDevice() {
  if (!ready_ || server_) return;
  std::lock_guard lock(SdlAudioSetupMutex());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---- SdlOutputStream ----

bool SdlOutputStream::Open(const QString& id, int rate, bool allowOtherRate, RenderFunction render,
                           void* context) {
  Close();
  if (rate <= 0 || !render) return false;
  render_ = render;
  context_ = context;
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = static_cast<Uint16>(PeriodFor(rate));
  wanted.callback = &SdlOutputStream::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  const QByteArray name = id.toUtf8();
  std::lock_guard lock(SdlAudioSetupMutex());
  if (!StartSdlAudio()) return false;
  device_ = SDL_OpenAudioDevice(id.isEmpty() ? nullptr : name.constData(), 0, &wanted, &obtained,
                                allowOtherRate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  rate_ = obtained.freq;
  period_ = obtained.samples;
  return true;
}

void SdlOutputStream::Start() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlOutputStream::Lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlOutputStream::Unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlOutputStream::Close() {
  if (device_ == 0) return;
  std::lock_guard lock(SdlAudioSetupMutex());
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

bool SdlOutputStream::Lost() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void SdlOutputStream::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto* me = static_cast<SdlOutputStream*>(self);
  me->render_(me->context_, reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

// ---- LoopingBuffer ----

int LoopingBuffer::Create(AudioOutputDevice& device, const PcmFormat& format, std::uint32_t bytes,
                          std::unique_ptr<LoopingBuffer>& buffer) {
  buffer.reset();
  if (!device.Ready()) return kAudioNoSubsystem;
  if ((format.bits != 8 && format.bits != 16) || format.channels < 1 || format.channels > 2 ||
      format.rate <= 0 || bytes == 0 || bytes % static_cast<std::uint32_t>(format.BlockAlign()) != 0)
    return kAudioBadFormat;
  if (static_cast<std::uint32_t>(format.rate) < kMinFrequency ||
      static_cast<std::uint32_t>(format.rate) > kMaxFrequency)
    return kAudioOutOfRange;
  buffer.reset(new LoopingBuffer(device, format, bytes));
  return kAudioOk;
}

LoopingBuffer::LoopingBuffer(AudioOutputDevice& device, const PcmFormat& format, std::uint32_t bytes)
    : device_(device),
      format_(format),
      bytes_(bytes),
      ringFrames_(bytes / static_cast<std::uint32_t>(format.BlockAlign())),
      ring_(new std::uint8_t[bytes]()),
      frequency_(static_cast<std::uint32_t>(format.rate)),
      deviceRate_(format.rate),
      server_(device.ServerStream()) {}

LoopingBuffer::~LoopingBuffer() {
  if (!server_) {
    Release();
    return;
  }
  // The stream stays for the next file: stopped, emptied, and no longer reading this ring.
  Stop();
  server_->Flush();
  server_->Unbind();
}

int LoopingBuffer::Play() {
  if (server_) {
    if (Lost()) return kAudioDeviceLost;
    if (server_->Started()) return kAudioOk;
    // At its own rate the music goes in a fixed-rate stream, which the server plays as it is; a
    // kept stream of the other kind, or of another format, gives way to a new one.
    const bool variable = Frequency() != static_cast<std::uint32_t>(format_.rate);
    if (server_->IsOpen() &&
        (server_->VariableRate() != variable || !server_->Bind(format_, &LoopingBuffer::FeedCallback, this)))
      CloseServerStream();
    if (!server_->IsOpen()) {
      // The stream starts at the frequency it is to play at; a variable-rate one is varied from there.
      PcmFormat format = format_;
      format.rate = static_cast<int>(Frequency());
      if (!server_->Open(*device_.Server(), device_.Info().id.toUtf8(), format, variable,
                         &LoopingBuffer::FeedCallback, this))
        return kAudioOpenFailed;
    }
    // A stream kept from the last file still plays at that file's rate.
    if (server_->Rate() != Frequency()) server_->SetRate(Frequency());
    playStart_ = stoppedAt_;
    lastHeard_ = stoppedAt_;
    clockFrame_ = stoppedAt_;
    clockNs_ = NowNs();
    server_->Start();
    return kAudioOk;
  }
  if (stream_.IsOpen()) {
    if (muted_.load(std::memory_order_relaxed)) {
      stream_.Lock();
      playStart_ = played_.load(std::memory_order_relaxed);
      muted_.store(false, std::memory_order_release);
      stream_.Unlock();
    }
    return kAudioOk;
  }
  if (!stream_.Open(device_.Info().id, format_.rate, true, &LoopingBuffer::RenderCallback, this))
    return kAudioOpenFailed;
  deviceRate_ = stream_.Rate();
  playStart_ = played_.load(std::memory_order_relaxed);
  muted_.store(false, std::memory_order_release);
  stream_.Start();
  return kAudioOk;
}

void LoopingBuffer::Stop() {
  if (!IsPlaying()) return;
  if (server_) {
    // Where it stood when the cork went out; the server's later word on it differs by a
    // moment's interpolation at most, and a stopped cursor must not move.
    stoppedAt_ = HeardFrame();
    server_->Stop();
    return;
  }
  // Once the lock is ours the callback has returned, and every later call sees the mute.
  stream_.Lock();
  muted_.store(true, std::memory_order_release);
  stream_.Unlock();
}

void LoopingBuffer::Release() {
  if (server_) {
    if (!server_->IsOpen()) return;
    Stop();
    CloseServerStream();
    return;
  }
  if (!stream_.IsOpen()) return;
  Stop();
  stream_.Close();
  muted_.store(false, std::memory_order_relaxed);
  fraction_ = 0;
  deviceRate_ = format_.rate;
}

void LoopingBuffer::CloseServerStream() {
  server_->Close();
  // What the server held is gone with the stream: the next Play gives it again from the frame
  // heard last. The ring still holds it, as the owner only refills what was heard.
  played_.store(stoppedAt_, std::memory_order_relaxed);
}

void LoopingBuffer::Restart() {
  if (IsPlaying()) return;
  played_.store(0, std::memory_order_relaxed);
  written_.store(0, std::memory_order_relaxed);
  endFrame_.store(UINT64_MAX, std::memory_order_relaxed);
  fraction_ = 0;
  stoppedAt_ = 0;
  playStart_ = 0;
  if (server_) server_->Flush();
}

std::uint64_t LoopingBuffer::LatencyFrames() const {
  if (!stream_.IsOpen() || deviceRate_ <= 0) return 0;
  return 2ull * static_cast<std::uint64_t>(stream_.PeriodFrames()) * Frequency() /
         static_cast<std::uint64_t>(deviceRate_);
}

std::uint64_t LoopingBuffer::HeardFrame() const {
  if (server_) {
    if (!server_->IsOpen()) return played_.load(std::memory_order_relaxed);
    if (!server_->Started()) return stoppedAt_;
    // Taken and latency under one hold of the loop lock, so that they describe the same moment.
    PulseConnection::Locked lock(*server_->Connection());
    const std::uint64_t taken = played_.load(std::memory_order_relaxed);
    std::uint64_t microseconds = 0;
    // Until the server has said (just after a start or a flush) the cursor stays where it was.
    std::uint64_t heard = lastHeard_;
    if (server_->LatencyLocked(microseconds)) {
      const std::uint64_t held = microseconds * Frequency() / 1000000;
      heard = taken > held ? taken - held : 0;
    }
    // libpulse interpolates its figures between the server's reports, and right after a start
    // they may still reflect what played before it; nothing can have been heard faster than
    // the clock since the start allows. Never backwards either: each report corrects the
    // interpolation a little.
    heard = std::min({heard, ClockBound(), taken});
    lastHeard_ = std::max(lastHeard_, heard);
    return lastHeard_;
  }
  std::uint64_t frame = played_.load(std::memory_order_acquire);
  if (IsPlaying()) {
    const std::uint64_t latency = LatencyFrames();
    frame = std::max(playStart_, frame > latency ? frame - latency : 0);
  }
  return frame;
}

std::uint64_t LoopingBuffer::ClockBound() const {
  const std::int64_t elapsed = std::max<std::int64_t>(NowNs() - clockNs_, 0);
  return clockFrame_ + static_cast<std::uint64_t>(elapsed) * Frequency() / 1000000000u;
}

std::uint32_t LoopingBuffer::PlayPosition() const {
  return static_cast<std::uint32_t>(HeardFrame() % ringFrames_) *
         static_cast<std::uint32_t>(format_.BlockAlign());
}

bool LoopingBuffer::EndPlayed() const {
  const std::uint64_t end = endFrame_.load(std::memory_order_acquire);
  if (server_) return end != UINT64_MAX && HeardFrame() >= end;
  return played_.load(std::memory_order_acquire) >= end;
}

bool LoopingBuffer::ContinueAfterEnd(const std::uint8_t* data, std::uint32_t bytes, std::uint64_t marginFrames) {
  const std::uint64_t end = endFrame_.load(std::memory_order_relaxed);
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  const auto block = static_cast<std::uint64_t>(format_.BlockAlign());
  if (end == UINT64_MAX || end > written || (written - end) * block != bytes) return false;
  if (played_.load(std::memory_order_acquire) + marginFrames >= end) return false;
  // The callback reads no further than the end frame, so these frames are the owner's alone
  // until the end is lifted below, after them.
  auto index = static_cast<std::uint32_t>(end % ringFrames_) * static_cast<std::uint32_t>(block);
  const std::uint32_t first = std::min(bytes, bytes_ - index);
  std::memcpy(ring_.get() + index, data, first);
  if (first < bytes) std::memcpy(ring_.get(), data + first, bytes - first);
  endFrame_.store(UINT64_MAX, std::memory_order_release);
  return true;
}

bool LoopingBuffer::EndAgainAt(std::uint64_t frame, std::uint64_t marginFrames) {
  if (played_.load(std::memory_order_acquire) + marginFrames >= frame) return false;
  endFrame_.store(frame, std::memory_order_release);
  // Checked after the store: a callback that took frames past it before the store has played
  // them; one that comes after it stops there.
  if (played_.load(std::memory_order_acquire) <= frame) return true;
  endFrame_.store(UINT64_MAX, std::memory_order_release);
  return false;
}

bool LoopingBuffer::Lost() const {
  if (server_) return device_.Lost() || (server_->IsOpen() && server_->Lost());
  return stream_.IsOpen() && stream_.Lost();
}

std::uint32_t LoopingBuffer::WritePosition() const {
  const std::uint64_t frame = written_.load(std::memory_order_relaxed);
  return static_cast<std::uint32_t>(frame % ringFrames_) * static_cast<std::uint32_t>(format_.BlockAlign());
}

int LoopingBuffer::Write(std::uint32_t offset, const std::uint8_t* data, std::uint32_t bytes) {
  const auto block = static_cast<std::uint32_t>(format_.BlockAlign());
  if (bytes % block != 0 || bytes > bytes_) return kAudioBadFormat;
  if (offset != WritePosition()) return kAudioBadPosition;
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  const std::uint64_t played = played_.load(std::memory_order_acquire);
  const auto ahead = static_cast<std::int64_t>(written + bytes / block) - static_cast<std::int64_t>(played);
  if (ahead > static_cast<std::int64_t>(ringFrames_)) return kAudioOverflow;
  const std::uint32_t first = std::min(bytes, bytes_ - offset);
  std::memcpy(ring_.get() + offset, data, first);
  if (first < bytes) std::memcpy(ring_.get(), data + first, bytes - first);
  written_.store(written + bytes / block, std::memory_order_release);
  return kAudioOk;
}

int LoopingBuffer::SetFrequency(std::uint32_t hertz) {
  if (hertz < kMinFrequency || hertz > kMaxFrequency) return kAudioOutOfRange;
  if (!server_ || !server_->IsOpen() || Lost() ||
      server_->VariableRate() == (hertz != static_cast<std::uint32_t>(format_.rate))) {
    if (server_ && server_->Started()) {
      clockFrame_ = ClockBound();
      clockNs_ = NowNs();
    }
    frequency_.store(hertz, std::memory_order_relaxed);
    // A fixed-rate stream at another rate is one kept from another file: Play replaces it.
    if (server_ && server_->IsOpen() && !server_->SetRate(hertz) && server_->VariableRate() && !Lost())
      return kAudioOutOfRange;
    return kAudioOk;
  }
  // The speed leaves normal or comes back to it: the stream gives way to one of the other kind.
  if (!server_->Started()) {
    // The next Play opens it, from the frame heard last.
    CloseServerStream();
    frequency_.store(hertz, std::memory_order_relaxed);
    return kAudioOk;
  }
  // The new stream goes on from the frame heard at the moment of the switch (the old one's
  // latency, at the old frequency, which it plays at); what lies between that frame and what
  // the old stream was given is still in the ring, as the owner only refills what was heard.
  PcmFormat format = format_;
  format.rate = static_cast<int>(hertz);
  const bool replaced = server_->Replace(format, hertz != static_cast<std::uint32_t>(format_.rate), [&] {
    const std::uint64_t heard = HeardFrame();
    played_.store(heard, std::memory_order_relaxed);
    stoppedAt_ = heard;
    playStart_ = heard;
    lastHeard_ = heard;
    clockFrame_ = heard;
    clockNs_ = NowNs();
    frequency_.store(hertz, std::memory_order_relaxed);
  });
  return replaced || Lost() ? kAudioOk : kAudioOpenFailed;
}

void LoopingBuffer::Render(std::int16_t* stereo, int frames) {
  // A muted callback touches nothing but its output, so the device may stay open meanwhile.
  if (IsPlaying()) return;
  Pull(stereo, frames);
  stoppedAt_ = played_.load(std::memory_order_relaxed);
}

void LoopingBuffer::FeedCallback(void* self, std::uint8_t* out, std::size_t bytes) {
  auto* me = static_cast<LoopingBuffer*>(self);
  const std::uint32_t block = static_cast<std::uint32_t>(me->format_.BlockAlign());
  const std::uint64_t frames = bytes / block;
  // What lies beyond the end frame is no material: it plays as silence, like the unwritten.
  const std::uint64_t written = std::min(me->written_.load(std::memory_order_acquire),
                                         me->endFrame_.load(std::memory_order_acquire));
  std::uint64_t position = me->played_.load(std::memory_order_relaxed);
  std::uint32_t index = static_cast<std::uint32_t>(position % me->ringFrames_);
  std::uint64_t done = 0;
  while (done < frames && position < written) {
    const std::uint64_t run = std::min({frames - done, written - position,
                                        static_cast<std::uint64_t>(me->ringFrames_ - index)});
    std::memcpy(out + done * block, me->ring_.get() + static_cast<std::size_t>(index) * block,
                static_cast<std::size_t>(run * block));
    done += run;
    position += run;
    index += static_cast<std::uint32_t>(run);
    if (index == me->ringFrames_) index = 0;
  }
  // Unsigned 8-bit silence is the middle of its range.
  std::memset(out + done * block, me->format_.bits == 8 ? 0x80 : 0,
              static_cast<std::size_t>((frames - done) * block));
  position += frames - done;
  me->played_.store(position, std::memory_order_release);
}

void LoopingBuffer::RenderCallback(void* self, std::int16_t* out, int frames) {
  auto* me = static_cast<LoopingBuffer*>(self);
  if (me->muted_.load(std::memory_order_acquire)) {
    std::memset(out, 0, static_cast<size_t>(frames) * 4);
    return;
  }
  me->Pull(out, frames);
}

void LoopingBuffer::Pull(std::int16_t* out, int frames) {
  // What lies beyond the end frame is no material: it plays as silence, like the unwritten.
  const std::uint64_t written = std::min(written_.load(std::memory_order_acquire),
                                         endFrame_.load(std::memory_order_acquire));
  std::uint64_t position = played_.load(std::memory_order_relaxed);
  std::uint64_t fraction = fraction_;
  // 32.32 fixed point: source frames per device frame.
  const std::uint64_t step =
      (static_cast<std::uint64_t>(frequency_.load(std::memory_order_relaxed)) << 32) /
      static_cast<std::uint64_t>(deviceRate_);
  const std::uint8_t* ring = ring_.get();
  const std::uint32_t ringFrames = ringFrames_;
  const int channels = format_.channels;
  const bool wide = format_.bits == 16;
  const std::uint32_t block = static_cast<std::uint32_t>(format_.BlockAlign());
  std::uint32_t index = static_cast<std::uint32_t>(position % ringFrames);

  auto sample = [&](std::uint32_t frame, int channel) -> int {
    const std::uint8_t* p = ring + frame * block;
    if (wide) {
      std::int16_t v;
      std::memcpy(&v, p + 2 * channel, 2);
      return v;
    }
    return (static_cast<int>(p[channel]) - 128) * 256;
  };

  // At the buffer's own rate every device frame is one ring frame: 16-bit stereo is then a
  // plain copy, which is what plays almost all the time.
  if (step == (1ull << 32) && fraction == 0 && wide && channels == 2) {
    int done = 0;
    while (done < frames && position < written) {
      const auto run = static_cast<int>(std::min<std::uint64_t>(
          {static_cast<std::uint64_t>(frames - done), written - position, ringFrames - index}));
      std::memcpy(out + 2 * done, ring + index * block, static_cast<size_t>(run) * block);
      done += run;
      position += static_cast<std::uint64_t>(run);
      index += static_cast<std::uint32_t>(run);
      if (index == ringFrames) index = 0;
    }
    std::memset(out + 2 * done, 0, static_cast<size_t>(frames - done) * 4);
    position += static_cast<std::uint64_t>(frames - done);
    played_.store(position, std::memory_order_release);
    return;
  }

  for (int i = 0; i < frames; ++i) {
    int left = 0;
    int right = 0;
    if (position < written) {
      left = sample(index, 0);
      right = channels == 2 ? sample(index, 1) : left;
      if (fraction != 0 && position + 1 < written) {
        const std::uint32_t next = index + 1 == ringFrames ? 0 : index + 1;
        const int nextLeft = sample(next, 0);
        const int nextRight = channels == 2 ? sample(next, 1) : nextLeft;
        left += static_cast<int>(
            (static_cast<std::int64_t>(nextLeft - left) * static_cast<std::int64_t>(fraction)) >> 32);
        right += static_cast<int>(
            (static_cast<std::int64_t>(nextRight - right) * static_cast<std::int64_t>(fraction)) >> 32);
      }
    }
    out[2 * i] = static_cast<std::int16_t>(left);
    out[2 * i + 1] = static_cast<std::int16_t>(right);
    fraction += step;
    const std::uint64_t advance = fraction >> 32;
    fraction &= 0xffffffffu;
    position += advance;
    index += static_cast<std::uint32_t>(advance);
    while (index >= ringFrames) index -= ringFrames;
  }
  fraction_ = static_cast<std::uint32_t>(fraction);
  played_.store(position, std::memory_order_release);
}

}  // namespace plitkon
