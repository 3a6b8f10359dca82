// The high-score table's order, entry and replacement rules.

#include <gtest/gtest.h>

#include "game/ScoreTable.h"

namespace plitkon {
namespace {

// Slots 1 to 9 hold 1000 down to 600 in steps of 50, and the last slot gets the given score
// instead of 550.
ScoreTable Full(int tenth) {
  ScoreTable t;
  for (int i = 0; i < ScoreTable::Slots; ++i) {
    t.names[i] = "p" + std::to_string(i + 1);
    t.scores[i] = 1000 - 50 * i;
  }
  t.scores[9] = tenth;
  return t;
}

TEST(ScoreTable, AnEmptyTableTakesAnyPositiveScore) {
  ScoreTable t;
  EXPECT_TRUE(t.Qualifies(1));
  EXPECT_FALSE(t.Qualifies(0));
  EXPECT_FALSE(t.Qualifies(-5));
  // Add returns the slot number counted from 1, so 0 is free to mark an empty row in the list.
  EXPECT_EQ(t.Add("Аня", 1), 1);
  EXPECT_EQ(t.Add("Боря", 7), 2) << "the first free slot";
  const auto l = t.List();
  EXPECT_EQ(l.rows[0].slot, 2);
  EXPECT_EQ(l.rows[1].slot, 1);
  EXPECT_EQ(l.rows[2].slot, 0);
  EXPECT_EQ(l.all, 2);
  EXPECT_EQ(l.max, 7);
  // The minimum stays 0 while any slot is free, which is why every positive score still qualifies.
  EXPECT_EQ(l.min, 0);
}

TEST(ScoreTable, AFullTableNeedsMoreThanItsTenthAndReplacesTheLastListed) {
  ScoreTable t = Full(500);
  // The tie shows which entry goes: the later slot is listed last and is replaced, while slot 9
  // keeps its 500.
  t.scores[8] = 500;  // two entries of 500: slot 9 lists before slot 10
  EXPECT_FALSE(t.Qualifies(500));
  EXPECT_TRUE(t.Qualifies(501));
  const auto before = t.List();
  EXPECT_EQ(before.min, 500);
  EXPECT_EQ(before.rows[8].slot, 9);
  EXPECT_EQ(before.rows[9].slot, 10);
  EXPECT_EQ(t.Add("new", 501), 10);
  EXPECT_EQ(t.scores[9], 501);
  EXPECT_EQ(t.names[9], "new");
  EXPECT_EQ(t.scores[8], 500);
}

TEST(ScoreTable, EqualScoresListInSlotOrderAndClearEmptiesAll) {
  ScoreTable t;
  t.scores = {5, 9, 5, 0, 0, 0, 0, 0, 0, 0};
  const auto l = t.List();
  EXPECT_EQ(l.rows[0].slot, 2);
  EXPECT_EQ(l.rows[1].slot, 1);
  EXPECT_EQ(l.rows[2].slot, 3);
  // Of the two fives the later slot is the minimum; the free slots with 0 are not considered.
  EXPECT_EQ(l.indexMin, 3);
  t.Clear();
  EXPECT_EQ(t.List().all, 0);
  EXPECT_TRUE(t.names[1].empty());
}

}  // namespace
}  // namespace plitkon
