/*
 * Keeps one mixer connection and the default output line found through it, and answers volume and
 * mute questions about that line. Opening the mixer and finding the line must both succeed before
 * the getters and setters do anything. Answers are cached until a setter or a change notification
 * for the line drops them, so the next question goes to the mixer again.
 */
#include "music/MixerControl.h"

#include <algorithm>

namespace plitkon {

namespace {
constexpr std::uint32_t kDefaultVolumeMax = 65535;
constexpr int kShortNameLength = 16;
}  // namespace

MixerControl::MixerControl(QObject* parent) : QObject(parent) {}

MixerControl::~MixerControl() { MixerDestroy(); }

void MixerControl::MixerCreate() {
  mixerReady_ = false;
  ForgetSeen();
  // The mixer object outlives a failed open, so a later call tries again with the same one.
  // Connecting only on creation keeps each notification from arriving twice.
  if (!mixer_) {
    mixer_ = std::make_unique<PulseMixer>();
    connect(mixer_.get(), &PulseMixer::Changed, this, &MixerControl::MixerCallBack);
  }
  if (mixer_->Open() && FindMasterLine()) mixerReady_ = true;
}

void MixerControl::MixerDestroy() {
  mixerReady_ = false;
  ForgetSeen();
  // Notifications already on their way die with the object they were sent to.
  mixer_.reset();
}

void MixerControl::ReopenMixer(bool force) {
  if (force) MixerDestroy();
  if (!mixerReady_) MixerCreate();
}

void MixerControl::ForgetSeen() {
  volumeSeen_.reset();
  muteSeen_.reset();
}

bool MixerControl::FindMasterLine() {
  ForgetSeen();
  volumeMax_ = kDefaultVolumeMax;
  if (!mixer_ || !mixer_->IsOpen()) return false;
  MixerLine line;
  // The line found earlier is replaced only once the new one has proved usable.
  if (!mixer_->DefaultLine(line) || line.channels <= 0) return false;
  masterLine_ = line;
  // A sink's controls are its own: the names that tell them apart are the sink's.
  volumeShortName_ = line.name.left(kShortNameLength);
  muteShortName_ = line.name.left(kShortNameLength);
  if (line.volumeMax > 0) volumeMax_ = line.volumeMax;
  return true;
}

bool MixerControl::MixerGetVolume(std::uint32_t& level) {
  if (!mixerReady_) return false;
  if (!volumeSeen_) {
    MixerChannelLevels levels;
    // A failed query is not cached, so the next call asks again.
    if (!mixer_->GetVolume(masterLine_.id, levels) || levels.count == 0) return false;
    // Channels at 30000 and 42000 give 42000.
    volumeSeen_ = *std::max_element(levels.level.begin(), levels.level.begin() + levels.count);
  }
  level = *volumeSeen_;
  return true;
}

bool MixerControl::MixerGetMute(bool& muted) {
  if (!mixerReady_) return false;
  if (!muteSeen_) {
    bool answer = false;
    if (!mixer_->GetMute(masterLine_.id, answer)) return false;
    muteSeen_ = answer;
  }
  muted = *muteSeen_;
  return true;
}

void MixerControl::MixerSetVolume(std::uint32_t level) {
  if (!mixerReady_) return;
  // The level set is not stored as the answer: the next read fetches what the mixer really holds.
  volumeSeen_.reset();
  mixer_->SetVolume(masterLine_.id, masterLine_.channels, level);
}

void MixerControl::MixerSetMute(bool muted) {
  if (!mixerReady_) return;
  muteSeen_.reset();
  mixer_->SetMute(masterLine_.id, muted);
}

void MixerControl::MixerCallBack(int kind, quint32 line) {
  if (!mixerReady_) return;
  if (kind == PulseMixer::kLineChanged) {
    // The default line is looked up again, so its id, channel count and maximum may all differ
    // afterwards.
    if (line == masterLine_.id) FindMasterLine();
    return;
  }
  if (line != masterLine_.id) return;
  if (kind == PulseMixer::kVolumeChanged) {
    // The cache is dropped before the signal, as a directly connected slot that reads the volume
    // would otherwise get the old level.
    volumeSeen_.reset();
    Q_EMIT VolumeChanged();
  }
  if (kind == PulseMixer::kMuteChanged) {
    muteSeen_.reset();
    Q_EMIT MuteChanged();
  }
}

}  // namespace plitkon
