#pragma once
// The system's master volume and mute as the playlist window's slider and mute button use
// them: the speakers line (the default output) with its volume control and its mute control,
// opened at engine start, closed at engine stop, and followed when something else changes it.
//
// Threading: the user-interface thread only. MixerCallBack receives the mixer's change
// notifications on that thread; VolumeChanged and MuteChanged are emitted there, and only while
// the mixer is ready. A window that shows the volume connects to them while it exists.

#include "platform/PulseMixer.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace plitkon {

class MixerControl : public QObject {
  Q_OBJECT

 public:
  explicit MixerControl(QObject* parent = nullptr);
  ~MixerControl() override;

  void MixerCreate();
  void MixerDestroy();
  // With force: closes and opens again. Without: opens only when not ready.
  void ReopenMixer(bool force);

  bool MixerReady() const { return mixerReady_; }
  // The level that counts as 100 %.
  std::uint32_t VolumeMax() const { return volumeMax_; }
  // Hints for the slider and the mute button (at most 16 characters).
  QString VolumeShortName() const { return volumeShortName_; }
  QString MuteShortName() const { return muteShortName_; }

  // The largest of the line's channel levels. Both answers are read from the server once and
  // kept until the line reports a change or is set from here.
  bool MixerGetVolume(std::uint32_t& level);
  bool MixerGetMute(bool& muted);
  // Every channel gets the level.
  void MixerSetVolume(std::uint32_t level);
  void MixerSetMute(bool muted);

  // A change notification of the mixer (kind as PulseMixer::Change, line the sink it concerns).
  void MixerCallBack(int kind, quint32 line);

 Q_SIGNALS:
  void VolumeChanged();
  void MuteChanged();

 private:
  bool FindMasterLine();
  void ForgetSeen();

  std::unique_ptr<PulseMixer> mixer_;
  bool mixerReady_ = false;
  MixerLine masterLine_;
  std::uint32_t volumeMax_ = 65535;
  QString volumeShortName_;
  QString muteShortName_;
  // What the server answered last. The media-player service reads the volume on each of its
  // four refreshes a second, and every question is a round trip that wakes the server too.
  std::optional<std::uint32_t> volumeSeen_;
  std::optional<bool> muteSeen_;
};

}  // namespace plitkon
