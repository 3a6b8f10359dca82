// The stream path's own cost: a 5-minute 44.1 kHz stereo MP3 decoded into the mirror and the
// ring, the ring drained one segment at a time by the benchmark (through the same render code
// the device callback runs) as fast as it goes, beside FFmpeg decoding the same file alone.
// The "ratio" counter is the stream path's processor time over the decoder's own (processor
// time, because the machine that runs it is shared).

#include <benchmark/benchmark.h>

#include "music/StreamPlayback.h"
#include "platform/audio_fixtures.h"

#include <QTemporaryDir>

#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using namespace plitkon;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A signal with some body to it, so the encoder spends its bits as on music: three tones that
// wander, and a little noise.
double MusicLike(std::int64_t frame, int channel) {
  const double t = double(frame) / 44100;
  std::uint32_t noise =
      static_cast<std::uint32_t>(frame * 2654435761u + static_cast<std::uint32_t>(channel) * 40503u);
  noise ^= noise >> 13;
  return 0.25 * std::sin(2 * M_PI * (220 + 30 * std::sin(t / 3)) * t) +
         0.15 * std::sin(2 * M_PI * (554 + channel * 3) * t) +
         0.1 * std::sin(2 * M_PI * 1318 * t * (1 + 0.01 * std::sin(t))) +
         0.05 * (double(noise & 0xffff) / 32768 - 1);
}

const QString& FiveMinuteMp3() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.filePath(QStringLiteral("five-minutes.mp3"));
    if (!audio_fixtures::EncodeFile(p, {"mp3", AV_CODEC_ID_MP3, 44100, 2}, 300LL * 44100, MusicLike))
      std::abort();
    return p;
  }();
  return path;
}

// Decodes every packet of the file, as FFmpeg's own example does, and nothing more.
std::int64_t DecodeAlone(const QString& path) {
  AVFormatContext* format = nullptr;
  const QByteArray name = path.toLocal8Bit();
  if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0) std::abort();
  avformat_find_stream_info(format, nullptr);
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
  avcodec_open2(context, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::int64_t samples = 0;
  auto receive = [&] {
    while (avcodec_receive_frame(context, frame) == 0) {
      samples += frame->nb_samples;
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) avcodec_send_packet(context, packet);
    av_packet_unref(packet);
    receive();
  }
  avcodec_send_packet(context, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  avformat_close_input(&format);
  return samples;
}

void BM_FfmpegDecodeAlone(benchmark::State& state) {
  const QString& path = FiveMinuteMp3();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeAlone(path));
  state.SetLabel("5 min MP3");
}
BENCHMARK(BM_FfmpegDecodeAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

// Returns the processor seconds the stream path took to decode the whole file into the ring.
double StreamThroughTheRing(const QString& path) {
  const double start = ThreadSeconds();
  SamplePicture picture;
  StreamPlayback stream(picture);
  if (!stream.OpenStream(path)) std::abort();
  stream.PrepareBufferGeometry();
  stream.CreateBuffer();
  LoopingBuffer* ring = stream.OutputBuffer();
  ring->Restart();
  const int frames = stream.OutRate();  // one segment
  static std::vector<std::int16_t> drained(static_cast<size_t>(2 * frames));
  stream.FillBuffer();
  while (stream.EndStreamMs() == 0) {
    ring->Render(drained.data(), frames);
    stream.FillBuffer();
  }
  benchmark::DoNotOptimize(drained.data());
  return ThreadSeconds() - start;
}

void BM_StreamPathDecodeAndFill(benchmark::State& state) {
  const QString& path = FiveMinuteMp3();
  audio_fixtures::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  double stream = 0;
  double alone = 0;
  for (auto _ : state) {
    stream += StreamThroughTheRing(path);
    state.PauseTiming();
    const double start = ThreadSeconds();
    benchmark::DoNotOptimize(DecodeAlone(path));
    alone += ThreadSeconds() - start;
    state.ResumeTiming();
  }
  state.counters["ratio"] = stream / alone;
  state.SetLabel("5 min MP3, 12 s ring");
}
BENCHMARK(BM_StreamPathDecodeAndFill)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
