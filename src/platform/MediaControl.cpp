#include "platform/MediaControl.h"

#include "platform/AudioDecoder.h"

#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plitkon {

namespace {

constexpr int kSynthRate = 44100;
// Nothing a MIDI file holds comes near this; a bigger ".mid" is something else.
constexpr qint64 kMaxMidiFileBytes = 64 * 1024 * 1024;

// The system's default General MIDI font as FluidSynth was built to find it, then Debian's
// usual names for it.
QString FindSoundFont(fluid_settings_t* settings) {
  QStringList candidates;
  char* configured = nullptr;
  if (fluid_settings_dupstr(settings, "synth.default-soundfont", &configured) == FLUID_OK && configured) {
    candidates << QString::fromLocal8Bit(configured);
    fluid_free(configured);
  }
  candidates << QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2")
             << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
  for (const QString& candidate : candidates)
    if (QFileInfo(candidate).isFile()) return candidate;
  return {};
}

// Whole units of a length within what an int holds: a made-up MIDI file or container can
// claim far more, and converting such a double to int is undefined.
int WholeWithinInt(double value) {
  constexpr double kLargest = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(value, 0.0, kLargest));
}

bool ReadMidi(const QString& path, QByteArray& smf, MidiTempoMap& tempo) {
  if (!HasMidiExtension(path)) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMidiFileBytes) return false;
  smf = UnwrapMidiFile(file.readAll());
  return !smf.isEmpty() && tempo.Read(smf);
}

}  // namespace

MediaControl::MediaControl() = default;

MediaControl::~MediaControl() {
  Close();
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
}

bool MediaControl::EnsureSynth() {
  if (!output_) output_ = std::make_unique<AudioOutputDevice>(AudioOutputInfo{});
  if (!output_->Ready()) return false;
  if (synth_) return true;
  if (!settings_) settings_ = new_fluid_settings();
  if (!settings_) return false;
  fluid_settings_setnum(settings_, "synth.sample-rate", kSynthRate);
  // The big default fonts hold far more samples than one song uses.
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  soundFont_ = FindSoundFont(settings_);
  if (soundFont_.isEmpty()) return false;
  synth_ = new_fluid_synth(settings_);
  if (!synth_) return false;
  if (fluid_synth_sfload(synth_, QFile::encodeName(soundFont_).constData(), 1) == FLUID_FAILED) {
    delete_fluid_synth(synth_);
    synth_ = nullptr;
    return false;
  }
  return true;
}

bool MediaControl::MakePlayer(std::uint32_t startTick) {
  DropPlayer();
  player_ = new_fluid_player(synth_);
  if (!player_) return false;
  fluid_player_set_tick_callback(player_, &MediaControl::TickReached, this);
  if (fluid_player_add_mem(player_, smf_.constData(), static_cast<size_t>(smf_.size())) != FLUID_OK) {
    DropPlayer();
    return false;
  }
  // A player that has not started takes the tick as the place to start from.
  if (startTick > 0) fluid_player_seek(player_, static_cast<int>(startTick));
  tick_.store(static_cast<int>(startTick), std::memory_order_relaxed);
  return true;
}

void MediaControl::DropPlayer() {
  if (!player_) return;
  fluid_player_stop(player_);
  delete_fluid_player(player_);
  player_ = nullptr;
  // Notes the old player left sounding must not carry over.
  if (synth_) fluid_synth_system_reset(synth_);
}

int MediaControl::Open(const QString& path) {
  Close();
  QByteArray smf;
  MidiTempoMap tempo;
  if (!ReadMidi(path, smf, tempo)) return 0;
  if (!EnsureSynth()) return 0;
  smf_ = smf;
  tempo_ = tempo;
  if (!MakePlayer(0)) return 0;
  static int lastId = 0;
  deviceId_ = ++lastId;
  paused_ = false;
  return deviceId_;
}

bool MediaControl::Close() {
  if (deviceId_ == 0) return false;
  stream_.Close();
  DropPlayer();
  smf_.clear();
  tempo_ = MidiTempoMap();
  deviceId_ = 0;
  paused_ = false;
  tick_.store(0, std::memory_order_relaxed);
  return true;
}

bool MediaControl::Play() {
  if (!player_) return false;
  paused_ = false;
  if (stream_.IsOpen()) return true;
  if (tick_.load(std::memory_order_relaxed) >= static_cast<int>(tempo_.LastTick())) return true;
  if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
    // A finished player cannot start again; a fresh one starts where this one stood.
    if (!MakePlayer(static_cast<std::uint32_t>(tick_.load(std::memory_order_relaxed)))) return false;
  }
  if (fluid_player_get_status(player_) == FLUID_PLAYER_READY && fluid_player_play(player_) != FLUID_OK)
    return false;
  if (!stream_.Open(output_->Info().id, kSynthRate, false, &MediaControl::Render, this)) return false;
  stream_.Start();
  return true;
}

bool MediaControl::Pause() {
  if (!player_) return false;
  if (stream_.IsOpen()) {
    stream_.Close();
    paused_ = true;
  }
  return true;
}

bool MediaControl::Stop() {
  if (!player_) return false;
  stream_.Close();
  paused_ = false;
  return true;
}

bool MediaControl::Seek(int ms) {
  if (!player_) return false;
  Stop();
  const double length = tempo_.LengthMs();
  const std::uint32_t tick = tempo_.MsToTick(std::clamp<double>(ms, 0, length));
  return MakePlayer(tick);
}

int MediaControl::Mode() {
  if (!player_) return kMediaStopped;
  if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
    stream_.Close();
    paused_ = false;
    return kMediaStopped;
  }
  // FluidSynth's player lets the last notes ring for up to two seconds after the file's last
  // event before it calls itself done; the file itself is over at that event.
  if (tick_.load(std::memory_order_relaxed) >= static_cast<int>(tempo_.LastTick())) {
    paused_ = false;
    return kMediaStopped;
  }
  if (stream_.IsOpen()) return kMediaPlaying;
  return paused_ ? kMediaPaused : kMediaStopped;
}

int MediaControl::LengthMs() const {
  return deviceId_ == 0 ? 0 : WholeWithinInt(tempo_.LengthMs());
}

int MediaControl::PositionMs() const {
  if (deviceId_ == 0) return 0;
  const int tick = std::clamp(tick_.load(std::memory_order_relaxed), 0, static_cast<int>(tempo_.LastTick()));
  return WholeWithinInt(tempo_.TickToMs(static_cast<std::uint32_t>(tick)));
}

bool MediaControl::SetSpeed(int perMille) {
  Q_UNUSED(perMille);
  return false;
}

void MediaControl::Render(void* self, std::int16_t* stereo, int frames) {
  auto* me = static_cast<MediaControl*>(self);
  fluid_synth_write_s16(me->synth_, frames, stereo, 0, 2, stereo, 1, 2);
}

int MediaControl::TickReached(void* self, int tick) {
  static_cast<MediaControl*>(self)->tick_.store(tick, std::memory_order_relaxed);
  return FLUID_OK;
}

int MciLengthSeconds(const QString& path) {
  if (!QFileInfo(path).isFile()) return -1;
  if (HasMidiExtension(path)) {
    QByteArray smf;
    MidiTempoMap tempo;
    if (!ReadMidi(path, smf, tempo)) return -1;
    return WholeWithinInt(std::floor(tempo.LengthMs() / 1000));
  }
  AudioDecoder decoder;
  if (!decoder.Open(path)) return -1;
  return WholeWithinInt(static_cast<double>(decoder.Duration() / kTimeUnitsPerSecond));
}

}  // namespace plitkon
