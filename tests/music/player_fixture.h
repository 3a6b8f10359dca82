#pragma once
// The player as the program runs it, for the tests that drive it end to end: the engine with
// its playback thread on tone files in a folder of the test's own, and the player's tick run
// by the test.
#include "list_test_support.h"
#include "music/MusicEngine.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "platform/audio_fixtures.h"
#include "music/PlayerCore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QThread>

class PlayerFixture : public FreshMusicState {
 protected:
  void SetUp() override {
    FreshMusicState::SetUp();
    folder_ = tree_.Folder(QStringLiteral("music"));
    QObject::connect(&Player(), &TMusicPlayer::CaptionChanged, &captionsFollower_,
                     [this](const QString& caption) { captions_.append(caption); });
    QObject::connect(&Player(), &TMusicPlayer::MessageWanted, &captionsFollower_,
                     [this](const QString& m) { messages_.append(m); });
  }
  void TearDown() override {
    plitkon::EngineStop();
    FreshMusicState::TearDown();
  }

  // A tone file in the folder; its path.
  QString Tone(const QString& name, const audio_fixtures::Encoding& e, double seconds, double hertz = 440) {
    const QString path = folder_ + u'/' + name;
    EXPECT_TRUE(audio_fixtures::EncodeTone(path, e, seconds, hertz));
    return path;
  }

  // The engine running with its thread, music on in list order, the folder loaded; the
  // messages the player would show are kept.
  void StartPlayer() {
    plitkon::EngineStart();
    Core().PlayOn = true;
    Core().PauseOn = false;
    Core().RandomOn = false;
    Core().MusicSources = folder_;
    LoadMusic(QString());
    plitkon::EngineResume();
  }

  // Runs player ticks (faster than the timer would) until pred holds or ms have passed.
  template <typename Pred>
  bool TickUntil(Pred pred, int ms = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QCoreApplication::processEvents();
      if (pred()) return true;
      PlayerTick();
      QThread::msleep(20);
    }
    return pred();
  }

  QString folder_;
  QStringList captions_;
  QStringList messages_;

 private:
  QObject captionsFollower_;  // follows the captions and messages while the test lives
};
