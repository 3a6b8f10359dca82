#include "platform/AudioDecoder.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

namespace plitkon {

namespace {

constexpr AVRational kTimeBase100ns{1, static_cast<int>(kTimeUnitsPerSecond)};
// A run of damaged packets this long means the file is not going to recover.
constexpr int kMaxDamagedPacketsInARow = 64;

}  // namespace

struct AudioDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* converter = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int streamIndex = -1;
  AVRational streamTimeBase{1, 1};
  std::int64_t streamStart = 0;  // the stream's first time stamp, in its time base

  PcmFormat out;
  AVSampleFormat outSampleFormat = AV_SAMPLE_FMT_S16;
  AVChannelLayout outLayout{};
  // What the converter was set up for; a decoder may change its output mid-stream. The layout
  // is kept as the decoder gave it (frameLayout) and as the converter takes it (inLayout: an
  // unspecified order becomes the usual layout of that many channels).
  AVSampleFormat inSampleFormat = AV_SAMPLE_FMT_NONE;
  AVChannelLayout frameLayout{};
  AVChannelLayout inLayout{};
  int inRate = 0;
  std::int64_t duration = 0;

  // Converted samples of the last decoded frame that Read has not handed out yet.
  std::vector<std::uint8_t> staging;
  int stagingOffset = 0;  // bytes
  int stagingSize = 0;    // bytes

  // Stream time of the next byte Read hands out: base + delivered frames.
  std::int64_t baseTime = 0;
  std::int64_t deliveredFrames = 0;
  // After a seek the demuxer lands on a packet at or before the target; decoded frames are
  // trimmed up to it.
  bool trimToBase = false;
  bool drained = false;  // the decoder has given everything; Read returns 0
  bool flushed = false;  // what the converter held back at the end has been handed out

  ~State() {
    swr_free(&converter);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    av_packet_free(&packet);
    av_frame_free(&frame);
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&frameLayout);
    av_channel_layout_uninit(&inLayout);
  }

  bool SetUpConverter(AVSampleFormat sampleFormat, const AVChannelLayout& layout, int rate) {
    av_channel_layout_uninit(&inLayout);
    if (av_channel_layout_copy(&frameLayout, &layout) < 0) return false;
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&layout) == 0)
      av_channel_layout_default(&inLayout, layout.nb_channels);
    else if (av_channel_layout_copy(&inLayout, &layout) < 0)
      return false;
    inSampleFormat = sampleFormat;
    inRate = rate;
    swr_free(&converter);
    if (swr_alloc_set_opts2(&converter, &outLayout, outSampleFormat, out.rate, &inLayout, sampleFormat, rate,
                            0, nullptr) < 0)
      return false;
    return swr_init(converter) >= 0;
  }

  std::int64_t FrameTime(std::int64_t frames) const {
    return baseTime + av_rescale(frames, kTimeUnitsPerSecond, out.rate);
  }

  // Decodes the next frame into `staging`. False at the end of the stream or on failure.
  bool DecodeNextFrame() {
    int damaged = 0;
    for (;;) {
      int got = avcodec_receive_frame(codec, frame);
      if (got == 0) {
        const bool converted = ConvertFrame();
        av_frame_unref(frame);
        if (!converted) return false;
        if (stagingSize > 0) return true;
        continue;  // trimmed away entirely
      }
      if (got == AVERROR_EOF) return FlushConverter();
      if (got != AVERROR(EAGAIN)) {
        if (got == AVERROR_INVALIDDATA && ++damaged < kMaxDamagedPacketsInARow) continue;
        return false;
      }
      // The decoder wants input.
      int read = av_read_frame(format, packet);
      if (read < 0) {
        // End of file or a read error: let the decoder give what it still holds.
        if (avcodec_send_packet(codec, nullptr) < 0) return false;
        continue;
      }
      if (packet->stream_index != streamIndex) {
        av_packet_unref(packet);
        continue;
      }
      int sent = avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
      if (sent == AVERROR_INVALIDDATA) {
        if (++damaged >= kMaxDamagedPacketsInARow) return false;
        continue;
      }
      if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
      if (sent == 0) damaged = 0;
    }
  }

  // A converter that changes the rate holds the last few samples back for its filter: at the
  // end of the stream they are asked for, or the file would end a little early.
  bool FlushConverter() {
    if (!converter || flushed) return false;
    flushed = true;
    const int room = swr_get_out_samples(converter, 0);
    if (room <= 0) return false;
    const int block = out.BlockAlign();
    const size_t needed = static_cast<size_t>(room) * static_cast<size_t>(block);
    if (staging.size() < needed) staging.resize(needed);
    std::uint8_t* target = staging.data();
    const int frames = swr_convert(converter, &target, room, nullptr, 0);
    stagingOffset = 0;
    stagingSize = std::max(frames, 0) * block;
    return stagingSize > 0;
  }

  bool ConvertFrame() {
    const auto sampleFormat = static_cast<AVSampleFormat>(frame->format);
    if (sampleFormat != inSampleFormat || frame->sample_rate != inRate ||
        av_channel_layout_compare(&frame->ch_layout, &frameLayout) != 0) {
      if (frame->ch_layout.nb_channels <= 0 || frame->sample_rate <= 0) return false;
      if (!SetUpConverter(sampleFormat, frame->ch_layout, frame->sample_rate)) return false;
    }
    const int room = swr_get_out_samples(converter, frame->nb_samples);
    if (room < 0) return false;
    const int block = out.BlockAlign();
    const size_t needed = static_cast<size_t>(room) * static_cast<size_t>(block);
    if (staging.size() < needed) staging.resize(needed);  // grows a few times, then never
    std::uint8_t* target = staging.data();
    const int frames = swr_convert(converter, &target, room,
                                   const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (frames < 0) return false;
    stagingOffset = 0;
    stagingSize = frames * block;
    if (trimToBase) {
      const std::int64_t pts = frame->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) {
        trimToBase = false;
      } else {
        const std::int64_t at = av_rescale_q(pts - streamStart, streamTimeBase, kTimeBase100ns);
        const std::int64_t early = av_rescale(baseTime - at, out.rate, kTimeUnitsPerSecond);
        if (early <= 0) {
          trimToBase = false;
        } else if (early >= frames) {
          stagingSize = 0;
        } else {
          stagingOffset = static_cast<int>(early) * block;
          stagingSize -= stagingOffset;
          trimToBase = false;
        }
      }
    }
    return true;
  }
};

AudioDecoder::AudioDecoder() {
  // The program keeps no log and tells the user of failures in its own words; FFmpeg's
  // remarks on odd files would only clutter the terminal.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}
AudioDecoder::~AudioDecoder() = default;

void AudioDecoder::Close() { state_.reset(); }

bool AudioDecoder::IsOpen() const { return state_ != nullptr; }

PcmFormat AudioDecoder::Format() const { return state_ ? state_->out : PcmFormat{}; }

std::int64_t AudioDecoder::Duration() const { return state_ ? state_->duration : 0; }

bool AudioDecoder::Open(const QString& path) { return Open(path, nullptr); }

bool AudioDecoder::Open(const QString& path, const PcmFormat& format) { return Open(path, &format); }

bool AudioDecoder::Open(const QString& path, const PcmFormat* format) {
  Close();
  auto s = std::make_unique<State>();
  const QByteArray name = QFile::encodeName(path);
  if (avformat_open_input(&s->format, name.constData(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(s->format, nullptr) < 0) return false;
  const AVCodec* decoder = nullptr;
  s->streamIndex = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (s->streamIndex < 0 || !decoder) return false;
  // Cover pictures and other streams would only be read and thrown away.
  for (unsigned i = 0; i < s->format->nb_streams; ++i)
    if (static_cast<int>(i) != s->streamIndex) s->format->streams[i]->discard = AVDISCARD_ALL;
  AVStream* stream = s->format->streams[s->streamIndex];
  s->streamTimeBase = stream->time_base;
  s->streamStart = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;

  s->codec = avcodec_alloc_context3(decoder);
  if (!s->codec) return false;
  if (avcodec_parameters_to_context(s->codec, stream->codecpar) < 0) return false;
  s->codec->pkt_timebase = stream->time_base;
  if (avcodec_open2(s->codec, decoder, nullptr) < 0) return false;

  const int channels = s->codec->ch_layout.nb_channels;
  if (channels <= 0 || s->codec->sample_rate <= 0) return false;
  const bool eightBit = av_get_bytes_per_sample(s->codec->sample_fmt) == 1;
  if (format) {
    s->out = *format;
  } else {
    s->out.rate = s->codec->sample_rate;
    s->out.channels = std::min(channels, 2);
    s->out.bits = eightBit ? 8 : 16;
  }
  s->outSampleFormat = s->out.bits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&s->outLayout, s->out.channels);
  // A few decoders name their sample type only with the first frame; the converter is then
  // set up there.
  if (s->codec->sample_fmt != AV_SAMPLE_FMT_NONE &&
      !s->SetUpConverter(s->codec->sample_fmt, s->codec->ch_layout, s->codec->sample_rate))
    return false;

  if (s->format->duration != AV_NOPTS_VALUE && s->format->duration > 0)
    s->duration = av_rescale_q(s->format->duration, av_get_time_base_q(), kTimeBase100ns);
  else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
    s->duration = av_rescale_q(stream->duration, stream->time_base, kTimeBase100ns);

  s->packet = av_packet_alloc();
  s->frame = av_frame_alloc();
  if (!s->packet || !s->frame) return false;
  state_ = std::move(s);
  return true;
}

int AudioDecoder::Read(std::uint8_t* dst, int bytes, std::int64_t* start, std::int64_t* end) {
  if (!state_ || !dst || bytes <= 0) return 0;
  State& s = *state_;
  const int block = s.out.BlockAlign();
  const int wanted = bytes - bytes % block;
  int filled = 0;
  while (filled < wanted && !s.drained) {
    if (s.stagingSize == 0 && !s.DecodeNextFrame()) {
      s.drained = true;
      break;
    }
    const int n = std::min(wanted - filled, s.stagingSize);
    std::memcpy(dst + filled, s.staging.data() + s.stagingOffset, static_cast<size_t>(n));
    filled += n;
    s.stagingOffset += n;
    s.stagingSize -= n;
  }
  if (filled > 0) {
    const std::int64_t frames = filled / block;
    if (start) *start = s.FrameTime(s.deliveredFrames);
    s.deliveredFrames += frames;
    if (end) *end = s.FrameTime(s.deliveredFrames);
  }
  return filled;
}

bool AudioDecoder::Seek(std::int64_t time) {
  if (!state_) return false;
  State& s = *state_;
  time = std::max<std::int64_t>(time, 0);
  const std::int64_t target = av_rescale_q(time, kTimeBase100ns, s.streamTimeBase) + s.streamStart;
  if (av_seek_frame(s.format, s.streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(s.codec);
  // Samples the converter still holds belong to the old position.
  if (s.converter && swr_init(s.converter) < 0) {
    state_.reset();
    return false;
  }
  s.stagingOffset = 0;
  s.stagingSize = 0;
  s.baseTime = time;
  s.deliveredFrames = 0;
  s.trimToBase = true;
  s.drained = false;
  s.flushed = false;
  return true;
}

}  // namespace plitkon
