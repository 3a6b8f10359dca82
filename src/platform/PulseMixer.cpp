/*
 * Reads and sets the volume and mute of sound server sinks over one libpulse connection, and
 * reports changes as a signal. A request locks the event loop, starts an operation with a Request
 * on the stack and waits in Finish while a callback on the event thread fills in the answer.
 * Independently of that, server events make the event thread fetch a sink again, compare it with
 * the state kept in sinks_ and post the differences to the object's thread. Requests fail until
 * Open has succeeded.
 */
#include "platform/PulseMixer.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <mutex>

namespace plitkon {

namespace {

// What the server answered to one question.
struct Answer {
  bool ok = false;
  // Set when a sink was delivered; the sink queries go by this and not by ok, which the setters
  // use.
  bool found = false;
  MixerLine line;
  MixerChannelLevels levels;
  bool muted = false;
};

// One question to the server: the answer is written on the event thread, which then wakes the
// asking thread. Lives on the asking thread's stack, which waits until the operation is over.
// libpulse already orders the two sides through its loop lock; the mutex states that order
// where race checkers can see it too (libpulse is not built for them).
class Request {
 public:
  explicit Request(pa_threaded_mainloop* loop) : loop_(loop) { std::lock_guard guard(mutex_); }
  pa_threaded_mainloop* Loop() const { return loop_; }
  template <typename Change>
  void Write(Change change) {
    std::lock_guard guard(mutex_);
    change(answer_);
  }
  Answer Read() {
    std::lock_guard guard(mutex_);
    return answer_;
  }

 private:
  pa_threaded_mainloop* const loop_;
  std::mutex mutex_;
  Answer answer_;
};

MixerChannelLevels LevelsOf(const pa_cvolume& volume) {
  MixerChannelLevels levels;
  // The count is held to the size of the array, so a loop up to count stays within level.
  levels.count = std::min<int>(volume.channels, static_cast<int>(levels.level.size()));
  for (int i = 0; i < levels.count; ++i) levels.level[static_cast<size_t>(i)] = volume.values[i];
  return levels;
}

void OnSuccess(pa_context*, int success, void* data) {
  auto* request = static_cast<Request*>(data);
  request->Write([success](Answer& a) { a.ok = success != 0; });
  pa_threaded_mainloop_signal(request->Loop(), 0);
}

// A sink query calls this once with the sink, then once more with eol above 0 to end the list; an
// unknown sink or an error gives a negative eol and no sink. Only the closing call wakes the
// waiter. The strings in info belong to libpulse and last only for the call, so they are copied
// here.
void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* request = static_cast<Request*>(data);
  if (eol != 0 || !info) {
    request->Write([eol](Answer& a) { a.ok = eol > 0; });
    pa_threaded_mainloop_signal(request->Loop(), 0);
    return;
  }
  request->Write([info](Answer& a) {
    a.found = true;
    a.line.id = info->index;
    a.line.channels = info->volume.channels;
    a.line.name = QString::fromUtf8(info->description ? info->description : info->name);
    a.line.volumeMax = PA_VOLUME_NORM;
    a.levels = LevelsOf(info->volume);
    a.muted = info->mute != 0;
  });
}

// Waits, with the loop locked, until the operation is done or the connection is gone.
bool Finish(pa_threaded_mainloop* loop, pa_operation* operation) {
  // libpulse returns no operation when the request could not be issued. Otherwise this function
  // takes over the reference and releases it on the way out.
  if (!operation) return false;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
  // A lost connection cancels its operations, which ends the wait with a state other than DONE.
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  pa_operation_unref(operation);
  return done;
}

// Holds the loop lock for a scope. Waiting on the loop gives the lock up meanwhile, which lets the
// event thread run the callbacks.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// Call with the loop locked, since the event thread changes the context's state.
bool Connected(pa_context* context) { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

}  // namespace

PulseMixer::SinkState PulseMixer::StateOf(const pa_sink_info& info) {
  return {info.name ? info.name : "", LevelsOf(info.volume), info.mute != 0};
}

PulseMixer::PulseMixer(QObject* parent) : QObject(parent) {}

PulseMixer::~PulseMixer() { Close(); }

bool PulseMixer::Open() {
  if (context_) return true;
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Plitkon");
  // Close copes with a half-built connection, so a failure at any step here can go straight to it.
  if (!context_ || pa_threaded_mainloop_start(loop_) < 0) {
    Close();
    return false;
  }
  // Declared outside the locked block, because Close below stops the event thread and that must
  // not happen with the loop lock held.
  bool ready = false;
  {
    LoopLock lock(loop_);
    pa_context_set_state_callback(context_, &PulseMixer::OnContextState, this);
    // Starting a sound server is not ours to do: without one there is no mixer.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      for (;;) {
        // The state is looked at before each wait. The lock is held from the connect call on, so a
        // change cannot slip in between the look and the wait.
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) break;
        pa_threaded_mainloop_wait(loop_);
      }
      ready = Connected(context_);
    }
    if (ready) {
      // Subscribing comes before the first listing, so a change made while the sinks are being
      // listed still brings an event. The lambda is there because OnEvent takes the type as an
      // int, which keeps libpulse's enums out of the header.
      pa_context_set_subscribe_callback(
          context_,
          [](pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
            OnEvent(context, static_cast<int>(type), index, self);
          },
          this);
      Request request(loop_);
      ready = Finish(loop_, pa_context_subscribe(context_,
                                                 static_cast<pa_subscription_mask_t>(
                                                     PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                                                 &OnSuccess, &request)) &&
              request.Read().ok;
      // What every sink and the default look like now, so that changes can be told apart.
      pa_operation* sinks = pa_context_get_sink_info_list(
          context_,
          [](pa_context*, const pa_sink_info* info, int eol, void* self) {
            auto* me = static_cast<PulseMixer*>(self);
            if (eol == 0 && info)
              me->RememberSink(info->index, StateOf(*info), false);
            else
              pa_threaded_mainloop_signal(me->loop_, 0);
          },
          this);
      Finish(loop_, sinks);
      pa_operation* server = pa_context_get_server_info(
          context_,
          [](pa_context*, const pa_server_info* info, void* self) {
            auto* me = static_cast<PulseMixer*>(self);
            if (info && info->default_sink_name) {
              std::lock_guard guard(me->stateMutex_);
              me->defaultSink_ = info->default_sink_name;
            }
            pa_threaded_mainloop_signal(me->loop_, 0);
          },
          this);
      Finish(loop_, server);
    }
  }
  if (!ready) Close();
  return ready;
}

void PulseMixer::Close() {
  if (!loop_) return;
  // With the event thread gone no callback can run while the rest is taken down.
  pa_threaded_mainloop_stop(loop_);
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
  std::lock_guard guard(stateMutex_);
  sinks_.clear();
  defaultSink_.clear();
}

bool PulseMixer::DefaultLine(MixerLine& line) {
  if (!loop_) return false;
  LoopLock lock(loop_);
  if (!Connected(context_)) return false;
  Request request(loop_);
  // The server resolves this special name itself, so the answer does not depend on defaultSink_.
  if (!Finish(loop_, pa_context_get_sink_info_by_name(context_, "@DEFAULT_SINK@", &OnSinkInfo, &request)))
    return false;
  const Answer answer = request.Read();
  if (!answer.found) return false;
  line = answer.line;
  return true;
}

// One query brings both volume and mute; GetVolume and GetMute each drop the half they do not
// need.
bool PulseMixer::SinkByIndex(std::uint32_t line, MixerChannelLevels& levels, bool& muted) {
  if (!loop_) return false;
  LoopLock lock(loop_);
  if (!Connected(context_)) return false;
  Request request(loop_);
  if (!Finish(loop_, pa_context_get_sink_info_by_index(context_, line, &OnSinkInfo, &request))) return false;
  const Answer answer = request.Read();
  if (!answer.found) return false;
  levels = answer.levels;
  muted = answer.muted;
  return true;
}

bool PulseMixer::GetVolume(std::uint32_t line, MixerChannelLevels& levels) {
  bool muted = false;
  return SinkByIndex(line, levels, muted);
}

bool PulseMixer::GetMute(std::uint32_t line, bool& muted) {
  MixerChannelLevels levels;
  return SinkByIndex(line, levels, muted);
}

bool PulseMixer::SetVolume(std::uint32_t line, int channels, std::uint32_t level) {
  if (!loop_ || channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX)) return false;
  LoopLock lock(loop_);
  if (!Connected(context_)) return false;
  pa_cvolume volume;
  // All channels get the same level, which replaces any balance between them. The cap is
  // libpulse's highest valid volume, not volumeMax, so levels above 100 % pass.
  pa_cvolume_set(&volume, static_cast<unsigned>(channels), std::min<pa_volume_t>(level, PA_VOLUME_MAX));
  Request request(loop_);
  return Finish(loop_, pa_context_set_sink_volume_by_index(context_, line, &volume, &OnSuccess, &request)) &&
         request.Read().ok;
}

bool PulseMixer::SetMute(std::uint32_t line, bool muted) {
  if (!loop_) return false;
  LoopLock lock(loop_);
  if (!Connected(context_)) return false;
  Request request(loop_);
  // Finish tells that the server replied, ok that it accepted the change; both are needed.
  return Finish(loop_,
                pa_context_set_sink_mute_by_index(context_, line, muted ? 1 : 0, &OnSuccess, &request)) &&
         request.Read().ok;
}

void PulseMixer::OnContextState(pa_context*, void* self) {
  // Wakes whoever waits: for the connection, or for an answer that will now never come.
  pa_threaded_mainloop_signal(static_cast<PulseMixer*>(self)->loop_, 0);
}

// Runs on the event thread, which must not wait for an answer it would have to deliver itself. The
// queries are therefore only started here, and their callbacks do the rest.
void PulseMixer::OnEvent(pa_context* context, int type, std::uint32_t index, void* self) {
  auto* me = static_cast<PulseMixer*>(self);
  const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const int what = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
    if (what == PA_SUBSCRIPTION_EVENT_REMOVE) {
      std::lock_guard guard(me->stateMutex_);
      me->sinks_.erase(index);
      // Sent for any sink that goes away, not just the default one; the receiver compares the
      // index.
      me->Post(kLineChanged, index);
      return;
    }
    pa_operation* operation = pa_context_get_sink_info_by_index(
        context, index,
        [](pa_context*, const pa_sink_info* info, int eol, void* self) {
          if (eol == 0 && info)
            static_cast<PulseMixer*>(self)->RememberSink(info->index, StateOf(*info), true);
        },
        me);
    // Dropping the reference does not cancel the query; its callback still comes.
    if (operation) pa_operation_unref(operation);
  } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
    pa_operation* operation = pa_context_get_server_info(
        context,
        [](pa_context*, const pa_server_info* info, void* self) {
          auto* me = static_cast<PulseMixer*>(self);
          if (!info || !info->default_sink_name) return;
          std::lock_guard guard(me->stateMutex_);
          // Server events also come for other changes, so the name decides whether the default
          // really moved.
          if (me->defaultSink_ != info->default_sink_name) {
            const std::string previous = me->defaultSink_;
            me->defaultSink_ = info->default_sink_name;
            // The line that stopped being the default is reported, not the new one. If the old
            // sink has already been removed, nothing matches here and its removal has sent the
            // signal.
            for (const auto& [sinkIndex, state] : me->sinks_)
              if (state.name == previous) me->Post(kLineChanged, sinkIndex);
          }
        },
        me);
    if (operation) pa_operation_unref(operation);
  }
}

// Stores the latest state of a sink and, with notify, posts what differs from the one before. A
// sink seen for the first time is only stored. Going from levels 65536, 65536 to 65536, 32768 with
// the same mute posts kVolumeChanged alone.
void PulseMixer::RememberSink(std::uint32_t index, const SinkState& state, bool notify) {
  std::lock_guard guard(stateMutex_);
  const auto known = sinks_.find(index);
  if (known == sinks_.end()) {
    sinks_.emplace(index, state);
    return;
  }
  const MixerChannelLevels& was = known->second.volume;
  // Comparing the counts first means that the levels are compared only over channels both states
  // have.
  const bool volumeMoved =
      was.count != state.volume.count ||
      !std::equal(was.level.begin(), was.level.begin() + was.count, state.volume.level.begin());
  if (notify && volumeMoved) Post(kVolumeChanged, index);
  if (notify && known->second.muted != state.muted) Post(kMuteChanged, index);
  // Must come last: was refers into this entry, and the mute comparison needs the old value.
  known->second = state;
}

// Being queued, the signal is emitted later, outside stateMutex_ and the loop lock that callers
// hold, so a slot may call back into the mixer.
void PulseMixer::Post(int kind, std::uint32_t line) {
  QMetaObject::invokeMethod(
      this, [this, kind, line] { Q_EMIT Changed(kind, line); }, Qt::QueuedConnection);
}

}  // namespace plitkon
