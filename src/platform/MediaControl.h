#pragma once
// The media control layer: MIDI files (.mid, .midi, and .rmi with its RIFF wrapping) played
// by FluidSynth with the system's default General MIDI sound font, on the default SDL output.
// It offers the commands of the old media control interface that the engine uses: open by
// file name, play, pause, stop, seek, mode, length and position in milliseconds, speed, close.
// A MIDI file plays at its own tempo only.
//
// Threading: one owner thread (the playback thread) makes every call. SDL's audio thread
// renders the synthesizer while the device plays; FluidSynth's player advances inside that
// rendering and reports its tick through an atomic. Play, Pause, Stop and Seek open or close
// the SDL device and return at once; closing waits only for the audio thread to leave the
// render call. The synthesizer and its sound font are loaded on the first open and kept.

#include "platform/AudioOutput.h"
#include "platform/MidiFile.h"

#include <QString>

#include <atomic>
#include <memory>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

namespace plitkon {

// Device modes, numbered as the old media control interface numbers them.
enum MediaMode : int {
  kMediaStopped = 525,
  kMediaPlaying = 526,
  kMediaPaused = 529,
  kMediaOpening = 530,
};

class MediaControl {
 public:
  MediaControl();
  ~MediaControl();
  MediaControl(const MediaControl&) = delete;
  MediaControl& operator=(const MediaControl&) = delete;

  // Opens the file, stopped at its start, and returns its device number (1, 2, ... for
  // successive opens), or 0 when it is not a MIDI file this layer reads, or no sound font or
  // output can be had. Whatever was open is closed first.
  int Open(const QString& path);
  // Closes the device; true when one was open.
  bool Close();
  int DeviceId() const { return deviceId_; }

  // Plays from the current position (after the end: nothing more to play).
  bool Play();
  bool Pause();
  // Stops where it is; Play continues there.
  bool Stop();
  // Stops and moves to `ms` (held within the file's length).
  bool Seek(int ms);

  int Mode();
  int LengthMs() const;
  int PositionMs() const;

  // False: a MIDI file keeps its own tempo.
  bool SetSpeed(int perMille);

  // The sound font in use (empty before the first open or when none was found).
  QString SoundFontPath() const { return soundFont_; }

 private:
  bool EnsureSynth();
  bool MakePlayer(std::uint32_t startTick);
  void DropPlayer();
  static void Render(void* self, std::int16_t* stereo, int frames);
  static int TickReached(void* self, int tick);

  std::unique_ptr<AudioOutputDevice> output_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  QString soundFont_;
  QByteArray smf_;
  MidiTempoMap tempo_;
  int deviceId_ = 0;
  bool paused_ = false;
  std::atomic<int> tick_{0};
  SdlOutputStream stream_;
};

// The length of any file this program can play, in whole seconds: MIDI from its tempo map,
// everything else from what FFmpeg reports for its audio stream (0 when it reports no
// length); a length beyond the largest int is held there. -1 when the file does not exist,
// is not a regular file, or cannot be opened as one the player reads.
int MciLengthSeconds(const QString& path);

}  // namespace plitkon
