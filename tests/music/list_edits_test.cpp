// The playlist window's edits of the list, through the real list: files added by hand, entries
// moved, deleted and sorted, titles changed and queried from tags, lines found, and the one step
// taken back.
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

#include "list_test_support.h"
#include "music/ListEdits.h"
#include "music/MusicPlayer.h"
#include "music/QueryIDUnit.h"
#include "music/PlayerCore.h"

namespace {

class ListEdits : public FreshMusicState {
 protected:
  // Entries with these titles, in this order, from files of one byte each in the test tree.
  void Titles(const QStringList& titles) {
    for (const QString& title : titles) {
      const int at = AddFile(tree_.File(QStringLiteral("m/") + title + QStringLiteral(".mp3")));
      GetEntry(at)->S1 = title;
    }
  }
  static QStringList TitlesNow() {
    QStringList titles;
    for (const auto& entry : Player().State().MusicList) titles.append(entry->S1);
    return titles;
  }
};

TEST_F(ListEdits, AnAddedFileTakesItsNameSizeAndExtension) {
  const QString path = tree_.File(QStringLiteral("a/Song.Name.MP3"), QByteArray(1234, 'x'));
  EXPECT_EQ(AddFile(path), 0);
  EXPECT_EQ(GetEntry(0)->S1, u"Song.Name");
  EXPECT_EQ(GetEntry(0)->Ext, u".MP3");
  EXPECT_EQ(GetEntry(0)->Size, 1234);
  EXPECT_GT(GetEntry(0)->Time, 0);
  EXPECT_EQ(Player().State().MusicTotalSize, 1234);
  EXPECT_EQ(AddFile(tree_.Path(QStringLiteral("gone.mp3"))), 1);
  EXPECT_EQ(GetEntry(1)->Size, 0) << "a file that is not there counts nothing";
  EXPECT_EQ(Player().State().MusicTotalSize, 1234);
}

TEST_F(ListEdits, AMovedEntryEndsWhereItWasDropped) {
  const struct {
    int from, to;
    QStringList order;
    bool moved;
  } cases[] = {{2, 0, {"c", "a", "b"}, true},
               {0, 2, {"b", "c", "a"}, true},
               {1, 1, {"a", "b", "c"}, false},
               {-1, 1, {"a", "b", "c"}, false},
               {0, 3, {"a", "b", "c"}, false}};
  for (const auto& c : cases) {
    ClearList();
    Titles({"a", "b", "c"});
    EXPECT_EQ(MoveEntry(c.from, c.to), c.moved) << c.from << "→" << c.to;
    EXPECT_EQ(TitlesNow(), c.order) << c.from << "→" << c.to;
  }
}

TEST_F(ListEdits, ADeleteKeepsThePlayerOnTheEntryItNamedAndTheTotalsRight) {
  Titles({"a", "b", "c", "d"});
  const qint64 total = Player().State().MusicTotalSize;
  Core().PlayIndex = 2;  // "c" plays
  Core().PlayingIndex = 2;
  ASSERT_TRUE(DeleteEntry(0));
  EXPECT_EQ(TitlesNow(), (QStringList{"b", "c", "d"}));
  EXPECT_EQ(GetEntry(Player().State().PlayIndex)->S1, u"c");
  EXPECT_EQ(GetEntry(Player().State().PlayingIndex.load())->S1, u"c");
  EXPECT_EQ(Player().State().MusicTotalSize, total - 1);
  // The playing entry itself: the index stays inside the list.
  Core().PlayIndex = 2;
  Core().PlayingIndex = 2;
  ASSERT_TRUE(DeleteEntry(2));
  EXPECT_EQ(Player().State().PlayIndex, 1);
  EXPECT_LT(Player().State().PlayingIndex.load(), MusicCount());
  EXPECT_FALSE(DeleteEntry(5));
}

TEST_F(ListEdits, SortingFollowsItsKeysTieBreaksAndDirections) {
  // Sizes past 32 bits, equal sizes in title order.
  Titles({"b", "a", "five", "three", "c"});
  GetEntry(0)->Size = 700;
  GetEntry(1)->Size = 700;
  GetEntry(2)->Size = 5'000'000'000;
  GetEntry(3)->Size = 3'000'000'000;
  GetEntry(4)->Size = 10;
  SortMusicList(kSortSize, kSortUp);
  EXPECT_EQ(TitlesNow(), (QStringList{"c", "a", "b", "three", "five"}));
  SortMusicList(kSortSize, kSortDown);
  EXPECT_EQ(TitlesNow(), (QStringList{"five", "three", "b", "a", "c"})) << "the tie-break turns too";

  // By the name part, then the same key the other way round.
  SortMusicList(kSortName, kSortUp);
  EXPECT_EQ(TitlesNow(), (QStringList{"a", "b", "c", "five", "three"}));
  SortMusicList(kSortName, kSortDown);
  EXPECT_EQ(TitlesNow(), (QStringList{"three", "five", "c", "b", "a"}));
}

TEST_F(ListEdits, TextsCompareWithoutTheCaseOfLatinLettersOnly) {
  EXPECT_EQ(CompareSortTexts(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
  EXPECT_LT(CompareSortTexts(QStringLiteral("a"), QStringLiteral("B")), 0);
  EXPECT_NE(CompareSortTexts(QStringLiteral("я"), QStringLiteral("Я")), 0) << "Cyrillic keeps its case";
  EXPECT_LT(CompareSortTexts(QStringLiteral("Я"), QStringLiteral("я")), 0) << "by code units";
  EXPECT_LT(CompareSortTexts(QStringLiteral("ab"), QStringLiteral("abc")), 0);
  EXPECT_GT(CompareSortTexts(QStringLiteral("Z"), QStringLiteral("a")), 0) << "a counts as A";
}

TEST_F(ListEdits, ATitleEditThatChangesNothingLeavesTheLengthAlone) {
  Titles({"a"});
  EXPECT_FALSE(EditEntryTitle(0, QStringLiteral("a")));
  EXPECT_TRUE(GetEntry(0)->S3.isEmpty());
  EXPECT_TRUE(EditEntryTitle(0, QStringLiteral("Новое имя")));
  EXPECT_EQ(GetEntry(0)->S1, u"Новое имя");
  EXPECT_FALSE(EditEntryTitle(3, QStringLiteral("x")));
}

TEST_F(ListEdits, FindGoesToTheNextMatchingLineRoundTheEnd) {
  Titles({"Кино - Группа крови", "Aria", "кино - Звезда", "Other"});
  EXPECT_EQ(FindEntry(QStringLiteral("КИНО"), 0), 2) << "the next one, without regard to case";
  EXPECT_EQ(FindEntry(QStringLiteral("кино"), 2), 0) << "round the end";
  EXPECT_EQ(FindEntry(QStringLiteral("m/aria"), 3), 1) << "the path counts too";
  EXPECT_EQ(FindEntry(QStringLiteral("nowhere"), 0), -1);
  EXPECT_EQ(FindEntry(QString(), 0), -1);
}

TEST_F(ListEdits, TheLastMoveDeleteOrSortIsTakenBack) {
  Titles({"c", "a", "b"});
  const qint64 total = Player().State().MusicTotalSize;
  ASSERT_TRUE(MoveEntry(0, 2));
  ASSERT_TRUE(UndoListEdit());
  EXPECT_EQ(TitlesNow(), (QStringList{"c", "a", "b"}));
  EXPECT_FALSE(UndoListEdit()) << "one step is kept";

  ASSERT_TRUE(DeleteEntry(1));
  ASSERT_TRUE(UndoListEdit());
  EXPECT_EQ(TitlesNow(), (QStringList{"c", "a", "b"}));
  EXPECT_EQ(Player().State().MusicTotalSize, total);

  SortMusicList(kSortTitle, kSortUp);
  ASSERT_EQ(TitlesNow(), (QStringList{"a", "b", "c"}));
  ASSERT_TRUE(UndoListEdit());
  EXPECT_EQ(TitlesNow(), (QStringList{"c", "a", "b"}));

  // A list changed in another way since cannot be taken back.
  ASSERT_TRUE(MoveEntry(0, 1));
  Titles({"d"});
  EXPECT_FALSE(UndoListEdit());
  ASSERT_TRUE(DeleteEntry(0));
  ClearList();
  EXPECT_FALSE(UndoListEdit()) << "a cleared list forgets the step";
}

// An undo brings the line back, but the player goes on with the track it plays now and the
// order it follows, whatever it played when the line was deleted.
TEST_F(ListEdits, AnUndoAfterThePlayerMovedOnKeepsTheTrackThatPlaysNow) {
  const struct {
    const char* what;
    int deleted;        // the line deleted
    int playingBefore;  // what played at the delete
    const char* playsNow;  // and what plays at the undo, by title
  } cases[] = {{"moved on past the line", 1, 0, "d"},
               {"moved back before the line", 2, 3, "a"},
               {"the deleted line plays on", 1, 1, "b"},
               {"the deleted line played, another plays now", 1, 1, "c"}};
  for (const auto& c : cases) {
    ClearList();
    ForgetListEdit();
    Titles({"a", "b", "c", "d"});
    Core().RandomOn = false;
    Core().PlayIndex = c.playingBefore;
    Core().PlayingIndex = c.playingBefore;
    SetCurrentFile(GetEntry(c.playingBefore)->S2, c.playingBefore);
    ASSERT_TRUE(DeleteEntry(c.deleted)) << c.what;
    // The player moves on to the named track (or stays on the deleted one's file).
    const QString now = QString::fromUtf8(c.playsNow);
    int at = -1;
    for (int i = 0; i < MusicCount(); ++i)
      if (GetEntry(i)->S1 == now) at = i;
    if (at >= 0) {
      Core().PlayIndex = at;
      Core().PlayingIndex = at;
      Core().OrderPos = at;
      SetCurrentFile(GetEntry(at)->S2, at);
    }
    ASSERT_TRUE(UndoListEdit()) << c.what;
    EXPECT_EQ(TitlesNow(), (QStringList{"a", "b", "c", "d"})) << c.what;
    EXPECT_EQ(GetEntry(Player().State().PlayIndex)->S1, now) << c.what;
    EXPECT_EQ(GetEntry(Player().State().PlayingIndex.load())->S1, now) << c.what;
    EXPECT_EQ(Player().State().OrderPos, Player().State().PlayIndex) << c.what << ": list order goes on from it";
  }
}

TEST_F(ListEdits, AnUndoKeepsTheRandomOrderAndAddsTheLineBack) {
  Titles({"a", "b", "c", "d", "e"});
  Core().RandomOn = true;
  ASSERT_TRUE(DeleteEntry(1));  // "b"
  Core().RandomOrder = {3, 0, 2, 1};  // e, a, d, c in the list left by the delete
  Core().OrderPos = 1;
  ASSERT_TRUE(UndoListEdit());
  QStringList order;
  for (int index : Player().State().RandomOrder) order.append(GetEntry(index)->S1);
  EXPECT_EQ(order, (QStringList{"e", "a", "d", "c", "b"}));
  EXPECT_EQ(Player().State().OrderPos, 1);
}

TEST(QueriedTitles, JoinArtistTheAskedPartsAndTitle) {
  TID3v1Info v1;
  TID3v2Info v2;
  EXPECT_TRUE(QueriedTitle(v1, v2, {}).isEmpty()) << "no tag at all";
  v2.Ok = true;
  v2.Artist = QStringLiteral("Кино");
  v2.Titel = QStringLiteral("Звезда");
  v1.Ok = true;
  v1.Year = QStringLiteral("1988");
  v2.Album = QStringLiteral("Группа крови");
  v2.Track = QStringLiteral("7");
  v1.Titel = QStringLiteral("Other");
  const struct {
    TitleFormat format;
    const char* title;
  } cases[] = {{{}, "Кино - Звезда"},
               {{true, true, true}, "Кино - 1988 - Группа крови - 7 - Звезда"},
               {{false, true, false}, "Кино - Группа крови - Звезда"}};
  for (const auto& c : cases) EXPECT_EQ(QueriedTitle(v1, v2, c.format), QString::fromUtf8(c.title));
  v2.Artist.clear();
  EXPECT_EQ(QueriedTitle(v1, v2, {}), u"Звезда") << "an empty part adds no separator";
}

TEST_F(ListEdits, TheQueryRetitlesTaggedFilesAndLeavesOthersAlone) {
  // An ID3v1 tag alone: artist and title at their places.
  auto v1 = [](const char* title, const char* artist) {
    QByteArray block = QByteArray("TAG") + QByteArray(title).leftJustified(30, '\0') +
                       QByteArray(artist).leftJustified(30, '\0') + QByteArray(30, '\0') + QByteArray("2001") +
                       QByteArray(30, '\0') + QByteArray(1, '\0');
    return QByteArray(2000, '\0') + block;
  };
  const int tagged = AddFile(tree_.File(QStringLiteral("q/tagged.mp3"), v1("Song", "Band")));
  const int plain = AddFile(tree_.File(QStringLiteral("q/plain.mp3"), QByteArray(300, 'x')));
  const int other = AddFile(tree_.File(QStringLiteral("q/notes.ogg"), v1("No", "Way")));
  const int gone = AddFile(tree_.Path(QStringLiteral("q/gone.mp3")));
  EXPECT_TRUE(QueryEntryTitle(*GetEntry(tagged), {true, false, false}));
  EXPECT_EQ(GetEntry(tagged)->S1, u"Band - 2001 - Song");
  EXPECT_FALSE(GetEntry(tagged)->S3.isEmpty());
  for (int untouched : {plain, other, gone}) {
    const QString before = GetEntry(untouched)->S1;
    EXPECT_FALSE(QueryEntryTitle(*GetEntry(untouched), {}));
    EXPECT_EQ(GetEntry(untouched)->S1, before);
  }
}

// On a slow disk the query's window answers after every file: its bar shows each one done, and
// a cancel clicked while a file is read stops the query before the next one.
TEST_F(ListEdits, TheQueryShowsEveryFileAndACancelStopsItBeforeTheNext) {
  const QByteArray tagged = QByteArray(200, '\0') + QByteArray("TAG") + QByteArray("Song").leftJustified(30, '\0') +
                            QByteArray("Band").leftJustified(30, '\0') + QByteArray(30, '\0') + QByteArray("2001") +
                            QByteArray(30, '\0') + QByteArray(1, '\0');
  for (int i = 0; i < 100; ++i) AddFile(tree_.File(QStringLiteral("q/%1.mp3").arg(i), tagged));
  TQueryIDForm query(nullptr);
  std::vector<int> shownBefore;
  int queried = 0;
  QObject::connect(&query, &TQueryIDForm::EntryQueried, &query, [&](int) {
    // A slow disk: each file takes longer than the window may go without answering.
    QThread::msleep(6);
    shownBefore.push_back(query.ProgressBar1->value());
    // The user's click arrives as an event while the second file is read.
    if (++queried == 2) QMetaObject::invokeMethod(query.Button1, &QPushButton::click, Qt::QueuedConnection);
  });
  query.Button2Click();
  EXPECT_EQ(queried, 2) << "the cancel took effect before the third file";
  EXPECT_EQ(GetEntry(2)->S1, u"2");
  EXPECT_EQ(shownBefore, (std::vector<int>{0, 1})) << "the bar moved with each file";
}

}  // namespace
