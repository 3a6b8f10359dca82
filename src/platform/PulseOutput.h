#pragma once
// Music output straight to the sound server through libpulse's asynchronous API: a connection
// with an event thread of its own (a threaded main loop), the list of the server's sinks, and
// one playback stream in the format of the music it plays.
//
// Why not through SDL: SDL's backend keeps about one period (~46 ms) in the server and wakes
// about 170 times a second to top it up. This stream asks the server to hold about two seconds
// (kTargetMs) and to ask for half a second at least (kRequestMs), so that playing wakes the
// program a few times a second; pause is a cork and a seek or a new file a flush, which the server
// carries out at once, so a long server buffer never makes the user wait. Speed is the stream's
// sample rate, changed by the server, so no resampling happens here. Only a stream opened as a
// variable-rate one can change its rate, and the server puts every such stream through its
// resampler, even at its own rate, which costs it several times what playing the music costs
// us: at its own rate the music goes in a fixed-rate stream, and the owner replaces the stream
// when the speed leaves or comes back to normal.
//
// Threading contract:
// - Push side: one owner thread makes every call on a PulseConnection and its PulsePlayback.
// - Pull side: libpulse's event thread runs the stream's write callback when the server asks
//   for data; it calls the fill function with the bytes asked for, only while the stream is
//   started. The fill function must fill all of them, allocate nothing and never wait.
// - libpulse runs every callback with the loop lock held. The owner takes that lock (Locked)
//   for each call into libpulse and for reading what the fill function shares with it; it
//   holds no lock of its own meanwhile, and it never waits for the server except to connect
//   and to open a stream, both with a time limit, and both ending early when the connection
//   fails. A server that goes away (killed, restarted) fails the connection: Lost() then
//   says so, every call becomes a harmless no-op and nothing waits for an answer.

#include "platform/PcmFormat.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

namespace plitkon {

// A sink as the music's device list shows it.
struct PulseSinkInfo {
  QByteArray name;      // the server's name for it; empty for the server's default
  QString description;  // what the user sees
};

class PulseConnection {
 public:
  PulseConnection() = default;
  ~PulseConnection() { Close(); }
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Connects to the sound server the environment names (never starting one), naming the event
  // thread `threadName`. False when no server answers within `timeoutMs`.
  bool Open(const char* threadName, int timeoutMs);
  void Close();
  bool IsOpen() const { return context_ != nullptr; }
  // The connection was made and has failed since (the server went away).
  bool Lost() const;

  // The server's sinks, the one a stream without a sink name goes to first (its name empty,
  // described as that sink is). Empty when the server cannot tell.
  std::vector<PulseSinkInfo> Sinks();

  pa_threaded_mainloop* Loop() const { return loop_; }
  pa_context* Context() const { return context_; }

  // The loop lock: while held, no callback of this connection runs.
  class Locked {
   public:
    explicit Locked(const PulseConnection& connection);
    ~Locked();
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // With the loop lock held: waits until `done()` or `timeoutMs` have passed; false on time-out.
  // Whatever `done` waits for must signal the loop (pa_threaded_mainloop_signal) when it changes.
  bool WaitLocked(const std::function<bool()>& done, int timeoutMs);

 private:
  static void OnState(pa_context* context, void* self);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
};

class PulsePlayback {
 public:
  // Fills `bytes` bytes of the stream's format at `out`; called on the event thread.
  using FillFunction = void (*)(void* context, std::uint8_t* out, std::size_t bytes);

  static constexpr int kTargetMs = 2000;
  // The server gives the sink a latency of what it holds less two requests: 1 s, so that the
  // sink mixes a second at a time and the server wakes about once a second for the music (paplay
  // asks for 2 s less two 20-ms requests). A sink rewinds what it has mixed when a stream is
  // corked, flushed or started, so the user waits for none of it. Smaller requests would have
  // the server ask more often whenever another client holds the sink at a short latency; larger
  // ones would leave the sink a shorter latency and wake the server more often.
  static constexpr int kRequestMs = 500;
  static constexpr int kOpenTimeoutMs = 3000;

  PulsePlayback() = default;
  ~PulsePlayback() { Close(); }
  PulsePlayback(const PulsePlayback&) = delete;
  PulsePlayback& operator=(const PulsePlayback&) = delete;

  // Opens a corked stream of `format` on `connection` to the sink `sink` (empty: the default),
  // played at format.rate; with `variableRate` its rate can be changed later (SetRate).
  // Nothing is asked of `fill` until Start. False when the server refuses or does not answer.
  bool Open(PulseConnection& connection, const QByteArray& sink, const PcmFormat& format,
            bool variableRate, FillFunction fill, void* context);
  // Closes the stream; the server drops what it holds. No fill runs after it returns.
  void Close();
  bool IsOpen() const { return stream_ != nullptr; }
  // Gives an open stream another fill function, when `format` has its sample format and
  // channels, and its rate unless the stream is a variable-rate one (SetRate). False, and
  // nothing changes, otherwise.
  bool Bind(const PcmFormat& format, FillFunction fill, void* context);
  // Leaves the stream without a fill function (only while stopped), as the next Bind finds it.
  void Unbind();

  // Gives the server all it asks for now (the fill function's material), then uncorks.
  void Start();
  // Corks at once; no fill runs after it returns. What the server holds stays for Start.
  void Stop();
  bool Started() const { return started_.load(std::memory_order_relaxed); }
  // Drops what the server holds (only while stopped): the next Start plays from the first byte
  // it writes, and the server waits until it holds a full buffer before it plays.
  void Flush();
  // The rate the server plays the stream at (the format's rate is normal speed). A fixed-rate
  // stream takes only the rate it has.
  bool SetRate(std::uint32_t hertz);
  std::uint32_t Rate() const { return rate_; }
  bool VariableRate() const { return variableRate_; }
  // With the loop lock held (PulseConnection::Locked): how long a byte written now takes until
  // it is heard, in microseconds. False while the server has not said yet (after a flush too)
  // and while it has not started playing the stream. Asks the server for a new report now and
  // then: often while it has not started, every few seconds while it plays (libpulse
  // interpolates by the clock in between), never on its own.
  bool LatencyLocked(std::uint64_t& microseconds);
  // Replaces the stream by one of `format` (the same sample format and channels, played at
  // format.rate) and of the other kind, which goes on from the fill function's material without
  // a gap: while the old stream plays on, the new one is opened, corked; then, with the loop
  // lock held and no fill running, `switchOver` runs (the owner points the fill function's
  // material at what was heard last), the new stream is given all it asks for and, if the old
  // one was started, started, and the old one is closed, in this order on the one connection,
  // so that the server has the new material playing before it lets the old go. False, and
  // nothing changes, when the new stream cannot be opened.
  bool Replace(const PcmFormat& format, bool variableRate, const std::function<void()>& switchOver);
  // The stream or its connection failed.
  bool Lost() const;

  const PulseConnection* Connection() const { return connection_; }

 private:
  // Each report wakes the event thread twice and the server's threads as often. Between them
  // the clocks of a sound card and of the system part by a few hundred microseconds at most.
  static constexpr int kTimingMs = 5000;
  static constexpr int kStartingTimingMs = 20;

  static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
  static void OnState(pa_stream* stream, void* self);
  static void OnTiming(pa_stream* stream, int success, void* self);
  // These with the loop lock held.
  // A new stream of `format`, corked and ready; null when the server refuses or does not answer.
  pa_stream* ConnectLocked(const PcmFormat& format, bool variableRate);
  void TakeFormat(const PcmFormat& format, bool variableRate);
  static void Disconnect(pa_stream* stream);
  void ForgetTiming();
  void CloseLocked();
  bool Usable() const;
  void WriteRequested();
  void RequestTimingLocked();

  PulseConnection* connection_ = nullptr;
  QByteArray sink_;
  pa_stream* stream_ = nullptr;
  FillFunction fill_ = nullptr;
  void* fillContext_ = nullptr;
  PcmFormat format_;
  std::size_t frameBytes_ = 1;
  std::uint32_t rate_ = 0;
  bool variableRate_ = false;
  // The server's timing report asked for last, and when (under the loop lock).
  pa_operation* timing_ = nullptr;
  std::uint64_t timingAskedUs_ = 0;
  // Cleared by a flush, set when the server's first timing report after it arrives (both under
  // the loop lock).
  bool timingAfterFlush_ = true;
  // Set by the event thread when the stream fails; read by the owner.
  std::atomic<bool> lost_{false};
  // Set and cleared by the owner under the loop lock; read by the write callback under it.
  std::atomic<bool> started_{false};
};

}  // namespace plitkon
