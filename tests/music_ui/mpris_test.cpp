// The player on the session bus, driven by a real client (gdbus, another process) while the
// engine plays real files into a null sink of the test's own: status, metadata, pause and
// speed as heard, next and previous, positions, shuffle, volume on the sink, the signals a
// desktop panel follows, bad input, and the one name per user.
#include "music/player_fixture.h"
#include "music/PlayerCore.h"

#include "music/FrameUnit.h"
#include "music/MixerControl.h"
#include "music/MusicEngine.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "music/PlayerState.h"
#include "music_ui/MprisService.h"
#include "music_ui/MusicStatusBar.h"
#include "music_ui/MusicUnit.h"
#include "shell/Settings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <optional>

namespace {

using namespace audio_fixtures;

const Encoding kWav16{"wav", AV_CODEC_ID_PCM_S16LE, 44100, 2};

// An instance name of the test's own: a real copy of the program started by another test on
// the same bus keeps the plain name.
QString TestServiceName() {
  return kMprisServiceName + QStringLiteral(".test%1").arg(QCoreApplication::applicationPid());
}

// PropertiesChanged and Seeked as a panel receives them: on a connection of its own.
class BusWatcher : public QObject {
  Q_OBJECT
 public:
  BusWatcher() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mpris-watcher"))) {
    bus_.connect(QString(), kMprisObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
    bus_.connect(QString(), kMprisObjectPath, kMprisPlayerInterface, QStringLiteral("Seeked"), this,
                 SLOT(Seeked(qlonglong)));
  }
  ~BusWatcher() override { QDBusConnection::disconnectFromBus(QStringLiteral("mpris-watcher")); }

  QList<QVariantMap> changes;
  QList<qlonglong> seeks;

  // Whether any announcement named the property, and the value it gave last.
  std::optional<QVariant> Last(const QString& property) const {
    for (auto it = changes.crbegin(); it != changes.crend(); ++it)
      if (it->contains(property)) return it->value(property);
    return std::nullopt;
  }

 public slots:
  void PropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == kMprisPlayerInterface) changes.append(changed);
  }
  void Seeked(qlonglong position) { seeks.append(position); }

 private:
  QDBusConnection bus_;
};

class MprisTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // What the service says needs no sound server: without one the files play on SDL's dummy
    // output, and only the tests of what is heard or of the server's own volume stand aside.
    if (PulseAvailable()) {
      listening_.emplace();
      ASSERT_TRUE(listening_->Ready());
    } else {
      driver_.emplace("SDL_AUDIODRIVER", "dummy");
    }
    plitkon::CreateFrameForm();
    service_ = std::make_unique<TMprisService>(Player(), QDBusConnection::sessionBus(), nullptr, TestServiceName());
    QObject::connect(service_.get(), &TMprisService::RaiseRequested, [this] { ++raised_; });
    QObject::connect(service_.get(), &TMprisService::QuitRequested, [this] { ++quits_; });
    ASSERT_TRUE(service_->Register());
    watcher_ = std::make_unique<BusWatcher>();
  }
  void TearDown() override {
    watcher_.reset();
    service_.reset();
    plitkon::EngineStop();
    plitkon::DestroyFrameForm();
    listening_.reset();
    driver_.reset();
    PlayerFixture::TearDown();
  }

  // The player started, and the first file playing.
  void StartPlaying() {
    StartPlayer();
    ASSERT_TRUE(TickUntil([] {
      return Player().State().PlayerMode.load() == PlaybackMode::Playing && Player().State().TrackLength.load() > 0;
    }));
  }

  // gdbus against the service; the service answers from this thread, so the wait keeps its
  // events going. Returns gdbus's output, or "error: ..." when the call failed.
  QString Gdbus(const QString& method, const QStringList& arguments = {}) {
    QProcess gdbus;
    // "--" before the arguments: a negative number is no option.
    gdbus.start(QStringLiteral("gdbus"),
                QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                            TestServiceName(), QStringLiteral("--object-path"), kMprisObjectPath,
                            QStringLiteral("--method"), method, QStringLiteral("--")} + arguments);
    QElapsedTimer clock;
    clock.start();
    while (gdbus.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
      QCoreApplication::processEvents();
      gdbus.waitForFinished(10);
    }
    QCoreApplication::processEvents();
    if (gdbus.exitStatus() != QProcess::NormalExit || gdbus.exitCode() != 0)
      return QStringLiteral("error: ") + QString::fromUtf8(gdbus.readAllStandardError());
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
  }
  QString Call(const QString& method, const QStringList& arguments = {}) {
    return Gdbus(kMprisPlayerInterface + u'.' + method, arguments);
  }
  QString Get(const QString& property, const QString& interface = kMprisPlayerInterface) {
    return Gdbus(QStringLiteral("org.freedesktop.DBus.Properties.Get"), {interface, property});
  }
  QString Set(const QString& property, const QString& value) {
    return Gdbus(QStringLiteral("org.freedesktop.DBus.Properties.Set"), {kMprisPlayerInterface, property, value});
  }
  // gdbus's "(<'Playing'>,)" → "'Playing'"; "(<int64 1000>,)" → "int64 1000".
  static QString Value(const QString& reply) {
    static const QRegularExpression inner(QStringLiteral("^\\(<(.*)>,\\)$"));
    const auto match = inner.match(reply);
    return match.hasMatch() ? match.captured(1) : reply;
  }
  static QString TrackIdIn(const QString& metadata) {
    static const QRegularExpression id(QStringLiteral("'mpris:trackid': <objectpath '([^']*)'>"));
    return id.match(metadata).captured(1);
  }
  static double Number(const QString& reply) {
    return Value(reply).section(u' ', -1).toDouble();
  }

  // Skips a test of what is heard, or of the sound server itself, where no server answers.
  bool SoundServerMissing() const { return !listening_.has_value(); }

  std::optional<ListeningSink> listening_;
  std::optional<ScopedEnv> driver_;
  int raised_ = 0;
  int quits_ = 0;
  std::unique_ptr<TMprisService> service_;
  std::unique_ptr<BusWatcher> watcher_;
};

TEST_F(MprisTest, StatusMetadataAndAPauseThatIsHeardAndAnnounced) {
  if (SoundServerMissing()) GTEST_SKIP() << "no PulseAudio server";
  const QString path = Tone(QStringLiteral("Песня.wav"), kWav16, 8.0, 440);
  StartPlaying();

  EXPECT_EQ(Value(Get(QStringLiteral("PlaybackStatus"))), u"'Playing'");
  const QString metadata = Get(QStringLiteral("Metadata"));
  // The id is an object path of our own, the length in microseconds.
  EXPECT_TRUE(TrackIdIn(metadata).startsWith(u"/org/jov/Plitkon/")) << metadata.toStdString();
  EXPECT_TRUE(metadata.contains(u"'mpris:length': <int64 8000000>")) << metadata.toStdString();
  EXPECT_TRUE(metadata.contains(u"'xesam:title': <'Песня'>")) << metadata.toStdString();
  EXPECT_TRUE(metadata.contains(QStringLiteral("'xesam:url': <'") + QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded())))
      << metadata.toStdString();

  ASSERT_TRUE(listening_->StartRecording());
  // By the sink's clock, which a busy machine does not put out of step with what it plays.
  ASSERT_TRUE(listening_->RecordMore(600));
  EXPECT_EQ(Call(QStringLiteral("Pause")), u"()");
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Paused; }, 10000));
  const qint64 pausedAt = Player().State().TrackPosition.load();
  ASSERT_TRUE(listening_->RecordMore(1200));
  const std::vector<std::int16_t> heard = listening_->StopRecording();
  // Sound before the pause, silence for the last second of the recording.
  ASSERT_GT(heard.size(), size_t(MonitorRecording::kRate));
  EXPECT_GT(LoudMs(heard, MonitorRecording::kRate, 300), 300);
  const std::vector<std::int16_t> tail(heard.end() - MonitorRecording::kRate, heard.end());
  EXPECT_LT(LoudMs(tail, MonitorRecording::kRate, 300), 100);
  EXPECT_EQ(Player().State().TrackPosition.load(), pausedAt);

  EXPECT_EQ(Value(Get(QStringLiteral("PlaybackStatus"))), u"'Paused'");
  ASSERT_TRUE(TickUntil([this] { return watcher_->Last(QStringLiteral("PlaybackStatus")).has_value(); }, 10000));
  EXPECT_EQ(watcher_->Last(QStringLiteral("PlaybackStatus"))->toString(), u"Paused");

  EXPECT_EQ(Call(QStringLiteral("PlayPause")), u"()");
  ASSERT_TRUE(TickUntil([] { return Player().State().PlayerMode.load() == PlaybackMode::Playing; }, 10000));
  EXPECT_EQ(Value(Get(QStringLiteral("PlaybackStatus"))), u"'Playing'");
  // Position is read, never announced.
  for (const QVariantMap& change : watcher_->changes) EXPECT_FALSE(change.contains(u"Position"_qs));

  EXPECT_EQ(Call(QStringLiteral("Stop")), u"()");
  EXPECT_EQ(Value(Get(QStringLiteral("PlaybackStatus"))), u"'Stopped'");
  EXPECT_EQ(TrackIdIn(Get(QStringLiteral("Metadata"))), kMprisNoTrack);
  EXPECT_EQ(Call(QStringLiteral("Play")), u"()");
  EXPECT_EQ(Value(Get(QStringLiteral("PlaybackStatus"))), u"'Playing'");
}

TEST_F(MprisTest, NextPreviousAndShuffleAreAnnouncedWithTheTrackChange) {
  Tone(QStringLiteral("a.wav"), kWav16, 8.0, 440);
  Tone(QStringLiteral("b.wav"), kWav16, 8.0, 660);
  StartPlaying();
  ASSERT_EQ(Player().State().PlayIndex, 0);
  const QString first = TrackIdIn(Get(QStringLiteral("Metadata")));

  EXPECT_EQ(Call(QStringLiteral("Next")), u"()");
  ASSERT_TRUE(TickUntil(
      [] { return Player().State().PlayIndex == 1 && Player().State().PlayerMode.load() == PlaybackMode::Playing; }));
  const QString second = TrackIdIn(Get(QStringLiteral("Metadata")));
  EXPECT_NE(second, first);
  ASSERT_TRUE(TickUntil([this, second] {
    const auto metadata = watcher_->Last(QStringLiteral("Metadata"));
    return metadata && qdbus_cast<QVariantMap>(*metadata).value(u"mpris:trackid"_qs).value<QDBusObjectPath>().path() == second;
  }, 10000));

  EXPECT_EQ(Call(QStringLiteral("Previous")), u"()");
  ASSERT_TRUE(TickUntil(
      [] { return Player().State().PlayIndex == 0 && Player().State().PlayerMode.load() == PlaybackMode::Playing; }));
  EXPECT_EQ(TrackIdIn(Get(QStringLiteral("Metadata"))), first);

  EXPECT_EQ(Value(Get(QStringLiteral("Shuffle"))), u"false");
  EXPECT_EQ(Set(QStringLiteral("Shuffle"), QStringLiteral("<true>")), u"()");
  EXPECT_TRUE(Player().State().RandomOn);
  EXPECT_EQ(Value(Get(QStringLiteral("Shuffle"))), u"true");
  ASSERT_TRUE(TickUntil([this] { return watcher_->Last(QStringLiteral("Shuffle")).has_value(); }, 10000));
  EXPECT_TRUE(watcher_->Last(QStringLiteral("Shuffle"))->toBool());
  EXPECT_EQ(Value(Get(QStringLiteral("LoopStatus"))), u"'Playlist'");
}

TEST_F(MprisTest, PositionsInTheTrackAreSetReadAndToldAndBadOnesIgnored) {
  Tone(QStringLiteral("long.wav"), kWav16, 8.0, 440);
  StartPlaying();
  const QString id = TrackIdIn(Get(QStringLiteral("Metadata")));
  EXPECT_EQ(Value(Get(QStringLiteral("CanSeek"))), u"true");

  // Wrong id, negative, past the end: nothing happens, nothing is told, the music plays on.
  for (const QStringList& bad : {QStringList{QStringLiteral("/org/jov/Plitkon/List99/Track0"), QStringLiteral("2000000")},
                                 QStringList{id, QStringLiteral("-1")},
                                 QStringList{id, QStringLiteral("9000000")}}) {
    EXPECT_EQ(Call(QStringLiteral("SetPosition"), bad), u"()") << bad.join(u' ').toStdString();
  }
  TickUntil([] { return false; }, 300);
  EXPECT_TRUE(watcher_->seeks.isEmpty());
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);
  EXPECT_LT(Player().State().TrackPosition.load(), 2000);

  EXPECT_EQ(Call(QStringLiteral("SetPosition"), {id, QStringLiteral("5000000")}), u"()");
  ASSERT_TRUE(TickUntil([this] { return !watcher_->seeks.isEmpty(); }, 10000));
  EXPECT_EQ(watcher_->seeks.last(), 5000000);
  ASSERT_TRUE(TickUntil([] { return Player().State().TrackPosition.load() >= 5000; }, 10000));
  EXPECT_NEAR(Number(Get(QStringLiteral("Position"))), 5.2e6, 0.5e6);

  // Relative, backwards past the start: to the start.
  EXPECT_EQ(Call(QStringLiteral("Seek"), {QStringLiteral("-60000000")}), u"()");
  ASSERT_TRUE(TickUntil([this] { return watcher_->seeks.size() == 2; }, 10000));
  EXPECT_EQ(watcher_->seeks.last(), 0);
  ASSERT_TRUE(TickUntil([] { return Player().State().TrackPosition.load() < 1000; }, 10000));
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);

  // "В начало" of the menus is a jump, too.
  ASSERT_TRUE(TickUntil([] { return Player().State().TrackPosition.load() >= 1000; }, 10000));
  ToBeginning();
  ASSERT_TRUE(TickUntil([this] { return watcher_->seeks.size() == 3; }, 10000));
  EXPECT_EQ(watcher_->seeks.last(), 0);

  // A client that goes away before its answer costs nothing.
  QProcess gone;
  gone.start(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                       TestServiceName(), QStringLiteral("--object-path"), kMprisObjectPath,
                                       QStringLiteral("--method"), kMprisPlayerInterface + QStringLiteral(".Seek"),
                                       QStringLiteral("1000000")});
  ASSERT_TRUE(gone.waitForStarted());
  QThread::msleep(100);  // the call is on its way; this thread has not answered it yet
  gone.kill();
  gone.waitForFinished();
  TickUntil([] { return false; }, 300);
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);
  EXPECT_EQ(Value(Get(QStringLiteral("PlaybackStatus"))), u"'Playing'");
}

// Artist and album come from the file's tags; the title then leaves the artist out.
TEST_F(MprisTest, TheTagsGiveArtistAndAlbum) {
  const QString path = folder_ + QStringLiteral("/tagged.mp3");
  ASSERT_TRUE(EncodeTone(path, Encoding{"mp3", AV_CODEC_ID_MP3, 44100, 2}, 4.0, 440));
  // An ID3v1 tag: "TAG", title, artist and album of 30 bytes each, year, comment, genre.
  const auto field = [](const char* text, int size) {
    QByteArray bytes(text);
    bytes.resize(size, '\0');
    return bytes;
  };
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("TAG" + field("Morning Tune", 30) + field("The Tilers", 30) + field("Falling Blocks", 30) +
             field("2026", 4) + field("", 30) + QByteArray(1, char(12)));
  file.close();
  StartPlaying();
  ASSERT_TRUE(TickUntil([] { return GetEntry(0)->S1 == u"The Tilers - Morning Tune"; }));

  const QString metadata = Get(QStringLiteral("Metadata"));
  EXPECT_TRUE(metadata.contains(u"'xesam:title': <'Morning Tune'>")) << metadata.toStdString();
  EXPECT_TRUE(metadata.contains(u"'xesam:artist': <['The Tilers']>")) << metadata.toStdString();
  EXPECT_TRUE(metadata.contains(u"'xesam:album': <'Falling Blocks'>")) << metadata.toStdString();
}

TEST_F(MprisTest, RateHalfIsHeardAsHalfThePitchAndBadRatesAreIgnoredOrClamped) {
  if (SoundServerMissing()) GTEST_SKIP() << "no PulseAudio server";
  Tone(QStringLiteral("tone.wav"), kWav16, 8.0, 880);
  StartPlaying();
  EXPECT_EQ(Number(Get(QStringLiteral("MinimumRate"))), 0.01);
  EXPECT_EQ(Number(Get(QStringLiteral("MaximumRate"))), 2.0);

  EXPECT_EQ(Set(QStringLiteral("Rate"), QStringLiteral("<0.5>")), u"()");
  EXPECT_EQ(Player().State().RequestedSpeed, 500);
  ASSERT_TRUE(
      TickUntil([] { return Player().State().PlaySpeed.load() == 500 && !PlayerCommandPending(); }, 10000));
  ASSERT_TRUE(listening_->StartRecording());
  ASSERT_TRUE(listening_->RecordMore(1500));
  const std::vector<std::int16_t> heard = listening_->StopRecording();
  ASSERT_GT(heard.size(), size_t(MonitorRecording::kRate));
  const size_t half = MonitorRecording::kRate / 2;
  EXPECT_NEAR(DominantFrequency(heard.data() + heard.size() - half, half, MonitorRecording::kRate), 440, 8);
  ASSERT_TRUE(TickUntil([this] { return watcher_->Last(QStringLiteral("Rate")).has_value(); }, 10000));
  EXPECT_EQ(watcher_->Last(QStringLiteral("Rate"))->toDouble(), 0.5);

  const struct { const char* written; int speed; } cases[] = {
      {"<0.0>", 500}, {"<-1.0>", 500}, {"<5.0>", 2000}, {"<0.001>", 10}, {"<1.0>", 1000}};
  for (const auto& c : cases) {
    EXPECT_EQ(Set(QStringLiteral("Rate"), QString::fromLatin1(c.written)), u"()") << c.written;
    EXPECT_EQ(Player().State().RequestedSpeed, c.speed) << c.written;
  }
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);

  // The playlist window's speed box sets the speed without a signal: the service's poll tells.
  // The announcements of the rates just written come first, late on a busy machine: the last
  // of them heard, every earlier one has been too.
  ASSERT_TRUE(TickUntil([this] {
    const auto rate = watcher_->Last(QStringLiteral("Rate"));
    return rate && rate->toDouble() == 1.0;
  }, 10000));
  watcher_->changes.clear();
  Core().RequestedSpeed = 1500;
  ASSERT_TRUE(TickUntil([this] { return watcher_->Last(QStringLiteral("Rate")).has_value(); }, 10000));
  EXPECT_EQ(watcher_->Last(QStringLiteral("Rate"))->toDouble(), 1.5);
}

TEST_F(MprisTest, VolumeIsTheDefaultSinksLevelClampedToItsRange) {
  if (SoundServerMissing()) GTEST_SKIP() << "no PulseAudio server";
  OwnNullSink sink(QStringLiteral("plitkon_mpris_volume"));
  ASSERT_GE(sink.Index(), 0);
  const QString previous = Pactl({QStringLiteral("get-default-sink")});
  Pactl({QStringLiteral("set-default-sink"), QStringLiteral("plitkon_mpris_volume")});
  plitkon::FrameForm()->Mixer().MixerCreate();
  ASSERT_TRUE(plitkon::FrameForm()->Mixer().MixerReady());
  const auto sinkVolume = [] {
    const QString text = Pactl({QStringLiteral("get-sink-volume"), QStringLiteral("plitkon_mpris_volume")});
    static const QRegularExpression channel(QStringLiteral(": (\\d+) /"));
    return channel.match(text).captured(1).toInt();
  };

  const struct { const char* written; int level; double read; } cases[] = {
      {"<0.5>", 32768, 0.5}, {"<-0.5>", 0, 0.0}, {"<3.0>", 65536, 1.0}, {"<0.25>", 16384, 0.25}};
  for (const auto& c : cases) {
    EXPECT_EQ(Set(QStringLiteral("Volume"), QString::fromLatin1(c.written)), u"()") << c.written;
    EXPECT_EQ(sinkVolume(), c.level) << c.written;
    EXPECT_NEAR(Number(Get(QStringLiteral("Volume"))), c.read, 0.001) << c.written;
  }
  // A change made elsewhere is announced.
  Pactl({QStringLiteral("set-sink-volume"), QStringLiteral("plitkon_mpris_volume"), QStringLiteral("49152")});
  EXPECT_TRUE(TickUntil([this] {
    const auto volume = watcher_->Last(QStringLiteral("Volume"));
    return volume && std::abs(volume->toDouble() - 0.75) < 0.001;
  }, 10000));

  plitkon::FrameForm()->Mixer().MixerDestroy();
  Pactl({QStringLiteral("set-default-sink"), previous});
}

TEST_F(MprisTest, OpenUriTakesLocalFilesOnlyAndRaiseAndQuitGoToTheProgram) {
  Tone(QStringLiteral("a.wav"), kWav16, 8.0, 440);
  const QString other = tree_.Folder(QStringLiteral("other"));
  const QString opened = other + QStringLiteral("/b c.wav");
  ASSERT_TRUE(EncodeTone(opened, kWav16, 8.0, 660));
  StartPlaying();

  for (const QString& bad : {QStringLiteral("http://example.org/b.wav"), QStringLiteral("file:///no/such/file.wav"),
                             QStringLiteral("file://elsewhere") + opened, QStringLiteral("not a uri at all")}) {
    EXPECT_EQ(Call(QStringLiteral("OpenUri"), {bad}), u"()") << bad.toStdString();
  }
  TickUntil([] { return false; }, 300);
  EXPECT_EQ(CurrentFile(), folder_ + QStringLiteral("/a.wav"));
  EXPECT_EQ(Player().State().PlayerMode.load(), PlaybackMode::Playing);

  EXPECT_EQ(Call(QStringLiteral("OpenUri"), {QString::fromUtf8(QUrl::fromLocalFile(opened).toEncoded())}), u"()");
  ASSERT_TRUE(TickUntil(
      [opened] { return CurrentFile() == opened && Player().State().PlayerMode.load() == PlaybackMode::Playing; }));

  const auto root = [this](const QString& property) { return Value(Get(property, kMprisRootInterface)); };
  EXPECT_EQ(root(QStringLiteral("Identity")), u"'Plitkon'");
  EXPECT_EQ(root(QStringLiteral("DesktopEntry")), u"'org.jov.Plitkon'");
  EXPECT_EQ(root(QStringLiteral("HasTrackList")), u"false");
  EXPECT_EQ(root(QStringLiteral("SupportedUriSchemes")), u"['file']");
  for (const char* type : {"'audio/mpeg'", "'audio/flac'", "'audio/x-mpegurl'", "'audio/x-scpls'"})
    EXPECT_TRUE(root(QStringLiteral("SupportedMimeTypes")).contains(QLatin1String(type))) << type;

  const auto rootCall = [this](const char* method) {
    return Gdbus(kMprisRootInterface + u'.' + QLatin1String(method));
  };
  EXPECT_EQ(rootCall("Raise"), u"()");
  EXPECT_EQ(rootCall("Quit"), u"()");
  EXPECT_TRUE(TickUntil([this] { return raised_ == 1 && quits_ == 1; }, 10000));
}

TEST_F(MprisTest, ASecondServiceLeavesTheNameWithTheFirstAndTheNameGoesWithIt) {
  const QDBusConnection second = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second-copy"));
  {
    TMprisService later(Player(), second, nullptr, TestServiceName());
    later.Register();
    const QString owner = QDBusConnection::sessionBus().interface()->serviceOwner(TestServiceName());
    EXPECT_EQ(owner, QDBusConnection::sessionBus().baseService());
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("second-copy"));
  EXPECT_EQ(Value(Get(QStringLiteral("CanControl"))), u"true");

  service_.reset();
  EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(TestServiceName()).value());
}

// A click on the playlist window's progress bar is a jump like any other: the bus tells it.
TEST_F(MprisTest, AClickOnThePlaylistsProgressBarIsAJumpThePanelsAreTold) {
  Tone(QStringLiteral("long.wav"), kWav16, 8.0, 440);
  StartPlaying();
  SetSettingsWritable(false);  // the window's look stays out of the other tests' store
  {
    TMusicForm form(Player(), nullptr, QRect(100, 100, 400, 300));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SyncPlayerState();
    form.Timer1Timer();
    QWidget* bar = form.StatusBar1()->ProgressBar1();
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    ASSERT_TRUE(TickUntil([this] { return !watcher_->seeks.isEmpty(); }, 5000));
    EXPECT_NEAR(static_cast<double>(watcher_->seeks.last()), 4.0e6, 0.3e6);
    EXPECT_TRUE(TickUntil([] { return Player().State().TrackPosition.load() >= 3500; }, 5000));
  }
  SetSettingsWritable(true);
}

}  // namespace

#include "mpris_test.moc"
