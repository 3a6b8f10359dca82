#pragma once
// A sound file decoded to interleaved PCM through FFmpeg (libavformat, libavcodec,
// libswresample), block by block, with the stream time of every block.
//
// Threading: one object belongs to one thread at a time; nothing here is shared, blocks on
// anything but the file, or calls back. The playback thread owns the music's decoder.
//
// The PCM format is fixed when the file opens: the source's own rate; one channel for a mono
// source, two for everything else (more than two are mixed down to stereo); unsigned 8-bit for
// 8-bit sources, signed 16-bit for every other sample type.

#include "platform/PcmFormat.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace plitkon {

class AudioDecoder {
 public:
  AudioDecoder();
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // Opens the first audio stream of the file. On success Format() and Duration() describe it
  // and reading starts at time 0. On failure (no file, no audio stream, no decoder) returns
  // false and the object is closed. Opening again closes the previous file first.
  bool Open(const QString& path);
  // The same, with the PCM converted to `format` whatever the file's own: the next file of an
  // output that plays on in the format it has.
  bool Open(const QString& path, const PcmFormat& format);
  void Close();
  bool IsOpen() const;

  PcmFormat Format() const;
  // The length the container reports, in 100-ns units; 0 when it reports none.
  std::int64_t Duration() const;

  // Decodes into dst up to `bytes` (rounded down to whole frames) and returns the number of
  // bytes written: the full count while the stream lasts, fewer for the block in which it ends,
  // 0 once it has ended. A decoding failure in the middle of the file ends the stream there
  // (a damaged packet alone is skipped). On a result above 0, start and end receive the stream
  // times of the first byte and of the byte after the last, in 100-ns units.
  int Read(std::uint8_t* dst, int bytes, std::int64_t* start, std::int64_t* end);

  // Moves to `time` (100-ns units, from the start of the file); the next Read starts there,
  // exactly when the container gives time stamps. Returns false when the container cannot seek;
  // the position is then unchanged.
  bool Seek(std::int64_t time);

 private:
  bool Open(const QString& path, const PcmFormat* format);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace plitkon
