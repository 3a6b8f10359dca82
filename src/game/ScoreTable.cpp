/*
 * Ranks the ten slots by repeated selection on a copy of the scores, and uses that ranking to find
 * the slot for a new result.
 */
#include "game/ScoreTable.h"

namespace plitkon {

ScoreTable::Listing ScoreTable::List() const {
  Listing out;
  std::array<int, Slots> left = scores;
  for (int p = 0; p < Slots; ++p) {
    int best = 0, taken = -1;
    for (int slot = 0; slot < Slots; ++slot) {
      // The strict comparison passes over free slots and gives ties to the lower slot: scores 50,
      // 80, 50 list as slots 2, 1, 3.
      if (left[slot] > best) {
        best = left[slot];
        taken = slot;
      }
    }
    if (taken >= 0) {
      out.rows[p].slot = taken + 1;
      if (p == 0) out.max = best;
      out.indexMin = taken + 1;
      left[taken] = 0;
      ++out.all;
    }
    if (p == Slots - 1) out.min = best;
  }
  return out;
}

int ScoreTable::Add(const std::string& name, int score) {
  const Listing listing = List();
  // With three entries the result goes to slot 4, which relies on the slots being filled without
  // gaps.
  const int slot = listing.all == Slots ? listing.indexMin : listing.all + 1;
  names[slot - 1] = name;
  scores[slot - 1] = score;
  return slot;
}

void ScoreTable::Clear() {
  names.fill({});
  scores.fill(0);
}

}  // namespace plitkon
