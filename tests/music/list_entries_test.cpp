// The list's entries and play order: adding with the mask check, titles, totals, shuffling.
#include <QDir>
#include <gtest/gtest.h>
#include <set>

#include "list_test_support.h"
#include "music/MusicPlayer.h"
#include "music/PlaylistReader.h"
#include "music/SoundTypes.h"
#include "music/PlayerCore.h"

namespace {

using ListEntries = FreshMusicState;

// The refused names include "p3", "3" and "i", which are pieces of accepted extensions. A search
// for the bare text inside the masks would let them through, so the extension has to match from
// its dot to its end.
TEST_F(ListEntries, AddEntryChecksTheWholeExtensionUnlessToldNotTo) {
  struct Case {
    const char* name;
    bool added;
  };
  const Case cases[] = {
      {"Song.MP3", true}, {"a.flac", true}, {"b.midi", true}, {"c.mid", true},
      {"notes.txt", false}, {"x.p3", false}, {"y.3", false}, {"z.i", false},
      {"noext", false}, {"dot.", false},
  };
  for (const Case& c : cases) {
    const QString path = tree_.File(QString::fromUtf8(c.name));
    FileFacts facts;
    // Each file really exists and its facts are found, so the name alone decides whether it is
    // added.
    ASSERT_TRUE(FindFileEntry(path, facts));
    EXPECT_EQ(AddEntry(path, kListKindPlain, false, facts), c.added) << c.name;
  }
  EXPECT_EQ(MusicCount(), 4);
  // Without the check anything is taken.
  FileFacts facts;
  // The same notes.txt that was refused above goes in once the third argument is true, even with
  // facts that were never filled.
  EXPECT_TRUE(AddEntry(tree_.Path(QStringLiteral("notes.txt")), kListKindPlain, true, facts));
  EXPECT_EQ(MusicCount(), 5);
}

TEST_F(ListEntries, AnEntryKeepsItsPathTitleExtensionSizeAndTime) {
  const QString path = tree_.File(QStringLiteral("Альбом/01. Песня.Live.MP3"), QByteArray(1234, 'x'));
  FileFacts facts;
  ASSERT_TRUE(FindFileEntry(path, facts));
  ASSERT_TRUE(AddEntry(path, kListKindPlain, true, facts));
  // The same path is added twice on purpose: the list keeps both entries, and the total counts the
  // size twice, 2 * 1234 = 2468.
  ASSERT_TRUE(AddEntry(path, kListKindPlain, true, facts));
  const FList* entry = GetEntry(0);
  ASSERT_NE(entry, nullptr);
  // Only the last dot splits the name, so the dots after "01" and before "Live" stay in the title.
  // The extension keeps its dot and its capitals.
  EXPECT_EQ(entry->S1, QStringLiteral("01. Песня.Live"));
  EXPECT_EQ(entry->S2, path);
  EXPECT_TRUE(entry->S3.isEmpty());
  EXPECT_EQ(entry->Ext, QStringLiteral(".MP3"));
  EXPECT_EQ(entry->Size, 1234);
  EXPECT_EQ(entry->Time, QFileInfo(path).lastModified().toMSecsSinceEpoch());
  EXPECT_EQ(Player().State().MusicTotalSize, 2468);
  // With two entries, index 2 is the first one past the end. Both it and a negative index give
  // null, not an entry.
  EXPECT_EQ(GetEntry(2), nullptr);
  EXPECT_EQ(GetEntry(-1), nullptr);
  ClearList();
  EXPECT_EQ(MusicCount(), 0);
  EXPECT_EQ(Player().State().MusicTotalSize, 0);
}

TEST_F(ListEntries, ARelativePathBecomesFullWhenItNamesAFile) {
  tree_.File(QStringLiteral("rel/song.mp3"));
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(tree_.Path(QStringLiteral("rel"))));
  FileFacts facts;
  AddEntry(QStringLiteral("song.mp3"), kListKindPlain, true, facts);
  AddEntry(QStringLiteral("gone.mp3"), kListKindPlain, true, facts);
  // The current folder belongs to the whole process, so it is put back before the checks and later
  // tests do not inherit it.
  QDir::setCurrent(previous);
  EXPECT_EQ(GetEntry(0)->S2, tree_.Path(QStringLiteral("rel/song.mp3")));
  // No such file exists in that folder, so the path stays as it was given.
  EXPECT_EQ(GetEntry(1)->S2, QStringLiteral("gone.mp3"));
}

TEST_F(ListEntries, ShuffleMakesAPermutationAndLeavesAnEmptyListsOrderAlone) {
  // Neither 7 nor 8 could index an empty list, so any rewriting of the order would show.
  Core().RandomOrder = {7, 8};
  ShuffleList();
  EXPECT_EQ(Player().State().RandomOrder, (std::vector<int>{7, 8}));
  FileFacts facts;
  for (int i = 0; i < 50; ++i)
    AddEntry(QStringLiteral("/nowhere/%1.mp3").arg(i), kListKindPlain, true, facts);
  ShuffleList();
  ASSERT_EQ(Player().State().RandomOrder.size(), 50u);
  // Fifty distinct values with a minimum of 0 and a maximum of 49 mean that every index occurs
  // exactly once, whatever order the shuffle chose.
  EXPECT_EQ(std::set<int>(Player().State().RandomOrder.begin(), Player().State().RandomOrder.end()).size(), 50u);
  EXPECT_EQ(*std::min_element(Player().State().RandomOrder.begin(), Player().State().RandomOrder.end()), 0);
  EXPECT_EQ(*std::max_element(Player().State().RandomOrder.begin(), Player().State().RandomOrder.end()), 49);

  Core().OrderPos = 3;
  // The argument is an entry's index and the result is its place in the random order: the entry
  // standing at place 17 moves the position from 3 to 17. No entry has index 99, so the next call
  // leaves it at 17.
  SetOrderPosOf(Player().State().RandomOrder[17]);
  EXPECT_EQ(Player().State().OrderPos, 17);
  SetOrderPosOf(99);
  EXPECT_EQ(Player().State().OrderPos, 17);
}

TEST(FileTitle, IsTheNameWithoutItsLastExtension) {
  EXPECT_EQ(FileTitle(QStringLiteral("/a/b.c/Песня.mp3")), QStringLiteral("Песня"));
  EXPECT_EQ(FileTitle(QStringLiteral("/a/b.c/name")), QStringLiteral("name"));
  EXPECT_EQ(FileTitle(QStringLiteral("x.tar.gz")), QStringLiteral("x.tar"));
  // The only dot is the first character of the name, so everything counts as extension and the
  // title is empty.
  EXPECT_EQ(FileTitle(QStringLiteral("/a/.hidden")), QString());
}

TEST(MaskKey, IsTheWholeLowerCaseExtension) {
  // The key carries the leading "*." and the closing ";", which mark both ends of the extension.
  // That is how "u8" is told from "m3u8" below.
  EXPECT_EQ(MaskKey(QStringLiteral("/a.b/Song.MP3")), QStringLiteral("*.mp3;"));
  // The dot in the folder name does not count, and a dot with nothing after it gives an empty key
  // too.
  EXPECT_EQ(MaskKey(QStringLiteral("/a.b/Song")), QString());
  EXPECT_EQ(MaskKey(QStringLiteral("x.")), QString());
  EXPECT_TRUE(MatchesMasks(QStringLiteral("list.M3U8"), ListMasks));
  EXPECT_FALSE(MatchesMasks(QStringLiteral("list.u8"), ListMasks));
}

}  // namespace
