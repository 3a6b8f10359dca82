#include "music/StreamPlayback.h"
#include "music/PlayerState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace plitkon {

namespace {

constexpr int kMinBufferMs = 4000;
constexpr int kMaxBufferMs = 15000;
constexpr int kSegmentMs = 1000;
constexpr int kTickMs = 100;  // the playback thread's tick, which one picture covers

std::int64_t Ms(std::int64_t time) { return time / kTimeUnitsPerMs; }

}  // namespace

StreamOutputError::StreamOutputError(int code)
    : std::runtime_error(("Ошибка DirectSound: " + std::to_string(code))), code_(code) {}

QString StreamOutputError::Text() const { return QString::fromUtf8(what()); }

StreamPlayback::StreamPlayback(SamplePicture& picture) : picture_(picture) {}

StreamPlayback::~StreamPlayback() {
  // The buffer plays from the device's thread until it is stopped; it goes before the device.
  buffer_.reset();
  device_.reset();
}

void StreamPlayback::Fail(int code) { throw StreamOutputError(code); }

void StreamPlayback::SetBufferLength(int ms) {
  segmentCount_ = std::clamp(ms, kMinBufferMs, kMaxBufferMs) / kSegmentMs;
}

// ---- decoder ----

bool StreamPlayback::OpenStream(const QString& path) {
  ForgetSplice();
  crossed_ = false;
  heard_ = feeding_ = 0;
  AudioDecoder& decoder = Feeder();
  if (!decoder.Open(path)) {
    ReleaseStream();
    StopStream();
    return false;
  }
  streamFormat_ = decoder.Format();
  streamDuration_ = decoder.Duration();
  streamTime_ = 0;
  sampleStart_ = 0;
  sampleEnd_ = 0;
  return true;
}

void StreamPlayback::ReleaseStream() {
  ForgetSplice();
  Feeder().Close();
}

int StreamPlayback::ReadPcm(std::uint8_t* address, int count) {
  if (count == 0) return 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  const int read = Feeder().Read(address, count, &start, &end);
  if (read > 0) {
    sampleStart_ = start;
    sampleEnd_ = end;
  }
  streamTime_ = sampleEnd_;
  return std::max(read, 0);
}

bool StreamPlayback::SeekStream(std::int64_t time) {
  if (time == streamTime_) return true;
  time = std::clamp<std::int64_t>(time, 0, streamDuration_);
  if (!Feeder().Seek(time)) return false;
  streamTime_ = time;
  return true;
}

void StreamPlayback::PrepareBufferGeometry() {
  bufferFormat_ = streamFormat_;
  positionMap_.fill(MapPair{});
  mapHead_ = 0;
  segmentBytes_ = static_cast<std::uint32_t>(bufferFormat_.rate * kSegmentMs / 1000) *
                  static_cast<std::uint32_t>(bufferFormat_.BlockAlign());
  bufferBytes_ = segmentBytes_ * static_cast<std::uint32_t>(segmentCount_);
  streamLengthMs_ = static_cast<int>(Ms(streamDuration_));
}

// ---- output device and buffer ----

void StreamPlayback::EnumDevices() { deviceList_ = EnumerateMusicOutputs(); }

void StreamPlayback::CreateDevice() {
  if (device_ && device_->Lost()) {
    // The sound server went away: the next file plays on whatever output answers now, the
    // server started again or SDL.
    buffer_.reset();
    device_.reset();
    deviceList_.clear();
  }
  if (device_) return;
  if (deviceList_.empty()) EnumDevices();
  if (deviceList_.empty()) return;
  {
    std::lock_guard lock(deviceNameMutex_);
    outputDeviceName_ = deviceList_.front().description;
  }
  auto device = std::make_unique<AudioOutputDevice>(deviceList_.front());
  if (!device->Ready()) {
    // Listed but not answering (a server gone in between): the next file asks again.
    deviceList_.clear();
    Fail(kAudioNoSubsystem);
  }
  device_ = std::move(device);
}

void StreamPlayback::CreateBuffer() {
  CreateDevice();
  if (!device_) Fail(kAudioNoDevice);
  if (buffer_) return;
  const int result = LoopingBuffer::Create(*device_, bufferFormat_, bufferBytes_, buffer_);
  if (result != kAudioOk) Fail(result);
  bufferMirror_.reset(new std::uint8_t[bufferBytes_]());
}

void StreamPlayback::ReleaseBuffer() {
  buffer_.reset();
  bufferMirror_.reset();
}

std::uint32_t StreamPlayback::BufferFrequency() const { return buffer_ ? buffer_->Frequency() : 0; }

std::uint32_t StreamPlayback::PlayCursor() const { return buffer_ && device_ ? buffer_->PlayPosition() : 0; }

QString StreamPlayback::OutputDeviceName() const {
  std::lock_guard lock(deviceNameMutex_);
  return outputDeviceName_;
}

// ---- the ring ----

void StreamPlayback::AddPair(std::uint32_t position, std::int64_t timeMs) {
  positionMap_[static_cast<size_t>(mapHead_)] = {position, timeMs};
  mapHead_ = (mapHead_ + 1) % kPositionMapSize;
}

void StreamPlayback::FillBuffer(int minimumFree) {
  if (!buffer_ || !bufferMirror_ || segmentBytes_ == 0) return;
  if (buffer_->Lost()) Fail(kAudioDeviceLost);
  if (endReached_) return;
  const auto count = static_cast<std::uint32_t>(segmentCount_);
  const auto block = static_cast<std::uint32_t>(bufferFormat_.BlockAlign());
  if (segmentsWritten_ > 0) {
    const std::uint32_t free = (PlayCursor() / segmentBytes_ + count - segmentsWritten_ % count) % count;
    if (free < static_cast<std::uint32_t>(std::max(minimumFree, 1))) return;
  }
  for (;;) {
    const std::uint32_t playSegment = PlayCursor() / segmentBytes_;
    const std::uint32_t slot = segmentsWritten_ % count;
    if (playSegment == slot && segmentsWritten_ > 0) break;  // the ring is full
    const std::uint32_t base = slot * segmentBytes_;
    std::uint8_t* dest = bufferMirror_.get() + base;
    const int wanted = static_cast<int>(segmentBytes_);
    int n = ReadPcm(dest, wanted);
    // Only what the file really holds is mapped: material after its end is never to be heard,
    // and mapping it would push the pairs of a very short file out of the map.
    if (!endReached_) {
      if (slot == 0) AddPair(0, Ms(sampleStart_));
      AddPair(base + static_cast<std::uint32_t>(n), Ms(sampleEnd_));
    }
    if (n < wanted) {
      if (!endReached_) {
        endReached_ = true;
        ++endsFound_;
        endStreamMs_ = static_cast<int>(Ms(sampleEnd_));
        // The ring goes silent exactly there: what follows in it is never heard.
        endFrame_ = static_cast<std::uint64_t>(segmentsWritten_) * (segmentBytes_ / block) +
                    static_cast<std::uint64_t>(n) / block;
        buffer_->SetEndFrame(endFrame_);
        ComputeEndTick();
      }
      // The rest of the ring is filled from the start of the file again.
      while (n < wanted) {
        SeekStream(0);
        const int m = ReadPcm(dest + n, wanted - n);
        if (m == 0) break;
        n += m;
      }
    }
    const int result = buffer_->Write(base, dest, segmentBytes_);
    if (result != kAudioOk) Fail(result);
    ++segmentsWritten_;
    if (endReached_) break;
  }
}

int StreamPlayback::PositionFromCursor(std::uint32_t position) {
  for (int k = 1; k < kPositionMapSize; ++k) {
    const MapPair& newer =
        positionMap_[static_cast<size_t>((mapHead_ - k + kPositionMapSize) % kPositionMapSize)];
    const MapPair& older =
        positionMap_[static_cast<size_t>((mapHead_ - k - 1 + kPositionMapSize) % kPositionMapSize)];
    if (older.position <= position && position < newer.position) {
      const double span = static_cast<double>(newer.timeMs - older.timeMs) *
                          static_cast<double>(position - older.position) /
                          static_cast<double>(newer.position - older.position);
      return static_cast<int>(std::trunc(static_cast<double>(older.timeMs) + span));
    }
  }
  const int end = endStreamMs_;
  StopStream();
  return end;
}

void StreamPlayback::ComputeEndTick() {
  if (!endReached_ || !bufferPlaying_ || !buffer_) return;
  if (spliced_) {
    // The end is the spliced file's, while the one before it is still heard: counted in
    // frames, as the stream times of the two do not follow on.
    const std::uint64_t heard = buffer_->HeardFrames();
    const std::uint64_t remaining = endFrame_ > heard ? endFrame_ - heard : 0;
    endTick_ = SystemTick() + static_cast<std::uint32_t>(remaining * 1000 / std::max<std::uint32_t>(buffer_->Frequency(), 1));
    if (endTick_ == 0) endTick_ = 1;
    CheckEnd();
    return;
  }
  const int heard = PositionFromCursor(PlayCursor());
  if (!bufferPlaying_) return;  // the cursor was past the mapped data: stopped already
  const std::int64_t remaining = static_cast<std::int64_t>(endStreamMs_) - heard;
  const std::int64_t wait = remaining * streamFormat_.rate / static_cast<std::int64_t>(buffer_->Frequency());
  endTick_ = SystemTick() + static_cast<std::uint32_t>(wait);
  if (endTick_ == 0) endTick_ = 1;  // 0 means "not computed"
  CheckEnd();
}

int StreamPlayback::MsUntilEndTick() const {
  std::uint32_t tick = endTick_;
  if (spliced_ && boundaryTick_ != 0 && (tick == 0 || static_cast<std::int32_t>(boundaryTick_ - tick) < 0))
    tick = boundaryTick_;
  if (tick == 0) return INT_MAX;
  return static_cast<std::int32_t>(tick - SystemTick());
}

void StreamPlayback::CheckEnd() {
  endPending_ = false;
  if (!bufferPlaying_ || bufferPaused_) return;
  if (spliced_) {
    // Nothing of the spliced file's end can be heard before its beginning.
    if (!buffer_ || buffer_->HeardFrames() < boundaryFrame_) {
      endPending_ = boundaryTick_ != 0;
      return;
    }
    Cross();
  }
  if (endTick_ == 0) return;
  // The ring knows when the file's last frame has gone to the device; stopping then loses
  // nothing, as the device plays out what it holds. The clock (compared as a signed distance,
  // so that the tick count may wrap in between) is the backstop for a device that stopped
  // taking frames.
  const auto late = static_cast<std::int32_t>(SystemTick() + kEndMarginMs - endTick_);
  if ((buffer_ && buffer_->EndPlayed()) || late >= kEndBackstopMs)
    StopStream();
  else
    endPending_ = true;
}

// ---- the next file ----

std::uint64_t StreamPlayback::ChangeMarginFrames() const {
  return static_cast<std::uint64_t>(std::max(bufferFormat_.rate, 1)) / 5;
}

bool StreamPlayback::SpliceNext(const QString& path) {
  if (!endReached_ || spliced_ || !buffer_ || !bufferMirror_ || segmentBytes_ == 0) return false;
  const std::uint64_t written = buffer_->WrittenFrames();
  if (buffer_->EndFrame() != endFrame_ || written < endFrame_) return false;
  const auto block = static_cast<std::uint64_t>(bufferFormat_.BlockAlign());
  const std::uint64_t ringFrames = bufferBytes_ / block;
  const auto offset = static_cast<std::uint32_t>((endFrame_ % ringFrames) * block);
  // The end's segment is the last one written, and segments never wrap round the ring: what
  // follows the end lies in one piece.
  const auto bytes = static_cast<std::uint32_t>((written - endFrame_) * block);
  const int next = 1 - heard_;
  AudioDecoder& decoder = decoders_[static_cast<size_t>(next)];
  if (!decoder.Open(path, bufferFormat_)) return false;
  std::int64_t start = 0;
  std::int64_t end = 0;
  const int read = bytes > 0 ? decoder.Read(bufferMirror_.get() + offset, static_cast<int>(bytes), &start, &end) : 0;
  if (read < static_cast<int>(bytes) || !buffer_->ContinueAfterEnd(bufferMirror_.get() + offset, bytes, ChangeMarginFrames())) {
    decoder.Close();
    return false;
  }
  // The stream time starts again at the splice.
  AddPair(offset, 0);
  if (bytes > 0) AddPair(offset + bytes, Ms(end));
  feeding_ = next;
  spliced_ = true;
  boundaryFrame_ = endFrame_;
  splicedDuration_ = decoder.Duration();
  endBeforeSpliceMs_ = endStreamMs_;
  sampleStart_ = start;
  sampleEnd_ = end;
  streamTime_ = end;
  endReached_ = false;
  endStreamMs_ = 0;
  endTick_ = 0;
  ComputeBoundaryTick();
  return true;
}

bool StreamPlayback::DropNext() {
  if (!spliced_ || !buffer_ || !buffer_->EndAgainAt(boundaryFrame_, ChangeMarginFrames())) return false;
  ForgetSplice();
  endReached_ = true;
  endFrame_ = boundaryFrame_;
  endStreamMs_ = endBeforeSpliceMs_;
  endTick_ = 0;
  ComputeEndTick();
  return true;
}

void StreamPlayback::ForgetSplice() {
  if (!spliced_) return;
  Feeder().Close();
  feeding_ = heard_;
  spliced_ = false;
  boundaryTick_ = 0;
  // The heard file's decoder stands where it ran out: a seek must really move it.
  streamTime_ = -1;
}

void StreamPlayback::ComputeBoundaryTick() {
  if (!spliced_ || !bufferPlaying_ || !buffer_) return;
  const std::uint64_t heard = buffer_->HeardFrames();
  const std::uint64_t remaining = boundaryFrame_ > heard ? boundaryFrame_ - heard : 0;
  boundaryTick_ = SystemTick() + static_cast<std::uint32_t>(remaining * 1000 / std::max<std::uint32_t>(buffer_->Frequency(), 1));
  if (boundaryTick_ == 0) boundaryTick_ = 1;
  CheckEnd();
}

void StreamPlayback::Cross() {
  decoders_[static_cast<size_t>(heard_)].Close();
  heard_ = feeding_;
  spliced_ = false;
  boundaryTick_ = 0;
  crossed_ = true;
  streamDuration_ = splicedDuration_;
  streamLengthMs_ = static_cast<int>(Ms(streamDuration_));
}

bool StreamPlayback::TakeCrossing() { return std::exchange(crossed_, false); }

void StreamPlayback::SetSpeed(int speed) {
  if (!buffer_ || !device_) return;
  // rate / 1000 × speed to the nearest integer, a half to the even neighbour; in integers,
  // because the rate in thousands is rarely exact in binary and would tip the halves.
  const std::int64_t product = static_cast<std::int64_t>(bufferFormat_.rate) * speed;
  std::int64_t wanted = product / 1000;
  const std::int64_t rest = product % 1000;
  if (rest > 500 || (rest == 500 && wanted % 2 != 0)) ++wanted;
  if (rest < -500 || (rest == -500 && wanted % 2 != 0)) --wanted;
  const auto frequency = static_cast<std::uint32_t>(std::clamp<std::int64_t>(wanted, 0, UINT32_MAX));
  if (buffer_->Frequency() == frequency) return;
  const int result = buffer_->SetFrequency(frequency);
  if (result != kAudioOk) Fail(result);
  ComputeBoundaryTick();
  ComputeEndTick();
}

void StreamPlayback::StartPlayback(int speed) {
  try {
    if (!bufferPlaying_) {
      CreateBuffer();
      buffer_->Restart();
      FillBuffer();
      // The old interface's buffer volume 0 meant no attenuation, which is all this buffer does.
    }
    bufferPlaying_ = true;
    bufferPaused_ = false;
    SetSpeed(speed);
    const int result = buffer_->Play();
    if (result != kAudioOk) Fail(result);
    ComputeBoundaryTick();
    ComputeEndTick();
    streamRunning_ = true;
  } catch (...) {
    // A start that failed must not read as playing, or the file would never be over.
    StopStream();
    throw;
  }
}

void StreamPlayback::PauseStream() {
  if (!bufferPlaying_ || bufferPaused_) return;
  bufferPaused_ = true;
  if (buffer_) buffer_->Stop();
  quietSince_ = SystemTick();
}

bool StreamPlayback::OutputHeld() const { return buffer_ && buffer_->DeviceOpen(); }

void StreamPlayback::ReleaseIdleOutput() {
  if (!buffer_ || !buffer_->DeviceOpen() || (bufferPlaying_ && !bufferPaused_)) return;
  if (static_cast<std::int32_t>(SystemTick() - quietSince_) >= kIdleReleaseMs) buffer_->Release();
}

void StreamPlayback::StopStream() {
  ForgetSplice();
  streamRunning_ = false;
  if (buffer_) buffer_->Stop();
  if (bufferPlaying_ && !bufferPaused_) quietSince_ = SystemTick();
  bufferPlaying_ = false;
  bufferPaused_ = false;
  endPending_ = false;
  endReached_ = false;
  endStreamMs_ = 0;
  endTick_ = 0;
  segmentsWritten_ = 0;
  // The ring is refilled from its first segment before it plays again; pairs of the old fill
  // would otherwise map bytes that the new fill leaves unmapped after the end of the file.
  positionMap_.fill(MapPair{});
  mapHead_ = 0;
  SeekStream(0);
}

// ---- the sample picture ----

void StreamPlayback::SampleScope() {
  if (!bufferPlaying_) return;
  if (!bufferMirror_ || bufferBytes_ == 0) {
    StopStream();
    return;
  }
  const int frames = bufferFormat_.rate * kTickMs / 1000;
  const int step = std::max(1, frames / (SamplePicture::kColumns - 1));
  const int channels = bufferFormat_.channels > 1 ? 2 : 1;
  const int sampleBytes = bufferFormat_.bits / 8;
  const auto block = static_cast<std::uint32_t>(bufferFormat_.BlockAlign());
  const int offset = bufferFormat_.bits == 8 ? 0 : 128;
  const std::uint8_t* mirror = bufferMirror_.get();
  const std::uint32_t cursor = PlayCursor();
  SamplePicture::Levels peak = picture_.ScopePeak();
  for (int c = 0; c < channels; ++c) {
    // The most significant byte of channel c in the frame after the cursor.
    std::uint32_t p = cursor + block + static_cast<std::uint32_t>(c * sampleBytes + sampleBytes - 1);
    std::uint8_t peakMax = 0;
    std::uint8_t peakMin = 255;
    for (int column = 0; column < SamplePicture::kColumns; ++column) {
      std::uint8_t high = 0;
      std::uint8_t low = 255;
      for (int s = 0; s < step; ++s) {
        while (p >= bufferBytes_) p -= bufferBytes_;
        const auto v = static_cast<std::uint8_t>((mirror[p] + offset) & 0xff);
        high = std::max(high, v);
        low = std::min(low, v);
        p += block;
      }
      SamplePicture::Levels levels = picture_.Column(column);
      levels[static_cast<size_t>(2 * c)] = high;
      levels[static_cast<size_t>(2 * c + 1)] = low;
      picture_.SetColumn(column, levels);
      peakMax = std::max(peakMax, high);
      peakMin = std::min(peakMin, low);
    }
    peak[static_cast<size_t>(2 * c)] = peakMax;
    peak[static_cast<size_t>(2 * c + 1)] = peakMin;
  }
  picture_.SetPeak(peak);
  picture_.Publish();
}

void StreamPlayback::ResetScope() { picture_.Reset(); }

}  // namespace plitkon
