#pragma once
// The system's master volume and mute through libpulse (PulseAudio, or PipeWire's PulseAudio
// service): the default output sink stands for the speakers line; its volume and its mute
// switch are the line's two controls.
//
// Threading: create, call and destroy the object on the user-interface thread. libpulse runs
// its own event thread (a threaded main loop); every call here locks that loop, asks the server
// and waits for the answer (a local socket round trip). Change events arrive on the event thread
// and are handed to the object's own thread as queued calls, so Changed is always emitted on
// the user-interface thread. Closing stops the event thread before anything is freed.

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_sink_info;

namespace plitkon {

// The default sink, as the speakers line.
struct MixerLine {
  std::uint32_t id = 0;  // the sink's index
  int channels = 0;
  QString name;                 // the sink's description
  std::uint32_t volumeMax = 0;  // the normal (100 %) volume
};

struct MixerChannelLevels {
  int count = 0;
  std::array<std::uint32_t, 32> level{};
};

class PulseMixer : public QObject {
  Q_OBJECT

 public:
  enum Change : int {
    kLineChanged = 1,    // the line went away, or another sink became the default
    kVolumeChanged = 2,  // the line's volume changed
    kMuteChanged = 3,    // the line's mute switch changed
  };

  explicit PulseMixer(QObject* parent = nullptr);
  ~PulseMixer() override;

  // Connects to the sound server (never starts one). False when none answers.
  bool Open();
  void Close();
  bool IsOpen() const { return context_ != nullptr; }

  // The default sink; false when there is none or the server does not answer.
  bool DefaultLine(MixerLine& line);
  bool GetVolume(std::uint32_t line, MixerChannelLevels& levels);
  bool SetVolume(std::uint32_t line, int channels, std::uint32_t level);
  bool GetMute(std::uint32_t line, bool& muted);
  bool SetMute(std::uint32_t line, bool muted);

 Q_SIGNALS:
  // A change of `line` (a sink index): kind is one of Change. Emitted on the object's thread.
  void Changed(int kind, quint32 line);

 private:
  struct SinkState {
    std::string name;
    MixerChannelLevels volume;
    bool muted = false;
  };
  static SinkState StateOf(const pa_sink_info& info);
  // One question to the server about sink `line`; the outputs are written only on success.
  bool SinkByIndex(std::uint32_t line, MixerChannelLevels& levels, bool& muted);
  // Event-thread side; runs with the loop locked.
  static void OnContextState(pa_context* context, void* self);
  static void OnEvent(pa_context* context, int type, std::uint32_t index, void* self);
  void Post(int kind, std::uint32_t line);
  void RememberSink(std::uint32_t index, const SinkState& state, bool notify);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  // What was last seen of every sink and of the default sink's name: the event thread's, and
  // cleared by Close once that thread is gone. The mutex makes the handover visible to race
  // checkers, which do not see libpulse's own locking.
  std::mutex stateMutex_;
  std::map<std::uint32_t, SinkState> sinks_;
  std::string defaultSink_;
};

}  // namespace plitkon
