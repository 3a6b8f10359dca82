// Later starts of the real program hand their command lines to a serving copy: this test
// process serves (start lock, hand-over block, TimerMap's poll) and sees every path it receives.
#include "platform/HandOverBlock.h"
#include "platform/StartLock.h"
#include "settings_private_home.h"
#include "shell/HandOver.h"
#include "shell/ProgramEntry.h"
#include "single_copies.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class HandOverFromLaterStarts : public PrivateSettingsHome {
 protected:
  void SetUp() override {
    PrivateSettingsHome::SetUp();
    // The later copies read the same store: not a restart.
    WriteBool(QStringLiteral("ReStart"), false);
    SyncSettingsStore();
    SetOpenSoundPathHandler({});
    ClearReceivedPaths();
    serving_ = std::make_unique<TServingCopy>();
    ASSERT_TRUE(serving_->Lock().TryAcquire(0)) << "another copy serves";
    ASSERT_TRUE(serving_->CreateHandOverBlock());
    poll_.setInterval(1000);
    QObject::connect(&poll_, &QTimer::timeout, [] { PollHandOver(); });
    poll_.start();
  }
  void TearDown() override {
    poll_.stop();
    serving_.reset();
    ClearReceivedPaths();
    PrivateSettingsHome::TearDown();
  }

  // Starts a later copy and waits until it has ended.
  void StartLater(const QStringList& arguments, const QString& folder = {}) {
    ProgramCopy later(arguments, QStringLiteral("offscreen"), folder);
    EXPECT_TRUE(later.EndsCleanly()) << "a later copy hands over and ends";
  }

  std::unique_ptr<TServingCopy> serving_;
  QTimer poll_;
};

TEST_F(HandOverFromLaterStarts, APathWithASpaceArrivesExactly) {
  const QString path = QStringLiteral("/music/my songs/first one.mp3");
  StartLater({path});
  QTRY_COMPARE_WITH_TIMEOUT(ReceivedPaths(), QStringList{path}, 10000);
  EXPECT_TRUE(HandOverOpen()) << "the block is idle again, not closed";
}

TEST_F(HandOverFromLaterStarts, EveryArgumentArrivesExactlyAsGivenAndInOrder) {
  const QStringList cases[] = {
      {QStringLiteral("/music/a b.mp3"), QStringLiteral("/music/c.mp3")},
      {QStringLiteral("/music/x.mp3"), QStringLiteral("/music/y.mp3")},
      {QStringLiteral("/music/say \"hi\".mp3"), QStringLiteral("/Музыка/Кино 100%.mp3")},
  };
  for (const QStringList& arguments : cases) {
    QList<QStringList> seen;
    SetOpenSoundPathHandler([&seen](const QStringList& paths) { seen.append(paths); });
    StartLater(arguments);
    QTRY_COMPARE_WITH_TIMEOUT(seen, QList<QStringList>{arguments}, 10000);
    SetOpenSoundPathHandler({});
  }
}

TEST_F(HandOverFromLaterStarts, ABareNameIsCompletedInTheLaterCopysFolder) {
  QTemporaryDir folder;
  QFile(folder.filePath(QStringLiteral("song.mp3"))).open(QIODevice::WriteOnly);
  StartLater({QStringLiteral("song.mp3")}, folder.path());
  QTRY_COMPARE_WITH_TIMEOUT(ReceivedPaths(), QStringList{folder.filePath(QStringLiteral("song.mp3"))}, 10000);
}

TEST_F(HandOverFromLaterStarts, CommandLinesOfTheWrongLengthAreNotDelivered) {
  const struct {
    QString argument;
    bool delivered;
  } cases[] = {{QStringLiteral("ab"), false},
               {QStringLiteral("abc"), true},
               {QStringLiteral("/") + QString(4095, u'x'), false},
               {QStringLiteral("/") + QString(4094, u'y'), true}};
  for (const auto& c : cases) {
    ClearReceivedPaths();
    StartLater({c.argument});
    if (c.delivered) {
      QTRY_COMPARE_WITH_TIMEOUT(ReceivedPaths(), QStringList{c.argument}, 10000);
    } else {
      // The later copy has ended, so what it left is in the block: a poll now finds it, or
      // nothing, as surely as the timer's next one would.
      PollHandOver();
      EXPECT_EQ(ReceivedPaths(), QStringList()) << c.argument.size();
    }
  }
}

TEST_F(HandOverFromLaterStarts, ABrokenRequestIsDroppedAndTheBlockMadeIdleAgain) {
  HandOverBlock other;
  ASSERT_TRUE(other.Open());
  // No terminator anywhere in the block.
  ASSERT_TRUE(other.WriteText(QString(HandOverBlock::kMaxUnits, u'z')));
  QFile block(QStringLiteral("/dev/shm") + HandOverBlock::DefaultName());
  ASSERT_TRUE(block.open(QIODevice::ReadWrite));
  block.seek(HandOverBlock::kSize - 2);
  block.write("zz");
  block.close();
  PollHandOver();
  EXPECT_TRUE(ReceivedPaths().isEmpty());
  QString text;
  ASSERT_TRUE(other.ReadText(text));
  EXPECT_EQ(text, HandOverIdleText());
}

}  // namespace
