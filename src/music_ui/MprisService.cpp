/*
 * Offers the music player on D-Bus through the two MPRIS interfaces, so that desktop controls can
 * steer it. Calls arrive at the two adaptors, which pass them to TMprisService; that checks them
 * against the player's state and runs the player's own commands. In the other direction, the
 * player's signals lead to Refresh, which compares all announced properties with the last
 * announced ones and sends the differences. Silent changes are found by Poll on the player's tick.
 * Nothing is announced before Register has succeeded or after Unregister.
 */
#include "music_ui/MprisService.h"

#include "music/FrameUnit.h"
#include "music/MP3Info.h"
#include "music/MixerControl.h"
#include "music/MusicEngine.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music/SoundTypes.h"
#include "music/WMAInfo.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Both limits are reported to clients and also clamp what SetRate accepts; the lower one is the
// smallest whole per cent.
constexpr double kMinimumRate = 0.01;
constexpr double kMaximumRate = 2.0;

// Qt exports an adaptor's properties and public slots under the interface named in its class info.
// Their names and types are what clients call, so renaming one breaks the interface even though
// the program still compiles.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  explicit MprisRootAdaptor(TMprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

  bool CanQuit() const { return true; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QStringLiteral("Plitkon"); }
  QString DesktopEntry() const { return service_->DesktopEntry(); }
  QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList SupportedMimeTypes() const { return service_->SupportedMimeTypes(); }

 public slots:
  void Raise() { service_->Raise(); }
  void Quit() { service_->Quit(); }

 private:
  TMprisService* service_;
};

// The player interface, exported in the same way; the work is left to the service. SetLoopStatus
// accepts the write and changes nothing, and the two rate limits come from the constants above.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(double MinimumRate READ MinimumRate)
  Q_PROPERTY(double MaximumRate READ MaximumRate)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ CanPlay)
  Q_PROPERTY(bool CanPause READ CanPause)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ CanControl)

 public:
  explicit MprisPlayerAdaptor(TMprisService* service) : QDBusAbstractAdaptor(service), service_(service) {
    // Relays the service's signal to this adaptor's signal of the same name, which Qt then sends
    // on the bus.
    connect(service, &TMprisService::Seeked, this, &MprisPlayerAdaptor::Seeked);
  }

  QString PlaybackStatus() const { return service_->PlaybackStatus(); }
  QString LoopStatus() const { return service_->LoopStatus(); }
  // Only the whole list repeats; "None" and "Track" are not among the player's modes.
  void SetLoopStatus(const QString&) {}
  double Rate() const { return service_->Rate(); }
  void SetRate(double rate) { service_->SetRate(rate); }
  bool Shuffle() const { return service_->Shuffle(); }
  void SetShuffle(bool on) { service_->SetShuffle(on); }
  QVariantMap Metadata() const { return service_->Metadata(); }
  double Volume() const { return service_->Volume(); }
  void SetVolume(double volume) { service_->SetVolume(volume); }
  qlonglong Position() const { return service_->Position(); }
  double MinimumRate() const { return kMinimumRate; }
  double MaximumRate() const { return kMaximumRate; }
  bool CanGoNext() const { return service_->CanGoNext(); }
  bool CanGoPrevious() const { return service_->CanGoPrevious(); }
  bool CanPlay() const { return service_->CanPlay(); }
  bool CanPause() const { return service_->CanPause(); }
  bool CanSeek() const { return service_->CanSeek(); }
  bool CanControl() const { return service_->CanControl(); }

 public slots:
  void Play() { service_->Play(); }
  void Pause() { service_->Pause(); }
  void PlayPause() { service_->PlayPause(); }
  void Stop() { service_->Stop(); }
  void Next() { service_->Next(); }
  void Previous() { service_->Previous(); }
  void Seek(qlonglong Offset) { service_->Seek(Offset); }
  void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) { service_->SetPosition(TrackId, Position); }
  void OpenUri(const QString& Uri) { service_->OpenUri(Uri); }

 signals:
  void Seeked(qlonglong Position);

 private:
  TMprisService* service_;
};

// Returns null unless there is a frame, its mixer is ready and the maximum is not 0. Volume()
// relies on the last test when it divides by VolumeMax().
plitkon::MixerControl* ReadyMixer(const TMusicPlayer& player) {
  plitkon::TFrameForm* frame = player.Frame();
  if (!frame || !frame->Mixer().MixerReady() || frame->Mixer().VolumeMax() == 0)
    return nullptr;
  return &frame->Mixer();
}

// Both playing and paused tracks have a position; in other modes Position() reports 0 and
// CanSeek() refuses.
bool TrackOpen(const TPlayerData& state) {
  const PlaybackMode mode = state.PlayerMode.load();
  return mode == PlaybackMode::Playing || mode == PlaybackMode::Paused;
}

}  // namespace

TMprisService::TMprisService(TMusicPlayer& player, QDBusConnection bus, QObject* parent, QString serviceName)
    : QObject(parent),
      player_(player),
      bus_(std::move(bus)),
      serviceName_(std::move(serviceName)) {
  // The adaptors are children of this object, which deletes them. They must exist before
  // registerObject, which exports the adaptors it finds.
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
  // The player is followed from the start, while registered_ keeps the handlers quiet until
  // Register() succeeds.
  FollowThePlayer();
}

TMprisService::~TMprisService() { Unregister(); }

bool TMprisService::Register() {
  // A second call changes nothing, so the caller may repeat it.
  if (registered_)
    return true;
  if (!bus_.isConnected() || !bus_.interface())
    return false;
  // The object is put up before the name is requested, so a client that sees the name appear finds
  // the object behind it.
  if (!bus_.registerObject(kMprisObjectPath, this, QDBusConnection::ExportAdaptors))
    return false;
  // If another process holds the name, this one waits in the queue for it; that counts as success,
  // since only ServiceNotRegistered is treated as failure. Once held, the name cannot be taken
  // over by others.
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
      serviceName_, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceNotRegistered) {
    // Undoes the first step, so that a failed Register() leaves nothing exported and can be tried
    // again.
    bus_.unregisterObject(kMprisObjectPath);
    return false;
  }
  registered_ = true;
  // The present values become the base for comparison: a client reads them when it connects, and
  // the first Refresh() sends only what has changed since.
  announcedPlayer_ = PlayerValues();
  polled_ = SilentNow();
  return true;
}

void TMprisService::Unregister() {
  if (!registered_)
    return;
  registered_ = false;
  bus_.unregisterObject(kMprisObjectPath);
  // The connection may be gone by now, for example when the destructor runs at the end of the
  // session.
  if (bus_.isConnected() && bus_.interface())
    bus_.interface()->unregisterService(serviceName_);
}

void TMprisService::FollowThePlayer() {
  TMusicPlayer& events = player_;
  connect(&events, &TMusicPlayer::StateChanged, this, &TMprisService::Refresh);
  // What changes without a signal (the playback thread's mode and length) is looked at on the
  // player's own tick: a timer here would wake the program for nothing.
  connect(&events, &TMusicPlayer::Ticked, this, &TMprisService::Poll);
  connect(&events, &TMusicPlayer::TrackStarted, this, &TMprisService::Refresh);
  connect(&events, &TMusicPlayer::TitleFound, this, &TMprisService::Refresh);
  connect(&events, &TMusicPlayer::CaptionChanged, this, &TMprisService::Refresh);
  connect(&events, &TMusicPlayer::SpeedControlChanged, this, &TMprisService::Refresh);
  connect(&events, &TMusicPlayer::ListClearing, this, &TMprisService::Refresh);
  connect(&events, &TMusicPlayer::ListEdited, this, &TMprisService::Refresh);
  connect(&events, &TMusicPlayer::SpeedChanged, this, &TMprisService::Refresh);
  // The number is part of each track id, so ids from the previous list stop matching. It must rise
  // before Refresh(), which builds the new id.
  connect(&events, &TMusicPlayer::ListLoaded, this, [this] {
    ++listNumber_;
    Refresh();
  });
  // The properties go out first, then the jump. The player counts in milliseconds and MPRIS in
  // microseconds: 1500 becomes 1500000.
  connect(&events, &TMusicPlayer::Seeked, this, [this](int positionMs) {
    Refresh();
    if (registered_)
      emit Seeked(qlonglong(positionMs) * 1000);
  });
  // The volume is followed only if the player already has its frame when this service is made.
  if (plitkon::TFrameForm* frame = player_.Frame())
    connect(&frame->Mixer(), &plitkon::MixerControl::VolumeChanged, this, &TMprisService::Refresh);
}

// ---- org.mpris.MediaPlayer2 ----

void TMprisService::Raise() {
  // After the reply: showing windows may spin the event loop.
  QMetaObject::invokeMethod(this, &TMprisService::RaiseRequested, Qt::QueuedConnection);
}

void TMprisService::Quit() {
  // The end takes this object with it; the caller gets its reply first.
  QMetaObject::invokeMethod(this, &TMprisService::QuitRequested, Qt::QueuedConnection);
}

QString TMprisService::DesktopEntry() const { return QStringLiteral("org.jov.Plitkon"); }

QStringList TMprisService::SupportedMimeTypes() const {
  QStringList types;
  const QMimeDatabase database;
  // A mask such as "*.mp3" loses its star and becomes the file name "x.mp3", for which the
  // database is asked. Different extensions can lead to one type, hence the test for duplicates.
  for (const QString& mask : (SoundMasks + ListMasks).split(u';', Qt::SkipEmptyParts)) {
    // Every type the extension may stand for (".m3u" is two of them), with the older aliases
    // that some clients still match ("audio/x-wav").
    for (const QMimeType& type : database.mimeTypesForFileName(QStringLiteral("x") + mask.mid(1))) {
      for (const QString& name : QStringList{type.name()} + type.aliases())
        if (!types.contains(name))
          types.append(name);
    }
  }
  return types;
}

// ---- org.mpris.MediaPlayer2.Player: methods ----

void TMprisService::Play() {
  if (!CanPlay())
    return;
  // PlayToggle and PauseToggle flip a state, so each is called only when the state has to change;
  // a track that is already playing is left alone.
  if (!player_.State().PlayOn)
    PlayToggle();
  else if (player_.State().PauseOn)
    PauseToggle();
}

void TMprisService::Pause() {
  // Without the second test a repeated Pause would start the music again.
  if (player_.State().PlayOn && !player_.State().PauseOn) PauseToggle();
}

void TMprisService::PlayPause() {
  // From a stop this goes through Play(), which also refuses an empty list.
  if (!player_.State().PlayOn)
    Play();
  else
    PauseToggle();
}

void TMprisService::Stop() {
  // Tested first because the toggle would start a stopped player.
  if (player_.State().PlayOn) PlayToggle();
}

void TMprisService::Next() {
  if (CanGoNext())
    NextTrack();
}

void TMprisService::Previous() {
  if (CanGoPrevious())
    PreviousTrack();
}

void TMprisService::Seek(qlonglong offsetUs) {
  if (!CanSeek())
    return;
  // In milliseconds first: no offset, however large, overflows the sum.
  const qlonglong target = qlonglong(player_.HeardPosition()) + offsetUs / 1000;
  // At 170000 ms of a 180000 ms track, an offset of 15000000 us gives 185000 and moves to the next
  // track. An offset back past the beginning gives a negative target, which becomes 0. CanSeek()
  // has already made sure that the length is above 0.
  if (target >= player_.State().TrackLength.load())
    Next();  // past the end counts as the next track
  else
    SeekTo(static_cast<int>(std::max<qlonglong>(target, 0)));
}

void TMprisService::SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs) {
  // A stale id (the track changed while the call travelled) and a position outside the track
  // are ignored.
  if (!CanSeek() || trackId != CurrentTrackId())
    return;
  // Both ends are allowed. The length is widened before the multiplication, because an int would
  // overflow at about 36 minutes expressed in microseconds.
  if (positionUs < 0 || positionUs > qlonglong(player_.State().TrackLength.load()) * 1000) return;
  SeekTo(static_cast<int>(positionUs / 1000));
}

void TMprisService::OpenUri(const QString& uri) {
  const QUrl url(uri, QUrl::StrictMode);
  if (!url.isValid() || !url.isLocalFile())
    return;
  // A file URL may name another computer; only an empty host or localhost means a file here.
  if (!url.host().isEmpty() && url.host() != u"localhost")
    return;
  const QString path = url.toLocalFile();
  // A path that does not exist is dropped before it can reach the player.
  if (!QFileInfo::exists(path))
    return;
  OpenSoundPaths(QStringList{path});
}

// ---- org.mpris.MediaPlayer2.Player: properties ----

QString TMprisService::PlaybackStatus() const {
  // An empty list counts as stopped, even while PlayOn is still set.
  if (!player_.State().PlayOn || MusicCount() == 0) return QStringLiteral("Stopped");
  return player_.State().PauseOn ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

// The player counts speed in thousandths, so 1000 is the normal rate 1.0.
double TMprisService::Rate() const { return player_.State().RequestedSpeed / 1000.0; }

bool TMprisService::SpeedAdjustable() const {
  const plitkon::MusicEngine* engine = plitkon::Engine();
  // The speed counts as fixed only while no stream is active in the engine; an active stream makes
  // it adjustable whatever SpeedFixed says. Without an engine SpeedFixed alone decides.
  return !player_.State().SpeedFixed.load() || (engine && engine->StreamActive());
}

void TMprisService::SetRate(double rate) {
  // 0 is no rate (a client pauses with Pause); other values out of range are clamped. The speed
  // box counts in whole per cent, and so does the rate here. A file that keeps its own speed
  // keeps it, as the disabled speed box says.
  if (!std::isfinite(rate) || rate <= 0 || !SpeedAdjustable())
    return;
  // A rate of 0.756 becomes 75.6, is rounded to 76 per cent and handed on as 760; Rate() reports
  // what the player keeps as its requested speed.
  const double percent = std::round(std::clamp(rate, kMinimumRate, kMaximumRate) * 100);
  SetPlaySpeed(static_cast<int>(percent) * 10);
  Refresh();
}

bool TMprisService::Shuffle() const { return player_.State().RandomOn; }

void TMprisService::SetShuffle(bool on) {
  // RandomToggle only flips the mode, so setting the value it already has must not reach it.
  if (on != player_.State().RandomOn) RandomToggle();
}

int TMprisService::CurrentIndex() const {
  if (!player_.State().PlayOn) return -1;
  // The index alone is not enough: the list may have been edited while the track plays. The entry
  // counts only if it exists and its path is still the file being played; otherwise there is no
  // current track.
  const int index = player_.State().PlayingIndex.load();
  const FList* entry = GetEntry(index);
  return entry && entry->S2 == CurrentFile() ? index : -1;
}

QDBusObjectPath TMprisService::CurrentTrackId() const {
  const int index = CurrentIndex();
  if (index < 0)
    return QDBusObjectPath(kMprisNoTrack);
  // With list number 2 and index 5 the id ends in "2/Track5". SetPosition() compares whole ids, so
  // both a change of track and a newly loaded list make an old id stale.
  return QDBusObjectPath(kMprisTrackPrefix + QString::number(listNumber_) + QStringLiteral("/Track") +
                         QString::number(index));
}

QVariantMap TMprisService::Metadata() const {
  QVariantMap data;
  data.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(CurrentTrackId()));
  const int index = CurrentIndex();
  // With no current track the map holds just the "no track" id.
  if (index < 0)
    return data;
  const FList& entry = *GetEntry(index);

  // The player's length is in milliseconds. Until it is known, the entry's own length text serves,
  // taken as whole seconds: "240" becomes 240000000 us. Text that is no number gives 0, and the
  // length is then left out.
  qlonglong lengthUs = qlonglong(player_.State().TrackLength.load()) * 1000;
  if (lengthUs <= 0)
    lengthUs = entry.S3.toLongLong() * 1000000;
  if (lengthUs > 0)
    data.insert(QStringLiteral("mpris:length"), lengthUs);

  // Refresh() builds the metadata on every call, so the tags are remembered by path and the file
  // is read once per change of track. The old values are cleared first, because files of other
  // types set neither field.
  if (taggedFile_ != entry.S2) {
    taggedFile_ = entry.S2;
    taggedArtist_.clear();
    taggedAlbum_.clear();
    const QString key = MaskKey(entry.S2);
    if (key == u"*.mp3;") {
      TID3v1Info v1;
      TID3v2Info v2;
      ReadMP3Info(entry.S2, v1, v2, nullptr, kBudgetAll);
      // Each field is chosen separately: the ID3v2 value if there is one, else the ID3v1 value.
      taggedArtist_ = !v2.Artist.isEmpty() ? v2.Artist : v1.Artist;
      taggedAlbum_ = !v2.Album.isEmpty() ? v2.Album : v1.Album;
    } else if (key == u"*.wma;") {
      TID3v2Info tags;
      // The null pointer skips the stream figures, as only the tags are wanted here.
      ReadWMAInfo(entry.S2, tags, kBudgetAll, nullptr);
      taggedArtist_ = tags.Artist;
      taggedAlbum_ = tags.Album;
    }
    taggedArtist_ = taggedArtist_.trimmed();
    taggedAlbum_ = taggedAlbum_.trimmed();
  }
  // The list shows "artist - title" when the tags give both; the title alone goes here then.
  QString title = entry.S1;
  const QString byArtist = taggedArtist_ + QStringLiteral(" - ");
  // Both the artist and something after the dash must be there: "Artist - Song" becomes "Song",
  // while a title that consists of the prefix alone stays whole rather than turning empty.
  if (!taggedArtist_.isEmpty() && title.startsWith(byArtist) && title.size() > byArtist.size())
    title = title.mid(byArtist.size());
  data.insert(QStringLiteral("xesam:title"), title);
  if (!taggedArtist_.isEmpty())
    data.insert(QStringLiteral("xesam:artist"), QStringList{taggedArtist_});
  if (!taggedAlbum_.isEmpty())
    data.insert(QStringLiteral("xesam:album"), taggedAlbum_);
  // The encoded form escapes spaces and letters outside ASCII, so the text is a valid URL.
  data.insert(QStringLiteral("xesam:url"), QString::fromUtf8(QUrl::fromLocalFile(entry.S2).toEncoded()));
  return data;
}

double TMprisService::Volume() const {
  plitkon::MixerControl* mixer = ReadyMixer(player_);
  std::uint32_t level = 0;
  // Without a usable mixer, or when reading the level fails, the volume reads as 0.
  if (!mixer || !mixer->MixerGetVolume(level))
    return 0.0;
  // A level above the mixer's maximum is reported as 1.
  return std::min(1.0, double(level) / mixer->VolumeMax());
}

void TMprisService::SetVolume(double volume) {
  plitkon::MixerControl* mixer = ReadyMixer(player_);
  // NaN has to be stopped here: std::clamp would let it through and std::lround has no defined
  // result for it.
  if (!mixer || std::isnan(volume))
    return;
  // Below 0 counts as 0; above 1 would be louder than the system's normal level, which the
  // playlist window's slider never offers either.
  volume = std::clamp(volume, 0.0, 1.0);
  // Rounded to the nearest step: with a maximum of 255, a volume of 0.5 gives 127.5 and sets 128,
  // which Volume() then reads as about 0.502.
  mixer->MixerSetVolume(static_cast<std::uint32_t>(std::lround(volume * mixer->VolumeMax())));
  Refresh();
}

qlonglong TMprisService::Position() const {
  // A track that has been chosen but is not open yet reports 0, not the position of the one before
  // it.
  if (CurrentIndex() < 0 || !TrackOpen(player_.State()))
    return 0;
  return qlonglong(player_.HeardPosition()) * 1000;
}

// This and the next three depend only on the list having entries, so they change together when it
// is filled or emptied.
bool TMprisService::CanGoNext() const { return MusicCount() > 0; }
bool TMprisService::CanGoPrevious() const { return MusicCount() > 0; }
bool TMprisService::CanPlay() const { return MusicCount() > 0; }
bool TMprisService::CanPause() const { return MusicCount() > 0; }

bool TMprisService::CanSeek() const {
  // A track whose length nobody knows cannot be placed in; nor can one that is not open.
  return CurrentIndex() >= 0 && TrackOpen(player_.State()) && player_.State().TrackLength.load() > 0;
}

// ---- announcements ----

QVariantMap TMprisService::PlayerValues() const {
  // The values that Refresh() watches. Position is missing on purpose: it moves all the time and
  // would cause an announcement at nearly every call, so jumps are told by Seeked instead. A new
  // property that can change has to be added here to be announced.
  return {
      {QStringLiteral("PlaybackStatus"), PlaybackStatus()},
      {QStringLiteral("LoopStatus"), LoopStatus()},
      {QStringLiteral("Rate"), Rate()},
      {QStringLiteral("Shuffle"), Shuffle()},
      {QStringLiteral("Metadata"), Metadata()},
      {QStringLiteral("Volume"), Volume()},
      {QStringLiteral("MinimumRate"), kMinimumRate},
      {QStringLiteral("MaximumRate"), kMaximumRate},
      {QStringLiteral("CanGoNext"), CanGoNext()},
      {QStringLiteral("CanGoPrevious"), CanGoPrevious()},
      {QStringLiteral("CanPlay"), CanPlay()},
      {QStringLiteral("CanPause"), CanPause()},
      {QStringLiteral("CanSeek"), CanSeek()},
      {QStringLiteral("CanControl"), CanControl()},
  };
}

// Gathers what can change without a signal, for Poll() to compare. The entry's texts are copied
// beside its pointer, because an entry can be changed in place and keep its address.
TMprisService::SilentState TMprisService::SilentNow() const {
  const TPlayerData& player = player_.State();
  const plitkon::MusicEngine* engine = plitkon::Engine();
  const int index = player.PlayingIndex.load();
  const FList* entry = GetEntry(index);
  return {player.PlayerMode.load(),
          player.TrackLength.load(),
          player.SpeedFixed.load(),
          engine && engine->StreamActive(),
          MusicCount(),
          index,
          entry,
          entry ? entry->S1 : QString(),
          entry ? entry->S3 : QString(),
          CurrentFile()};
}

void TMprisService::Poll() {
  if (!registered_)
    return;
  SilentState now = SilentNow();
  // The usual case on a tick: nothing has changed, and the larger map of properties is not built.
  if (now == polled_)
    return;
  // Stored before Refresh(), so the same change is not found again on the next tick. A change that
  // turns out not to touch any property ends in Announce() without a message.
  polled_ = std::move(now);
  Refresh();
}

void TMprisService::Refresh() {
  if (!registered_)
    return;
  Announce(kMprisPlayerInterface, PlayerValues(), announcedPlayer_);
}

void TMprisService::Announce(const QString& interface, const QVariantMap& now, QVariantMap& announced) {
  QVariantMap changed;
  for (auto it = now.cbegin(); it != now.cend(); ++it) {
    // A key not announced before yields an invalid QVariant, which differs from the real value, so
    // it is sent too. Metadata is compared and sent as a whole map: a new title sends the artist
    // and the length again as well.
    if (announced.value(it.key()) != it.value())
      changed.insert(it.key(), it.value());
  }
  if (changed.isEmpty())
    return;
  // The full set is remembered, not just the changes, so the next comparison starts from what
  // clients now know.
  announced = now;
  QDBusMessage signal = QDBusMessage::createSignal(kMprisObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  // PropertiesChanged takes the interface name, the changed values and the names of properties
  // without a value; the last list is empty because each change is sent with its value.
  signal << interface << changed << QStringList();
  bus_.send(signal);
}

#include "MprisService.moc"
