#pragma once
// The stream path of the music engine: one sound file decoded to PCM (AudioDecoder) into a
// mirror block and copied, one second at a time, into a looping output buffer (LoopingBuffer)
// of 12 such segments. It keeps a map from ring bytes to stream time, so it knows what is being
// heard; it finds the end of the file while the decoder is still 7 to 11 s ahead, marks it in the
// ring so that nothing after it is heard, and stops the buffer once the ring has played up to
// it; it plays faster or slower by the buffer's frequency; and it
// draws the sample picture around the play position.
//
// Gapless: once the end is in the ring, the next file may be spliced in right after the last
// frame (SpliceNext), decoded to the ring's format, so the output plays on without a stop. It is
// the current file only once its first frame is heard (TakeCrossing); until then it can be
// taken out again (DropNext), and a stop, seek or close drops it.
//
// Contract with the playback thread, which owns the one StreamPlayback:
// - Every method is called on that thread, except StreamActive() and OutputDeviceName(), which
//   any thread may read. The sample picture goes to the SamplePicture given at construction,
//   which the user-interface thread reads on its own terms (see StreamScope.h).
// - Per file: OpenStream, PrepareBufferGeometry, StartPlayback(speed). On every tick while
//   StreamRunning() && !BufferPaused(): FillBuffer when BufferPlaying() (and SampleScope when a
//   window wants a picture); StreamRunning is cleared when BufferPlaying() is false. While
//   EndPending() is set, CheckEnd every 10 ms from shortly before EndTick (MsUntilEndTick);
//   ReleaseIdleOutput on every tick. Close: StopStream, ReleaseStream, ResetScope,
//   ReleaseBuffer. Pause: PauseStream; resume: StartPlayback (no refill). Seek: PauseStream,
//   then StopStream, SeekStream and StartPlayback, which refills the ring from there.
// - Calls that reach the output device or buffer throw StreamOutputError when it fails:
//   CreateDevice, CreateBuffer, FillBuffer, StartPlayback and SetSpeed. StartPlayback stops the
//   stream path before it throws, so a failed start reads as stopped. A FillBuffer error on a
//   tick is the caller's to catch; StopStream then ends the file.
// - Nothing here blocks beyond the decoder's file reads and the opening and closing of the
//   output device; nothing is allocated per tick.

#include "music/StreamScope.h"
#include "platform/AudioDecoder.h"
#include "platform/AudioOutput.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace plitkon {

// A failure of the output device or buffer; the text carries the layer's result code.
class StreamOutputError : public std::runtime_error {
 public:
  explicit StreamOutputError(int code);
  int Code() const { return code_; }
  QString Text() const;

 private:
  int code_;
};

class StreamPlayback {
 public:
  static constexpr int kPositionMapSize = 100;
  static constexpr std::uint32_t kEndMarginMs = 20;
  // How long past the computed end tick the stream path waits for the ring to report its
  // last frame played before it stops anyway.
  static constexpr std::int32_t kEndBackstopMs = 500;
  static constexpr std::int32_t kIdleReleaseMs = 2000;

  explicit StreamPlayback(SamplePicture& picture);
  ~StreamPlayback();
  StreamPlayback(const StreamPlayback&) = delete;
  StreamPlayback& operator=(const StreamPlayback&) = delete;

  // Ring length: `ms` rounded down to whole seconds, held within 4..15 s. 12 s until set.
  void SetBufferLength(int ms);

  // Decoder.
  bool OpenStream(const QString& path);
  // Continues the ring with the file at path straight after the current one's last frame,
  // converted to the ring's format: what the ring holds after the end is written over and the
  // end lifted. False, leaving the end as it was, when the end is not in the ring yet, a file is
  // spliced in already, the file does not open or is shorter than the rest of the end's
  // segment, or the output has come too near the end to take it without a break.
  bool SpliceNext(const QString& path);
  // Takes the spliced file out before it is heard: the current one ends where it did. False
  // when none is spliced in or the output has taken its first frames already.
  bool DropNext();
  bool NextSpliced() const { return spliced_; }
  // True once after the spliced file's first frame has been heard: it is the current file now
  // (length, position, end), the one before is closed.
  bool TakeCrossing();
  // How many times the end of a file has come into the ring since the start: the moment to
  // choose the next file.
  int EndsFound() const { return endsFound_; }
  void ReleaseStream();
  int ReadPcm(std::uint8_t* address, int count);
  // Moves the decoder; false when it cannot seek (nothing changes then).
  bool SeekStream(std::int64_t time);

  // Sizes the ring for the open file and empties the position map.
  void PrepareBufferGeometry();

  // Output.
  void EnumDevices();
  void CreateDevice();
  void CreateBuffer();
  void ReleaseBuffer();

  // Decodes into every segment the cursor has left, once at least `minimumFree` of them have
  // (the first fill of a start takes them all). Nothing once the file's end is in the ring:
  // what would follow it is never heard.
  void FillBuffer(int minimumFree = 1);
  void StartPlayback(int speed);
  // Mutes the ring at once; the output device stays open for a quick resume or seek.
  void PauseStream();
  // Closes the output device once nothing has played for kIdleReleaseMs: an open device
  // costs processor time even when silent. On every tick; the next start opens it again.
  void ReleaseIdleOutput();
  void StopStream();
  void SetSpeed(int speed);

  std::uint32_t PlayCursor() const;
  // Stream time in ms heard at ring byte `position`; outside the mapped data the end of the
  // file, and the stream path stops.
  int PositionFromCursor(std::uint32_t position);
  void ComputeEndTick();
  void CheckEnd();
  // Milliseconds until the computed end tick (negative once past; INT_MAX while none is).
  int MsUntilEndTick() const;

  void SampleScope();
  void ResetScope();

  // State the engine reads (playback thread).
  bool StreamRunning() const { return streamRunning_; }
  void SetStreamRunning(bool running) { streamRunning_ = running; }
  bool BufferPlaying() const { return bufferPlaying_; }
  bool BufferPaused() const { return bufferPaused_; }
  bool EndPending() const { return endPending_; }
  // The end of the file feeding the ring has been decoded into it.
  bool EndInRing() const { return endReached_; }
  // An output device is held (playing, paused, or waiting for its idle release).
  bool OutputHeld() const;
  // Stream time of the decoder feeding the ring (the spliced file's once there is one).
  std::int64_t StreamTime() const { return streamTime_; }
  int StreamLengthMs() const { return streamLengthMs_; }
  int EndStreamMs() const { return endStreamMs_; }
  std::uint32_t EndTick() const { return endTick_; }
  int OutRate() const { return bufferFormat_.rate; }
  int OutChannels() const { return bufferFormat_.channels; }
  int SegmentCount() const { return segmentCount_; }
  std::uint32_t SegmentBytes() const { return segmentBytes_; }
  std::uint32_t BufferBytes() const { return bufferBytes_; }
  std::uint32_t SegmentsWritten() const { return segmentsWritten_; }
  // The buffer's frequency (0 without a buffer).
  std::uint32_t BufferFrequency() const;
  const std::vector<AudioOutputInfo>& DeviceList() const { return deviceList_; }
  // The ring itself, for callers that drain it at their own pace (LoopingBuffer::Render).
  LoopingBuffer* OutputBuffer() { return buffer_.get(); }

  // Shared with the user-interface thread.
  bool StreamActive() const { return streamActive_.load(std::memory_order_acquire); }
  void SetStreamActive(bool active) { streamActive_.store(active, std::memory_order_release); }
  QString OutputDeviceName() const;

 private:
  struct MapPair {
    std::uint32_t position = 0;  // byte in the ring
    std::int64_t timeMs = 0;     // stream time
  };
  void AddPair(std::uint32_t position, std::int64_t timeMs);
  [[noreturn]] static void Fail(int code);
  AudioDecoder& Feeder() { return decoders_[static_cast<size_t>(feeding_)]; }
  // The spliced file's first frame is heard from then on (boundaryTick_); with CheckEnd.
  void ComputeBoundaryTick();
  void Cross();
  // Closes the spliced file; the decoder of the heard one feeds again.
  void ForgetSplice();
  // Output frames of 200 ms: how near the output may have come to a frame the ring's
  // material is changed at.
  std::uint64_t ChangeMarginFrames() const;

  SamplePicture& picture_;
  // The heard file's decoder and, while a next file is spliced in, that file's, which feeds
  // the ring.
  std::array<AudioDecoder, 2> decoders_;
  int heard_ = 0;
  int feeding_ = 0;
  bool spliced_ = false;
  bool crossed_ = false;
  std::uint64_t boundaryFrame_ = 0;  // the spliced file's first frame in the ring
  std::uint32_t boundaryTick_ = 0;
  std::int64_t splicedDuration_ = 0;
  int endBeforeSpliceMs_ = 0;
  std::uint64_t endFrame_ = 0;  // where the end was last marked in the ring
  int endsFound_ = 0;

  PcmFormat streamFormat_;
  PcmFormat bufferFormat_;
  std::int64_t streamDuration_ = 0;
  int streamLengthMs_ = 0;
  std::int64_t streamTime_ = 0;
  std::int64_t sampleStart_ = 0;
  std::int64_t sampleEnd_ = 0;

  int segmentCount_ = 12;
  std::uint32_t segmentBytes_ = 0;
  std::uint32_t bufferBytes_ = 0;
  std::unique_ptr<std::uint8_t[]> bufferMirror_;
  std::uint32_t segmentsWritten_ = 0;
  std::array<MapPair, kPositionMapSize> positionMap_{};
  int mapHead_ = 0;

  // The decoder has run out once since the last restart. EndStreamMs alone cannot say so: a
  // file that yields nothing at all ends at 0 ms.
  bool endReached_ = false;
  int endStreamMs_ = 0;
  std::uint32_t endTick_ = 0;
  bool endPending_ = false;
  bool streamRunning_ = false;
  bool bufferPlaying_ = false;
  bool bufferPaused_ = false;
  std::uint32_t quietSince_ = 0;  // system tick of the last pause or stop

  std::vector<AudioOutputInfo> deviceList_;
  std::unique_ptr<AudioOutputDevice> device_;
  std::unique_ptr<LoopingBuffer> buffer_;

  std::atomic<bool> streamActive_{false};
  mutable std::mutex deviceNameMutex_;
  QString outputDeviceName_;
};

}  // namespace plitkon
