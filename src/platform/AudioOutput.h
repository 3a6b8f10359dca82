#pragma once
// Sound output: the list of output devices, a device object, and the looping buffer the music
// plays from. The device is the sound server when one answers (PulseOutput.h: the buffer then
// feeds a stream of the server's own) and SDL2's audio subsystem otherwise, which is also what
// the game's sounds use. SDL_AUDIODRIVER=dummy runs the SDL side without a sound card (the
// dummy device consumes in about real time and plays nothing).
//
// Threading contract of LoopingBuffer:
// - Push side: one owner thread (the playback thread) makes every call on the object.
// - Pull side, on SDL: SDL's audio thread runs the device callback while the buffer plays. It
//   reads the frames between the play position and the end of what was written, resamples them
//   by Frequency() / device rate, widens them to 16-bit stereo, and plays silence where nothing
//   was written yet (the play position keeps moving, as a hardware ring's does). It allocates
//   nothing, takes no lock and never waits.
// - Pull side, on the sound server: libpulse's event thread runs the stream's write callback
//   when the server asks for data, a few times a second, and copies the same frames in the
//   ring's own format (the server resamples by the stream's rate, which is the frequency),
//   silence where nothing was written. It runs under libpulse's loop lock, which the owner takes
//   only around its calls into libpulse (PulseOutput.h).
// - The two sides share only three atomics: frames written (owner → callback, release/
//   acquire), frames taken (callback → owner), and the frequency. Write refuses to overwrite
//   frames the callback has not taken, and the callback never reads beyond the frames written,
//   so the ring's bytes are never touched by both at once.
// - What is heard: the frames taken less what the output still holds (on SDL two periods, on
//   the server the stream's latency as the server reports it, up to about two seconds).
// - Play opens the output the first time; Stop stops taking frames at once (SDL: mutes the
//   callback under SDL's device lock, which waits for a running callback to return, and the
//   device plays out the little it holds; server: corks the stream, which silences it at once
//   and keeps what it holds for the next Play), so that pause and resume are heard at once.
//   Release closes the output (SDL waits for its audio thread to play out and end, about two
//   periods; the server drops what it holds, and the play position goes back to the frame
//   heard last); an idle owner calls it, because an open output costs processor time even
//   when silent. Restart on the server flushes what it holds. A buffer that goes away leaves
//   the server's stream open, stopped and flushed, for the next buffer of the same sample
//   format and channels (and rate, at normal speed). The server's stream is a fixed-rate one
//   while the frequency is the format's own rate and a variable-rate one otherwise (see
//   PulseOutput.h); SetFrequency across that line replaces it: a playing one without a gap, the
//   new stream going on from the frame heard at the switch (PulsePlayback::Replace), a stopped
//   one at the next Play, from the frame heard last, as after a Release. No other call blocks,
//   but the opening of a server stream, which waits for the server's answer (at most a few
//   seconds, and not at all once the server is gone). The owner never holds a lock of its own
//   while it calls in.
// - An end frame, once set, is where the written material stops counting: from there the
//   callback plays silence while the play position moves on, so whatever the ring holds after
//   it is never heard.
//
// SDL's own set-up calls (subsystem init and quit, device open and close) are not safe to make
// from two threads at once; every such call in this layer holds SdlAudioSetupMutex(), and other
// users of SDL audio in the program should take it too.

#include "platform/PcmFormat.h"
#include "platform/PulseOutput.h"

#include <QString>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plitkon {

std::mutex& SdlAudioSetupMutex();

struct AudioOutputInfo {
  QString id;           // the name SDL or the server opens it by; empty for the default output
  QString description;  // what the user sees
  QString module;       // kSoundServerModule, or the SDL audio driver ("pulseaudio", "alsa", "dummy")
};

// The module of the outputs that are the sound server's sinks.
inline const QString kSoundServerModule = QStringLiteral("sound server");

// The outputs SDL reports, the system's default first (its id empty, described by the
// default device's name). Empty when SDL audio cannot start or reports no output at all.
std::vector<AudioOutputInfo> EnumerateAudioOutputs();

// The outputs the music may use: the sound server's sinks when a server answers (the one a
// stream goes to by default first, its id empty), else EnumerateAudioOutputs().
std::vector<AudioOutputInfo> EnumerateMusicOutputs();

// Result codes of the output calls: 0 is success, every failure is negative.
enum AudioOutputResult : int {
  kAudioOk = 0,
  kAudioNoSubsystem = -1,  // SDL audio could not start
  kAudioBadFormat = -2,    // not 8/16-bit, 1/2 channels, or a size that is not whole frames
  kAudioOpenFailed = -3,   // SDL could not open the output device
  kAudioOutOfRange = -4,   // frequency outside 100..200000 Hz
  kAudioOverflow = -5,     // a write would overwrite frames not played yet
  kAudioBadPosition = -6,  // a write that does not continue the previous one
  kAudioDeviceLost = -7,   // the device went away while playing
  kAudioNoDevice = -8,     // there is no output device at all
};

// The device object: names the output to open and keeps what it needs running, the sound
// server's connection for one of its sinks, SDL audio started for the rest.
class AudioOutputDevice {
 public:
  // How long a sound server may take to answer before the device counts as not ready.
  static constexpr int kConnectTimeoutMs = 3000;

  explicit AudioOutputDevice(AudioOutputInfo info);
  ~AudioOutputDevice();
  AudioOutputDevice(const AudioOutputDevice&) = delete;
  AudioOutputDevice& operator=(const AudioOutputDevice&) = delete;

  // False when SDL audio could not start or the server did not answer; nothing can be played.
  bool Ready() const { return ready_; }
  const AudioOutputInfo& Info() const { return info_; }
  // The server's connection when the output is one of its sinks, else null.
  PulseConnection* Server() { return server_.get(); }
  // The server's playback stream of this device (null when the output is SDL's). It outlives
  // the looping buffers, so that one file after another of the same sample format plays on one
  // stream, flushed in between; one buffer at a time plays through it.
  PulsePlayback* ServerStream() { return stream_.get(); }
  // The sound server went away since the device was made; a new device is needed.
  bool Lost() const { return server_ && server_->Lost(); }

 private:
  AudioOutputInfo info_;
  std::unique_ptr<PulseConnection> server_;
  // After server_: it closes before the connection does.
  std::unique_ptr<PulsePlayback> stream_;
  bool ready_ = false;
};

// An open SDL output device playing signed 16-bit stereo from a render function, which SDL's
// audio thread calls with the frames to fill. Used by the looping buffer and the MIDI player.
class SdlOutputStream {
 public:
  using RenderFunction = void (*)(void* context, std::int16_t* stereo, int frames);

  SdlOutputStream() = default;
  ~SdlOutputStream() { Close(); }
  SdlOutputStream(const SdlOutputStream&) = delete;
  SdlOutputStream& operator=(const SdlOutputStream&) = delete;

  // Opens the output (id empty: the default) at `rate`, or, with allowOtherRate, at the rate
  // the device prefers (Rate() tells). The device stays silent until Start.
  bool Open(const QString& id, int rate, bool allowOtherRate, RenderFunction render, void* context);
  void Start();
  // SDL's device lock: while held, the render function is not running and will not start.
  void Lock();
  void Unlock();
  // Stops the device; returns once SDL's audio thread has left the render function.
  void Close();
  bool IsOpen() const { return device_ != 0; }
  int Rate() const { return rate_; }
  // Frames SDL asks for per call; also about what the device holds beyond that.
  int PeriodFrames() const { return period_; }
  // The device disappeared (unplugged, server gone) while open.
  bool Lost() const;

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  int rate_ = 0;
  int period_ = 0;
  RenderFunction render_ = nullptr;
  void* context_ = nullptr;
};

// A ring of PCM that plays round and round, like a looping secondary buffer of the old
// Windows sound interface: a play position in bytes, a frequency that sets the speed, and
// writes that continue one another round the ring.
class LoopingBuffer {
 public:
  // Makes a stopped, silent buffer of `bytes` bytes of `format` at frequency format.rate.
  // Returns kAudioOk and the buffer, or a failure code.
  static int Create(AudioOutputDevice& device, const PcmFormat& format, std::uint32_t bytes,
                    std::unique_ptr<LoopingBuffer>& buffer);
  ~LoopingBuffer();
  LoopingBuffer(const LoopingBuffer&) = delete;
  LoopingBuffer& operator=(const LoopingBuffer&) = delete;

  const PcmFormat& Format() const { return format_; }
  std::uint32_t Bytes() const { return bytes_; }

  // Starts playing from the play position (opens the device if it is closed). Playing again
  // is no change.
  int Play();
  // Stops taking frames from the ring; the device plays out what it already holds, and Play
  // continues from the frame after it. The device stays open until Release.
  void Stop();
  // Stops if playing and closes the device.
  void Release();
  bool IsPlaying() const {
    return server_ ? server_->IsOpen() && server_->Started()
                   : stream_.IsOpen() && !muted_.load(std::memory_order_relaxed);
  }
  bool DeviceOpen() const { return stream_.IsOpen() || (server_ && server_->IsOpen()); }
  // Empties the ring, forgets the end frame and puts the play position at byte 0. Only while
  // stopped.
  void Restart();

  // The material ends after `frame` frames written since the last Restart (see above).
  void SetEndFrame(std::uint64_t frame) { endFrame_.store(frame, std::memory_order_release); }
  // Every frame up to the end frame has gone to SDL's device, which plays out what it holds; on
  // the server, has been heard.
  bool EndPlayed() const;
  // Frames written since the last Restart, and the end frame (UINT64_MAX while none is set).
  std::uint64_t WrittenFrames() const { return written_.load(std::memory_order_relaxed); }
  std::uint64_t EndFrame() const { return endFrame_.load(std::memory_order_relaxed); }
  // The material goes on past the end frame after all: `data` replaces what the ring holds from
  // the end frame to the last frame written (exactly that many bytes) and the end is forgotten,
  // so the callback plays on into it without a break. Refused, changing nothing, when no end is
  // set or the callback has come within `marginFrames` of it: it may be playing silence there
  // already.
  bool ContinueAfterEnd(const std::uint8_t* data, std::uint32_t bytes, std::uint64_t marginFrames);
  // Sets the end frame again at `frame`, which the callback must not have come within
  // `marginFrames` of; false (nothing changed) once it has.
  bool EndAgainAt(std::uint64_t frame, std::uint64_t marginFrames);
  // The frame being heard, counted from the last Restart (see PlayPosition).
  std::uint64_t HeardFrames() const { return HeardFrame(); }

  // Byte offset in the ring of the frame being heard: what the callback has taken, less what
  // the output is estimated to hold still. While stopped: where Play starts.
  std::uint32_t PlayPosition() const;
  // Where the next write must go: the byte after the last one written, round the ring.
  std::uint32_t WritePosition() const;

  // Copies `bytes` (whole frames) to the ring at `offset`, which must be WritePosition().
  int Write(std::uint32_t offset, const std::uint8_t* data, std::uint32_t bytes);

  int SetFrequency(std::uint32_t hertz);
  std::uint32_t Frequency() const { return frequency_.load(std::memory_order_relaxed); }

  // The device went away while playing (on the server: also while stopped).
  bool Lost() const;

  // Pulls `frames` frames of 16-bit stereo at the device rate (the format's own rate while
  // the device is closed) and advances the play position, exactly as the device callback does
  // when playing. Only while stopped; it lets a caller drain the ring at its own pace.
  void Render(std::int16_t* stereo, int frames);

 private:
  LoopingBuffer(AudioOutputDevice& device, const PcmFormat& format, std::uint32_t bytes);
  static void RenderCallback(void* self, std::int16_t* stereo, int frames);
  // Closes the server's stream while stopped; the next Play starts from the frame heard last.
  void CloseServerStream();
  void Pull(std::int16_t* stereo, int frames);
  // The server's write callback: the ring's frames as they are, silence where there are none.
  static void FeedCallback(void* self, std::uint8_t* out, std::size_t bytes);
  std::uint64_t LatencyFrames() const;
  // The frame being heard (see PlayPosition).
  std::uint64_t HeardFrame() const;
  // On the server: the frame the clock allows to be heard at most, counting from the last start
  // or change of frequency at the frequency since.
  std::uint64_t ClockBound() const;

  AudioOutputDevice& device_;
  const PcmFormat format_;
  const std::uint32_t bytes_;
  const std::uint32_t ringFrames_;
  const std::unique_ptr<std::uint8_t[]> ring_;

  std::atomic<std::uint64_t> written_{0};  // frames, owner → callback
  std::atomic<std::uint64_t> played_{0};   // frames, callback → owner
  std::atomic<std::uint32_t> frequency_;
  std::atomic<std::uint64_t> endFrame_{UINT64_MAX};
  // Set by Stop under the device lock; the callback then plays silence and leaves the rest.
  std::atomic<bool> muted_{false};
  // The fraction of a frame between played_ and the exact resampling position. Only the
  // callback touches it while playing, only the owner while stopped.
  std::uint32_t fraction_ = 0;
  int deviceRate_;
  std::uint64_t playStart_ = 0;  // the frame heard when Play last started the callback
  SdlOutputStream stream_;
  // The device's stream on the server, when the device is one of its sinks (null otherwise).
  PulsePlayback* const server_;
  // The frame heard when the server's stream last stopped: the cursor while it is stopped.
  std::uint64_t stoppedAt_ = 0;
  // The frame last found heard while the server's stream plays (owner only).
  mutable std::uint64_t lastHeard_ = 0;
  // Where the clock bound counts from: a frame and its moment (CLOCK_MONOTONIC, owner only).
  std::uint64_t clockFrame_ = 0;
  std::int64_t clockNs_ = 0;
};

}  // namespace plitkon
