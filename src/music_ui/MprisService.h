#pragma once
// The player on the session bus as desktops expect of a music player (MPRIS 2.2): media keys,
// panel widgets, phone remotes and playerctl find it as org.mpris.MediaPlayer2.plitkon, object
// /org/mpris/MediaPlayer2, with the interfaces org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player.
//
// It follows the player as the windows do: through TMusicPlayer's and the mixer's signals, and
// through a short poll for what only the playback thread knows (its mode, the track's length)
// and for the speed the playlist window's box sets without telling anybody. Qt's adaptors
// answer Get, GetAll and Set, but never announce a change: TMprisService keeps the values it
// announced last and sends PropertiesChanged with those that differ now (Position never, as
// the MPRIS interface has it; Seeked tells of jumps instead).
//
// Commands go through the player's own operations (PlayerControl.h), so the menus and the
// playlist window show what a remote did. Bad input (a stale track id, a position out of the
// track, a rate or volume out of range, a URI that is no local file) is ignored or clamped and
// never stops the music.
//
// User-interface thread only. The serving copy owns one for its run; a later copy never gets
// that far, and Register refuses to take the name from a running copy.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <tuple>

#include "music/PlayerState.h"


inline const QString kMprisServiceName = QStringLiteral("org.mpris.MediaPlayer2.plitkon");
inline const QString kMprisObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString kMprisRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString kMprisPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Track ids live in our own namespace; the MPRIS interface reserves /org/mpris for itself.
inline const QString kMprisTrackPrefix = QStringLiteral("/org/jov/Plitkon/List");
inline const QString kMprisNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

class TMusicPlayer;

class TMprisService : public QObject {
  Q_OBJECT

 public:
  // What the service asks of the program that hosts it.
  // serviceName: another name than the usual one lets tests run beside a real copy.
  explicit TMprisService(TMusicPlayer& player, QDBusConnection bus = QDBusConnection::sessionBus(),
                         QObject* parent = nullptr, QString serviceName = kMprisServiceName);
  ~TMprisService() override;

  // Registers the object and asks for the name. A name another connection holds is not taken
  // over: the request waits in the bus's queue, so a restarted copy gets it once the old one
  // has gone. False without a bus or when the bus refuses.
  bool Register();
  void Unregister();

  // org.mpris.MediaPlayer2
  void Raise();
  void Quit();
  QString DesktopEntry() const;
  QStringList SupportedMimeTypes() const;

  // org.mpris.MediaPlayer2.Player
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  void Seek(qlonglong offsetUs);
  void SetPosition(const QDBusObjectPath& trackId, qlonglong positionUs);
  void OpenUri(const QString& uri);

  QString PlaybackStatus() const;
  QString LoopStatus() const { return QStringLiteral("Playlist"); }
  double Rate() const;
  void SetRate(double rate);
  bool Shuffle() const;
  void SetShuffle(bool on);
  QVariantMap Metadata() const;
  double Volume() const;
  void SetVolume(double volume);
  qlonglong Position() const;
  bool CanGoNext() const;
  bool CanGoPrevious() const;
  bool CanPlay() const;
  bool CanPause() const;
  bool CanSeek() const;
  bool CanControl() const { return true; }

  // The id of the track that plays now, NoTrack when none does. An id names an entry of one
  // list: a list loaded again gives new ids.
  QDBusObjectPath CurrentTrackId() const;

  // Compares every announced property with its value now and sends PropertiesChanged for
  // those that differ. The watched signals and the poll call it; tests may, too.
  void Refresh();

 signals:
  // Relayed by the player adaptor as org.mpris.MediaPlayer2.Player.Seeked.
  void Seeked(qlonglong positionUs);
  // Raise: the game window forward, as the notification-area icon brings it. Told after the
  // caller's reply.
  void RaiseRequested();
  // Quit: the program's ordered end, as "Закрыть" of the game window's menu. Told after the
  // caller's reply.
  void QuitRequested();

 private:
  QVariantMap PlayerValues() const;
  // What changes without a signal of the player (the playback thread's words, the tag query's
  // titles and lengths): the poll, on each player tick, builds and compares the whole property
  // set only when one of these moved.
  using SilentState =
      std::tuple<PlaybackMode, int, bool, bool, int, int, const void*, QString, QString, QString>;
  SilentState SilentNow() const;
  void Poll();
  void Announce(const QString& interface, const QVariantMap& now, QVariantMap& announced);
  void FollowThePlayer();
  // The entry that plays now, -1 when none.
  int CurrentIndex() const;
  bool SpeedAdjustable() const;

  TMusicPlayer& player_;
  QDBusConnection bus_;
  QString serviceName_;
  bool registered_ = false;
  // Counts the lists loaded, so that an id of an earlier list never matches an entry now.
  int listNumber_ = 1;
  QVariantMap announcedPlayer_;
  SilentState polled_{};
  // Artist and album of the file read last: tags are read once per track, not per poll.
  mutable QString taggedFile_;
  mutable QString taggedArtist_;
  mutable QString taggedAlbum_;
};
