// The rules of a hand-over: what a later copy sends, how much, and how the serving copy splits
// it into the paths it opens, in order.
#include "shell/HandOver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks both ends of a hand-over without starting a second program. HandOverText turns a command
// line into one text, HandOverTextFits limits its length, and ReceiveHandOver splits it again and
// passes the paths to the handler or, with none set, to the list that ReceivedPaths returns.
// Handler and list outlive a single call, so the fixture clears both before a test and the list
// again after it. The round-trip test ties the two ends together: what one side writes, the other
// must open unchanged.
class HandOverRules : public ::testing::Test {
 protected:
  void SetUp() override {
    SetOpenSoundPathHandler({});
    ClearReceivedPaths();
  }
  void TearDown() override { ClearReceivedPaths(); }
};

TEST_F(HandOverRules, TheSentTextIsOneArgumentAsItIsOrEveryArgumentQuoted) {
  // Real files are needed, because a name is completed only when it exists in the sender's folder:
  // here.mp3 gets its folder, missing.mp3 stays as it is.
  QTemporaryDir cwd;
  QFile(cwd.filePath(QStringLiteral("here.mp3"))).open(QIODevice::WriteOnly);
  QDir().mkpath(cwd.filePath(QStringLiteral("sub folder")));
  QFile(cwd.filePath(QStringLiteral("sub folder/in.mp3"))).open(QIODevice::WriteOnly);
  const QString here = cwd.filePath(QStringLiteral("here.mp3"));
  const QString in = cwd.filePath(QStringLiteral("sub folder/in.mp3"));
  // A single path goes unquoted even with a space in it, and an empty argument is left out. In the
  // list form each argument follows a \x01 mark and a percent sign is written as %25, so /b%.mp3
  // becomes /b%25.mp3.
  const struct {
    QStringList arguments;
    QString text;
  } cases[] = {
      {{}, QString()},
      {{QStringLiteral("/music/a b.mp3")}, QStringLiteral("/music/a b.mp3")},
      {{QStringLiteral("/music/a b.mp3"), QStringLiteral("/music/c.mp3")},
       QStringLiteral("\"/music/a b.mp3\" \"/music/c.mp3\"")},
      {{QStringLiteral("/x.mp3"), QStringLiteral("/y.mp3")}, QStringLiteral("\"/x.mp3\" \"/y.mp3\"")},
      {{QStringLiteral("/x.mp3"), QString(), QStringLiteral("/y.mp3")}, QStringLiteral("\"/x.mp3\" \"/y.mp3\"")},
      // A double quote cannot be quoted: such a command line goes in our own list form.
      {{QStringLiteral("/a/x\"y z.mp3"), QStringLiteral("/b%.mp3")},
       QStringLiteral("\x01/a/x\"y z.mp3\x01/b%25.mp3")},
      // A name without a folder is completed against the sender's folder when it exists there.
      {{QStringLiteral("here.mp3")}, here},
      {{QStringLiteral("missing.mp3")}, QStringLiteral("missing.mp3")},
      // So is a relative path: the serving copy's folder is another one.
      {{QStringLiteral("sub folder/in.mp3"), QStringLiteral("here.mp3")},
       u'"' + in + QStringLiteral("\" \"") + here + u'"'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HandOverText(c.arguments, cwd.path()), c.text) << c.arguments.join(u'|').toStdString();
}

TEST_F(HandOverRules, OnlyTextsOfThreeTo4095UnitsAreSent) {
  // Both limits are inclusive, and the length is counted in UTF-16 units, as QString does, not in
  // bytes.
  const struct {
    int units;
    bool sent;
  } cases[] = {{0, false}, {2, false}, {3, true}, {4095, true}, {4096, false}, {9000, false}};
  for (const auto& c : cases)
    EXPECT_EQ(HandOverTextFits(QString(c.units, u'x')), c.sent) << c.units;
}

TEST_F(HandOverRules, TokensFollowTheCommandLineRules) {
  // A quote switches quoting on or off and is itself dropped, so one token may consist of several
  // pieces: "/a" then b then " c" then .mp3 gives /ab c.mp3. Outside quotes, blanks and control
  // characters separate tokens. Empty tokens vanish, and a quote left open runs to the end of the
  // text.
  const struct {
    QString text;
    QStringList tokens;
  } cases[] = {
      {QStringLiteral("\"/a b.mp3\" /c.mp3"), {QStringLiteral("/a b.mp3"), QStringLiteral("/c.mp3")}},
      {QStringLiteral("\"\" /x.mp3 \"\""), {QStringLiteral("/x.mp3")}},
      {QStringLiteral("/a\"\"b.mp3"), {QStringLiteral("/ab.mp3")}},
      {QStringLiteral("\"/a\"b\" c\".mp3"), {QStringLiteral("/ab c.mp3")}},
      {QStringLiteral("\"/open to the end"), {QStringLiteral("/open to the end")}},
      {QStringLiteral("\t\"/x y\"\r\n\"/z\"\x1f"), {QStringLiteral("/x y"), QStringLiteral("/z")}},
      {QStringLiteral("\"\"\"\" \t "), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HandOverTokens(c.text), c.tokens) << c.text.toStdString();
}

TEST_F(HandOverRules, TheReceiverOpensEachPathInOrderAndIgnoresWrongSizes) {
  // A text without quotes is one path, spaces included, while a text that begins with a quote is
  // split into tokens. The receiver takes 3 to 8191 units, more than the 4095 a sender may use.
  const struct {
    QString text;
    QStringList opened;
  } cases[] = {
      {QStringLiteral("/music/a b.mp3"), {QStringLiteral("/music/a b.mp3")}},
      {QStringLiteral("\"/music/a b.mp3\" /music/c.mp3"), {QStringLiteral("/music/a b.mp3"), QStringLiteral("/music/c.mp3")}},
      {QStringLiteral("ab"), {}},
      {QString(8191, u'x'), {QString(8191, u'x')}},
      {QString(8192, u'x'), {}},
  };
  for (const auto& c : cases) {
    // Received paths pile up in the list, so it is emptied before each case.
    ClearReceivedPaths();
    ReceiveHandOver(c.text);
    EXPECT_EQ(ReceivedPaths(), c.opened) << c.text.left(40).toStdString();
  }
}

TEST_F(HandOverRules, WhatASenderWritesTheReceiverOpensUnchanged) {
  // The awkward names contain the list form's own signs. A literal %01%25 has to travel as
  // %2501%2525, so that decoding it once gives the name back and not a control character.
  const QStringList cases[] = {
      {QStringLiteral("/music/first song.mp3"), QStringLiteral("/music/second.mp3"),
       QStringLiteral("/music/Мой список.m3u")},
      {QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b.mp3")},
      {QStringLiteral("/music/say \"hi\".mp3")},
      {QStringLiteral("/music/\"quoted\""), QStringLiteral("/music/100% \x01 \t tab.mp3"),
       QStringLiteral("/music/%01%25.mp3")},
      {QStringLiteral("/music/a b\"")},
  };
  for (const QStringList& sent : cases) {
    ClearReceivedPaths();
    // These paths are absolute, so the folder passed as the sender's has no influence on the text.
    ReceiveHandOver(HandOverText(sent, QDir::tempPath()));
    EXPECT_EQ(ReceivedPaths(), sent) << sent.join(u'|').toStdString();
  }
}

TEST_F(HandOverRules, TheRequestsPathsArriveTogether) {
  // One element per call of the handler: two paths from one request must come as one list of two,
  // not as two calls.
  QList<QStringList> requests;
  SetOpenSoundPathHandler([&requests](const QStringList& paths) { requests.append(paths); });
  ReceiveHandOver(QStringLiteral("\"/music/a.mp3\" \"/music/b c.mp3\""));
  ReceiveHandOver(QStringLiteral("/music/d e.mp3"));
  // The handler holds a reference to a local variable, so it is taken off before that variable
  // ends, and before the ASSERT below, which may leave the test early.
  SetOpenSoundPathHandler({});
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0], (QStringList{QStringLiteral("/music/a.mp3"), QStringLiteral("/music/b c.mp3")}));
  EXPECT_EQ(requests[1], QStringList{QStringLiteral("/music/d e.mp3")});
}

TEST_F(HandOverRules, ATextMessageOpensOnlyWithKindOne) {
  // The answer is 1 for a refused kind and 0 for an accepted one; the path itself is the same in
  // both calls.
  EXPECT_EQ(AnswerTextMessage(2, QStringLiteral("/music/a.mp3")), 1u);
  EXPECT_TRUE(ReceivedPaths().isEmpty());
  EXPECT_EQ(AnswerTextMessage(1, QStringLiteral("/music/a.mp3")), 0u);
  EXPECT_EQ(ReceivedPaths(), QStringList{QStringLiteral("/music/a.mp3")});
}

TEST_F(HandOverRules, AHandlerTakesThePathsOnceSet) {
  QStringList taken;
  // Here the paths are joined into one flat list, since the grouping does not matter in this test.
  SetOpenSoundPathHandler([&taken](const QStringList& paths) { taken.append(paths); });
  ReceiveHandOver(QStringLiteral("/music/a.mp3"));
  SetOpenSoundPathHandler({});
  EXPECT_EQ(taken, QStringList{QStringLiteral("/music/a.mp3")});
  // Paths given to a handler are not kept in the list as well, or they could be opened twice.
  EXPECT_TRUE(ReceivedPaths().isEmpty());
}

}  // namespace
