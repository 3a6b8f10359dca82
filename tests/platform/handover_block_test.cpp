// The hand-over block: its layout, its limits, and what it refuses to read or trust.
#include "platform/HandOverBlock.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name of the test's own: the real block may belong to a copy that runs meanwhile.
QString testName() { return QStringLiteral("/JOVPlitkonMapTest-%1").arg(QCoreApplication::applicationPid()); }

// Writes raw bytes into the block as another process would.
void pokeBlock(const QString& name, const QByteArray& bytes) {
  // Opened without O_CREAT, so a test must create the block first.
  const int fd = ::shm_open(QFile::encodeName(name).constData(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  void* view = ::mmap(nullptr, HandOverBlock::kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  ASSERT_NE(view, MAP_FAILED);
  // Clearing the whole block keeps a shorter case from inheriting the tail of a longer one, and
  // gives texts that fit their terminating zero.
  std::memset(view, 0, HandOverBlock::kSize);
  std::memcpy(view, bytes.constData(), std::min<size_t>(bytes.size(), HandOverBlock::kSize));
  ::munmap(view, HandOverBlock::kSize);
}

// Puts the low byte first whatever the machine's own order: Я, U+042F, becomes 2F 04.
QByteArray utf16le(const std::u16string& units) {
  QByteArray bytes;
  for (const char16_t unit : units) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A shared memory name outlives the process until it is unlinked, so it is removed even when an
// assertion ends a test early.
class HandOverBlockTest : public ::testing::Test {
 protected:
  void TearDown() override { HandOverBlock::Remove(testName()); }
};

TEST_F(HandOverBlockTest, TheServingCopysBlockIsPrivateAndTheRightSize) {
  HandOverBlock block(testName());
  ASSERT_TRUE(block.Create());
  const int fd = ::shm_open(QFile::encodeName(testName()).constData(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  struct stat info {};
  ASSERT_EQ(::fstat(fd, &info), 0);
  ::close(fd);
  // The mask leaves only the permission bits, since st_mode also holds the file type.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_size, HandOverBlock::kSize);
}

TEST_F(HandOverBlockTest, ALaterCopySeesTheTextAndEveryByteAfterItIsZero) {
  HandOverBlock server(testName());
  ASSERT_TRUE(server.Create());
  // The first text is longer on purpose: its tail would show if the next write did not clear the
  // rest of the block.
  ASSERT_TRUE(server.WriteText(QStringLiteral("/usr/games/a very long idle path/plitkon")));
  HandOverBlock sender(testName());
  ASSERT_TRUE(sender.Open());
  ASSERT_TRUE(sender.WriteText(QStringLiteral("Я.mp3")));
  QString text;
  ASSERT_TRUE(server.ReadText(text));
  EXPECT_EQ(text, QStringLiteral("Я.mp3"));

  const int fd = ::shm_open(QFile::encodeName(testName()).constData(), O_RDONLY, 0);
  void* view = ::mmap(nullptr, HandOverBlock::kSize, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  const auto* bytes = static_cast<const unsigned char*>(view);
  // Five UTF-16 units make ten bytes, so the zeros must begin at byte 10, the terminator included.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes), 10), utf16le(u"Я.mp3"));
  for (int i = 10; i < HandOverBlock::kSize; ++i)
    ASSERT_EQ(bytes[i], 0) << "at byte " << i;
  ::munmap(view, HandOverBlock::kSize);
}

TEST_F(HandOverBlockTest, TextsAreReadOnlyWhenWholeAndValid) {
  HandOverBlock block(testName());
  ASSERT_TRUE(block.Create());
  // Text is valid when a zero unit ends it and its surrogates are paired. The longest text ends at
  // the zeros pokeBlock leaves behind it; the block filled with 'a' bytes has no zero unit at all.
  // D83D DE00 is a proper pair and reads as one character, while D800 followed by 'c' is refused.
  const struct {
    const char* what;
    QByteArray bytes;
    bool valid;
    QString text;
  } cases[] = {
      {"empty block", QByteArray(), true, QString()},
      {"longest text", utf16le(std::u16string(HandOverBlock::kMaxUnits, u'a')), true,
       QString(HandOverBlock::kMaxUnits, u'a')},
      {"no terminator anywhere", QByteArray(HandOverBlock::kSize, 'a'), false, QString()},
      {"lone high surrogate", utf16le(u"ab\xD800" u"cd"), false, QString()},
      {"lone low surrogate", utf16le(u"ab\xDC00"), false, QString()},
      {"surrogate pair", utf16le(u"a\xD83D\xDE00"), true, QStringLiteral("a😀")},
  };
  for (const auto& c : cases) {
    pokeBlock(testName(), c.bytes);
    // A preset value shows that ReadText empties its output on failure instead of leaving the
    // caller with old text.
    QString text = QStringLiteral("stale");
    EXPECT_EQ(block.ReadText(text), c.valid) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

TEST_F(HandOverBlockTest, ATextLongerThanTheBlockHoldsIsNotWritten) {
  HandOverBlock block(testName());
  ASSERT_TRUE(block.Create());
  ASSERT_TRUE(block.WriteText(QStringLiteral("idle")));
  // One unit too many must be refused before the block is touched, since the earlier "idle" has to
  // survive. The same text one unit shorter fits at the end of the test, which pins the limit from
  // both sides.
  EXPECT_FALSE(block.WriteText(QString(HandOverBlock::kMaxUnits + 1, u'x')));
  QString text;
  ASSERT_TRUE(block.ReadText(text));
  EXPECT_EQ(text, QStringLiteral("idle"));
  EXPECT_TRUE(block.WriteText(QString(HandOverBlock::kMaxUnits, u'x')));
}

// Each case spoils one property and keeps the others right, so a refusal points to that check:
// 0644 lets group and others read, 0620 lets the group write, and the last is private but half the
// size.
TEST_F(HandOverBlockTest, ABlockOthersCouldReachOrOfTheWrongSizeIsNotOpened) {
  const QByteArray name = QFile::encodeName(testName());
  const struct {
    const char* what;
    mode_t mode;
    off_t size;
  } cases[] = {{"readable by others", 0644, HandOverBlock::kSize},
               {"writable by the group", 0620, HandOverBlock::kSize},
               {"too small", 0600, HandOverBlock::kSize / 2}};
  for (const auto& c : cases) {
    HandOverBlock::Remove(testName());
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The mode is set separately because shm_open applies the umask: with 022, a requested 0620
    // would become 0600 and the case would test nothing.
    ASSERT_EQ(::fchmod(fd, c.mode), 0);
    ASSERT_EQ(::ftruncate(fd, c.size), 0);
    ::close(fd);
    HandOverBlock block(testName());
    EXPECT_FALSE(block.Open()) << c.what;
  }
}

TEST_F(HandOverBlockTest, CreatingReplacesALeftoverAndTheOwnerRemovesItsBlock) {
  {
    // This object stays alive and is not closed while the second one is created, so its name is
    // still taken when Create runs.
    HandOverBlock leftover(testName());
    ASSERT_TRUE(leftover.Create());
    ASSERT_TRUE(leftover.WriteText(QStringLiteral("old owner")));
    // A copy that died never removed its block: the name stays behind.
    const int fd = ::shm_open(QFile::encodeName(testName()).constData(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ::close(fd);
    HandOverBlock server(testName());
    ASSERT_TRUE(server.Create());
    QString text;
    // An empty text proves the old content is gone; a reused block would still say "old owner".
    ASSERT_TRUE(server.ReadText(text));
    EXPECT_TRUE(text.isEmpty()) << "a fresh, zeroed block";
    EXPECT_TRUE(HandOverBlock::Exists(testName()));
    // Closing the copy that created the block also unlinks the name, so later copies no longer
    // find a server's block.
    server.Close();
    EXPECT_FALSE(HandOverBlock::Exists(testName()));
  }
}

}  // namespace
