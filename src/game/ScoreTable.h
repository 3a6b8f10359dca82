#pragma once
// The ten best results: names and scores in ten slots, listed best first. A slot whose
// score is 0 or less is free; entries fill slots 1..n without gaps.

#include <array>
#include <string>

namespace plitkon {

class ScoreTable {
 public:
  static constexpr int Slots = 10;

  struct Row {
    int slot = 0;  // 1..10, or 0 for an empty row
  };
  struct Listing {
    std::array<Row, Slots> rows{};  // position 1..10 best first; equal scores in slot order
    int max = 0;       // best score listed
    int min = 0;       // the tenth-best score, 0 while fewer than ten entries
    int indexMin = 1;  // slot of the lowest listed entry
    int all = 0;       // number of entries
  };

  std::array<std::string, Slots> names{};  // [0] is slot 1
  std::array<int, Slots> scores{};

  Listing List() const;
  // A finished game's score may enter: any positive score while a slot is free, else only
  // one strictly above the tenth.
  bool Qualifies(int score) const { return List().min < score && score > 0; }
  // Stores the result in the first free slot, or over the lowest entry of a full table.
  // Returns the slot used (1..10).
  int Add(const std::string& name, int score);
  void Clear();
};

}  // namespace plitkon
