#include "platform/PulseOutput.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace plitkon {

namespace {

void Forget(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

bool Finished(pa_operation* operation) {
  return !operation || pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
}

}  // namespace

// ---- PulseConnection ----

PulseConnection::Locked::Locked(const PulseConnection& connection) : loop_(connection.loop_) {
  if (loop_) pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Locked::~Locked() {
  if (loop_) pa_threaded_mainloop_unlock(loop_);
}

bool PulseConnection::Open(const char* threadName, int timeoutMs) {
  Close();
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  pa_threaded_mainloop_set_name(loop_, threadName);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Plitkon");
  if (!context_ || pa_threaded_mainloop_start(loop_) < 0) {
    Close();
    return false;
  }
  bool ready = false;
  {
    Locked lock(*this);
    pa_context_set_state_callback(context_, &PulseConnection::OnState, this);
    // Starting a sound server is not ours to do: without one the music goes through SDL.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      WaitLocked(
          [this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
          },
          timeoutMs);
      ready = pa_context_get_state(context_) == PA_CONTEXT_READY;
    }
  }
  if (!ready) Close();
  return ready;
}

void PulseConnection::Close() {
  if (!loop_) return;
  // With the event thread gone no callback can run while the rest is taken down.
  pa_threaded_mainloop_stop(loop_);
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

bool PulseConnection::Lost() const {
  if (!context_) return false;
  Locked lock(*this);
  return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
}

void PulseConnection::OnState(pa_context*, void* self) {
  // Wakes whoever waits: for the connection, or for an answer that will now never come.
  pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->loop_, 0);
}

bool PulseConnection::WaitLocked(const std::function<bool()>& done, int timeoutMs) {
  const pa_usec_t deadline = pa_rtclock_now() + static_cast<pa_usec_t>(std::max(timeoutMs, 0)) * 1000;
  // The loop has no timed wait of its own: a timer event wakes it at the deadline.
  pa_time_event* alarm = pa_context_rttime_new(
      context_, deadline,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
      },
      loop_);
  bool met = done();
  while (!met && pa_rtclock_now() < deadline && alarm) {
    pa_threaded_mainloop_wait(loop_);
    met = done();
  }
  if (alarm) pa_threaded_mainloop_get_api(loop_)->time_free(alarm);
  return met;
}

std::vector<PulseSinkInfo> PulseConnection::Sinks() {
  struct Query {
    pa_threaded_mainloop* loop;
    std::string defaultName;
    std::vector<PulseSinkInfo> sinks;
  } query{loop_, {}, {}};
  std::vector<PulseSinkInfo> list;
  if (!context_) return list;
  Locked lock(*this);
  pa_operation* server = pa_context_get_server_info(
      context_,
      [](pa_context*, const pa_server_info* info, void* data) {
        auto* q = static_cast<Query*>(data);
        if (info && info->default_sink_name) q->defaultName = info->default_sink_name;
        pa_threaded_mainloop_signal(q->loop, 0);
      },
      &query);
  WaitLocked([server] { return Finished(server); }, PulsePlayback::kOpenTimeoutMs);
  Forget(server);
  pa_operation* sinks = pa_context_get_sink_info_list(
      context_,
      [](pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* q = static_cast<Query*>(data);
        if (eol == 0 && info && info->name)
          q->sinks.push_back({QByteArray(info->name),
                              QString::fromUtf8(info->description ? info->description : info->name)});
        else
          pa_threaded_mainloop_signal(q->loop, 0);
      },
      &query);
  WaitLocked([sinks] { return Finished(sinks); }, PulsePlayback::kOpenTimeoutMs);
  Forget(sinks);
  if (query.sinks.empty()) return list;
  // A stream without a sink name goes where PULSE_SINK says, else to the server's default.
  const char* pinned = std::getenv("PULSE_SINK");
  const std::string target = pinned && *pinned ? std::string(pinned) : query.defaultName;
  const auto found = std::find_if(query.sinks.begin(), query.sinks.end(),
                                  [&](const PulseSinkInfo& s) { return s.name.toStdString() == target; });
  list.push_back({QByteArray(), (found != query.sinks.end() ? *found : query.sinks.front()).description});
  list.insert(list.end(), query.sinks.begin(), query.sinks.end());
  return list;
}

// ---- PulsePlayback ----

bool PulsePlayback::Open(PulseConnection& connection, const QByteArray& sink, const PcmFormat& format,
                         bool variableRate, FillFunction fill, void* context) {
  Close();
  if (!connection.IsOpen() || !fill) return false;
  connection_ = &connection;
  sink_ = sink;
  fill_ = fill;
  fillContext_ = context;
  started_.store(false, std::memory_order_relaxed);
  lost_.store(false, std::memory_order_relaxed);
  PulseConnection::Locked lock(connection);
  stream_ = ConnectLocked(format, variableRate);
  if (!stream_) return false;
  TakeFormat(format, variableRate);
  return true;
}

pa_stream* PulsePlayback::ConnectLocked(const PcmFormat& format, bool variableRate) {
  pa_sample_spec spec{};
  spec.format = format.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16NE;
  spec.rate = static_cast<std::uint32_t>(format.rate);
  spec.channels = static_cast<std::uint8_t>(format.channels);
  if ((format.bits != 8 && format.bits != 16) || !pa_sample_spec_valid(&spec)) return nullptr;
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(connection_->Context()))) return nullptr;
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
  pa_stream* stream = pa_stream_new_with_proplist(connection_->Context(), "Музыка", &spec, nullptr, properties);
  pa_proplist_free(properties);
  if (!stream) return nullptr;
  // Until it is ready a stream only wakes whoever waits for it: one that fails meanwhile is no
  // stream lost, only one not opened.
  pa_stream_set_state_callback(
      stream, [](pa_stream*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
      connection_->Loop());
  // The server holds kTargetMs and asks for kRequestMs at least. It starts playing only with a
  // full buffer (prebuf: the default, all of tlength), so that the first frame written is the
  // first heard, after the start and after every flush. Not ADJUST_LATENCY, which would take the
  // sink's latency out of the server's buffer: the sink gets its own (see kRequestMs).
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(pa_usec_t(kTargetMs) * 1000, &spec));
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(pa_usec_t(kRequestMs) * 1000, &spec));
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  // Timing reports only when asked for (LatencyLocked): libpulse's own would come ten times a
  // second and wake the event thread as often.
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_NOT_MONOTONIC |
      (variableRate ? PA_STREAM_VARIABLE_RATE : PA_STREAM_NOFLAGS));
  bool ready = pa_stream_connect_playback(stream, sink_.isEmpty() ? nullptr : sink_.constData(), &attributes,
                                          flags, nullptr, nullptr) >= 0;
  if (ready) {
    connection_->WaitLocked(
        [stream] {
          const pa_stream_state_t state = pa_stream_get_state(stream);
          return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        kOpenTimeoutMs);
    ready = pa_stream_get_state(stream) == PA_STREAM_READY;
  }
  if (!ready) {
    Disconnect(stream);
    return nullptr;
  }
  pa_stream_set_state_callback(stream, &PulsePlayback::OnState, this);
  pa_stream_set_write_callback(stream, &PulsePlayback::OnWrite, this);
  return stream;
}

void PulsePlayback::TakeFormat(const PcmFormat& format, bool variableRate) {
  format_ = format;
  frameBytes_ = static_cast<std::size_t>(format.BlockAlign());
  rate_ = static_cast<std::uint32_t>(format.rate);
  variableRate_ = variableRate;
  // A new stream has told nothing of its timing yet.
  timingAfterFlush_ = true;
  timingAskedUs_ = 0;
}

void PulsePlayback::Disconnect(pa_stream* stream) {
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
  pa_stream_unref(stream);
}

bool PulsePlayback::Replace(const PcmFormat& format, bool variableRate, const std::function<void()>& switchOver) {
  if (!stream_ || format.bits != format_.bits || format.channels != format_.channels) return false;
  PulseConnection::Locked lock(*connection_);
  if (!Usable()) return false;
  // The old stream plays on while the new one opens (the wait lets the event thread feed it).
  pa_stream* next = ConnectLocked(format, variableRate);
  if (!next) return false;
  if (!Usable()) {
    Disconnect(next);
    return false;
  }
  switchOver();
  ForgetTiming();
  pa_stream* old = stream_;
  stream_ = next;
  TakeFormat(format, variableRate);
  // One connection carries everything in order: the server has the new stream's material before
  // it starts it, and starts it before it lets the old one go. A sink that mixes a block in
  // between mixes both into it rather than neither; a card's sink takes that block back at once,
  // a null sink's monitor keeps it (a millisecond or two with a short-latency recorder).
  const bool started = started_.load(std::memory_order_relaxed);
  if (started && fill_) WriteRequested();
  if (started) Forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  Disconnect(old);
  if (started) RequestTimingLocked();
  return true;
}

void PulsePlayback::Close() {
  if (!stream_) return;
  PulseConnection::Locked lock(*connection_);
  CloseLocked();
}

void PulsePlayback::CloseLocked() {
  if (!stream_) return;
  started_.store(false, std::memory_order_relaxed);
  ForgetTiming();
  Disconnect(stream_);
  stream_ = nullptr;
}

void PulsePlayback::ForgetTiming() {
  if (!timing_) return;
  pa_operation_cancel(timing_);
  pa_operation_unref(timing_);
  timing_ = nullptr;
}

bool PulsePlayback::Bind(const PcmFormat& format, FillFunction fill, void* context) {
  if (!stream_ || !fill || format.bits != format_.bits || format.channels != format_.channels ||
      (!variableRate_ && static_cast<std::uint32_t>(format.rate) != rate_))
    return false;
  PulseConnection::Locked lock(*connection_);
  fill_ = fill;
  fillContext_ = context;
  return true;
}

void PulsePlayback::Unbind() {
  if (!stream_) return;
  PulseConnection::Locked lock(*connection_);
  if (started_.load(std::memory_order_relaxed)) return;
  fill_ = nullptr;
  fillContext_ = nullptr;
}

bool PulsePlayback::Usable() const {
  return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulsePlayback::Start() {
  if (!stream_) return;
  PulseConnection::Locked lock(*connection_);
  if (!Usable() || !fill_ || started_.load(std::memory_order_relaxed)) return;
  started_.store(true, std::memory_order_relaxed);
  WriteRequested();
  Forget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  // The report that tells when the server has started it.
  RequestTimingLocked();
}

void PulsePlayback::Stop() {
  if (!stream_) return;
  PulseConnection::Locked lock(*connection_);
  if (!started_.load(std::memory_order_relaxed)) return;
  started_.store(false, std::memory_order_relaxed);
  if (Usable()) Forget(pa_stream_cork(stream_, 1, nullptr, nullptr));
}

void PulsePlayback::Flush() {
  if (!stream_) return;
  PulseConnection::Locked lock(*connection_);
  if (!Usable() || started_.load(std::memory_order_relaxed)) return;
  Forget(pa_stream_flush(stream_, nullptr, nullptr));
  // A flushed stream would start at once on whatever trickles in first; wait for a full buffer.
  Forget(pa_stream_prebuf(stream_, nullptr, nullptr));
  // libpulse keeps interpolating from its timing before the flush until the server's next
  // report, which would put the cursor where the old material had got to; until a report asked
  // for after the flush arrives the latency is not known.
  ForgetTiming();
  timingAfterFlush_ = false;
  RequestTimingLocked();
}

bool PulsePlayback::SetRate(std::uint32_t hertz) {
  if (!stream_) return false;
  if (hertz == rate_) return true;
  if (!variableRate_) return false;
  PulseConnection::Locked lock(*connection_);
  if (!Usable()) return false;
  pa_operation* operation = pa_stream_update_sample_rate(stream_, hertz, nullptr, nullptr);
  Forget(operation);
  if (operation) rate_ = hertz;
  return operation != nullptr;
}

void PulsePlayback::RequestTimingLocked() {
  if (timing_) {
    if (pa_operation_get_state(timing_) == PA_OPERATION_RUNNING) return;
    pa_operation_unref(timing_);
  }
  timing_ = pa_stream_update_timing_info(stream_, &PulsePlayback::OnTiming, this);
  timingAskedUs_ = pa_rtclock_now();
}

void PulsePlayback::OnTiming(pa_stream*, int, void* self) {
  // Only a report asked for after the last flush gets here: a flush cancels the one before.
  static_cast<PulsePlayback*>(self)->timingAfterFlush_ = true;
}

bool PulsePlayback::LatencyLocked(std::uint64_t& microseconds) {
  if (!Usable()) return false;
  // libpulse interpolates from the moment the stream is uncorked, but the server may take a
  // while to start it: a sink that was idle finishes the long block it was rendering first
  // (a null sink up to two seconds). Until the server reports it playing nothing is heard.
  const pa_timing_info* timing = timingAfterFlush_ ? pa_stream_get_timing_info(stream_) : nullptr;
  const bool playing = timing && timing->playing;
  const std::uint64_t interval = static_cast<std::uint64_t>(playing ? kTimingMs : kStartingTimingMs) * 1000;
  if (pa_rtclock_now() - timingAskedUs_ >= interval) RequestTimingLocked();
  if (!playing) return false;
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream_, &latency, &negative) < 0) return false;
  microseconds = negative ? 0 : latency;
  return true;
}

bool PulsePlayback::Lost() const {
  return lost_.load(std::memory_order_acquire) || (connection_ && stream_ && connection_->Lost());
}

void PulsePlayback::OnState(pa_stream* stream, void* self) {
  auto* me = static_cast<PulsePlayback*>(self);
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) me->lost_.store(true, std::memory_order_release);
  pa_threaded_mainloop_signal(me->connection_->Loop(), 0);
}

void PulsePlayback::OnWrite(pa_stream*, std::size_t, void* self) {
  auto* me = static_cast<PulsePlayback*>(self);
  // A stopped stream takes nothing: what is written now would be heard only after the material
  // the next start writes, or would push it back.
  if (me->started_.load(std::memory_order_relaxed) && me->fill_) me->WriteRequested();
}

void PulsePlayback::WriteRequested() {
  std::size_t wanted = pa_stream_writable_size(stream_);
  if (wanted == static_cast<std::size_t>(-1)) return;
  wanted -= wanted % frameBytes_;
  while (wanted > 0) {
    void* data = nullptr;
    std::size_t bytes = wanted;
    if (pa_stream_begin_write(stream_, &data, &bytes) < 0 || !data) return;
    bytes = std::min(bytes, wanted);
    bytes -= bytes % frameBytes_;
    if (bytes == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    fill_(fillContext_, static_cast<std::uint8_t*>(data), bytes);
    if (pa_stream_write(stream_, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    wanted -= bytes;
  }
}

}  // namespace plitkon

