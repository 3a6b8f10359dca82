#include "music/MusicPlayer.h"

#include "music/FrameUnit.h"
#include "music/ListEdits.h"
#include "music/PlayerCore.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

TMusicPlayer* gPlayer = nullptr;

}  // namespace

TMusicPlayer::TMusicPlayer() : tick_(new QTimer(this)) {
  tick_->setObjectName(QStringLiteral("TimerTime"));
  connect(tick_, &QTimer::timeout, this, [] { PlayerTick(); });
  // A next file chosen for gapless playback was chosen from the list as it stood: whatever
  // changes the list takes it back (unless it is already heard).
  connect(this, &TMusicPlayer::ListEdited, this, [] { DropOfferedTrack(); });
  connect(this, &TMusicPlayer::ListLoaded, this, [] { DropOfferedTrack(); });
  // Two players would split the list and the commands between them; the playback thread could
  // not tell which one it serves.
  if (gPlayer) {
    std::fputs("plitkon: a second music player was made\n", stderr);
    std::abort();
  }
  gPlayer = this;
}

TMusicPlayer::~TMusicPlayer() {
  frame_.reset();
  if (gPlayer == this) gPlayer = nullptr;
}

TMusicPlayer& TMusicPlayer::Instance() {
  if (!gPlayer) {
    std::fputs("plitkon: the music player is used before it was made or after it went\n", stderr);
    std::abort();
  }
  return *gPlayer;
}

bool TMusicPlayer::Exists() { return gPlayer != nullptr; }

plitkon::TFrameForm* TMusicPlayer::MakeFrame() {
  if (!frame_) frame_ = std::make_unique<plitkon::TFrameForm>();
  return frame_.get();
}

void TMusicPlayer::DropFrame() { frame_.reset(); }

void TMusicPlayer::StartTicking(int intervalMs) { tick_->start(intervalMs); }

void TMusicPlayer::StopTicking() { tick_->stop(); }

bool TMusicPlayer::Ticking() const { return tick_->isActive(); }

TPlayerData::TPlayerData() = default;
TPlayerData::~TPlayerData() = default;

void TMusicPlayer::SetListWindowOpen(bool open) {
  data_.MusicFormExists = open;
  // The list window closes on an emptied list: nothing is left to play from, and the game
  // window's caption names no track any more.
  if (!open && data_.MusicList.empty()) {
    data_.TrackCaption.clear();
    emit CaptionChanged(QString());
  }
}

void TMusicPlayer::SetScopeWindowOpen(bool open) { data_.ScopeFormExists = open; }

void TMusicPlayer::CountScopeFrame() { ++data_.ScopeFrames; }

void TMusicPlayer::ListSavedAs(const QString& path) {
  if (path.isEmpty() || path == data_.MusicSources) return;
  data_.MusicSources = path;
  emit SourcesRenamed();
}

void TMusicPlayer::RestoreStartState(bool playOn, bool randomOn, bool showList, int speedPerMille) {
  data_.PlayOn = playOn;
  data_.RandomOn = randomOn;
  data_.PauseOn = false;
  data_.ShowListRequested = showList;
  data_.RequestedSpeed = speedPerMille;
  emit StateChanged();
}

void TPlayerData::PublishPosition(int positionMs, bool advancing) {
  // A moment of 0 marks a position not to be carried on; the clock's own 0 becomes 1.
  const std::uint32_t moment = advancing ? std::max<std::uint32_t>(SystemTick(), 1) : 0;
  TrackPositionAnchor.store((static_cast<std::uint64_t>(moment) << 32) | static_cast<std::uint32_t>(positionMs));
  TrackPosition.store(positionMs);
}

int TPlayerData::HeardPosition() const {
  if (PlayerMode.load() != PlaybackMode::Playing) return TrackPosition.load();
  const std::uint64_t anchor = TrackPositionAnchor.load();
  const auto position = static_cast<std::int32_t>(static_cast<std::uint32_t>(anchor));
  if ((anchor >> 32) == 0) return position;
  // A signed distance of 32-bit milliseconds: the clock's low half may wrap in between.
  const auto since = static_cast<std::int32_t>(SystemTick() - static_cast<std::uint32_t>(anchor >> 32));
  if (since <= 0) return position;
  const std::int64_t speed = SpeedFixed.load() && MidiDeviceId.load() > 0 ? 1000 : PlaySpeed.load();
  std::int64_t heard = position + since * speed / 1000;
  const int length = TrackLength.load();
  if (length > 0) heard = std::min<std::int64_t>(heard, std::max(length, position));
  return static_cast<int>(std::min<std::int64_t>(heard, INT32_MAX));
}
