/*
 * Changes the player's list in place and keeps one step with which the last move, delete or sort
 * can be reversed. Each of those three edits changes the list first, then hands a filled step to
 * Remember, and emits ListEdited last, when list and indexes agree again. UndoListEdit first
 * checks that the list still looks as the step left it, then applies the inverse. Entries are held
 * by pointer, so moving them about the list keeps their addresses, and a step can recognise an
 * entry by its address.
 */
#include "music/ListEdits.h"

#include <QFileInfo>
#include <QStringMatcher>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "music/FileFacts.h"
#include "music/MP3Info.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/PlayerCore.h"
#include "music/PlayerState.h"
#include "music/TagInfo.h"
#include "platform/MediaControl.h"

namespace {

using EditStep = TListEditStep;

// The step the next undo takes back; the player keeps it.
EditStep& LastStep() {
  std::unique_ptr<TListEditStep>& step = Core().LastEdit;
  // Made on first use, so callers can take the reference without a null check.
  if (!step) step = std::make_unique<TListEditStep>();
  return *step;
}

void Remember(EditStep step) {
  // The size is taken here, so the list must already be in its final state when a step is
  // remembered.
  step.count = MusicCount();
  LastStep() = std::move(step);
}

bool StillAsLeft() {
  const EditStep& last = LastStep();
  // A delete sets no marker and is checked by size alone; a move or sort must also find its marker
  // entry at the same index.
  return last.kind != EditStep::Kind::None && MusicCount() == last.count &&
         (last.marker == nullptr || GetEntry(last.markerAt) == last.marker);
}

// Folding goes to upper case, which matters for the characters between the two cases: an
// underscore (0x5F) sorts after every Latin letter, since 'a' counts as 0x41.
char16_t FoldLatin(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

QStringView FileNamePart(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
  return QStringView(path).mid(slash + 1);
}

int CompareViews(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  const char16_t* p = a.utf16();
  const char16_t* q = b.utf16();
  // Paths share long beginnings: equal units cost a comparison, not a fold.
  for (qsizetype i = 0; i < n; ++i) {
    if (p[i] == q[i])
      continue;
    const char16_t x = FoldLatin(p[i]), y = FoldLatin(q[i]);
    if (x != y)
      return x < y ? -1 : 1;
  }
  // When one text begins the other, the shorter comes first: "ab" against "ABC" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

template <typename T>
int CompareNumbers(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Key, then tie-break, for the sort key.
int CompareEntries(const FList& a, const FList& b, int key) {
  switch (key) {
    case kSortFullName:
      return CompareViews(a.S2, b.S2);
    case kSortName:
      return CompareViews(FileNamePart(a.S2), FileNamePart(b.S2));
    case kSortExtension:
      if (const int c = CompareViews(a.Ext, b.Ext))
        return c;
      return CompareViews(a.S1, b.S1);
    case kSortSize:
      if (const int c = CompareNumbers(a.Size, b.Size))
        return c;
      return CompareViews(a.S1, b.S1);
    case kSortDate:
      if (const int c = CompareNumbers(a.Time, b.Time))
        return c;
      return CompareViews(a.S1, b.S1);
    case kSortTitle:
    default:
      if (const int c = CompareViews(a.S1, b.S1))
        return c;
      return CompareViews(a.S2, b.S2);
  }
}

// Puts the entries in the order given: order[i] is the index of the entry that goes to i.
void Rearrange(const std::vector<int>& order) {
  TPlayerData& state = Core();
  TMusicList arranged;
  arranged.reserve(state.MusicList.size());
  // Entries are moved out, so order must name each index exactly once; a repeated index would put
  // an empty pointer in the list.
  for (int from : order) arranged.push_back(std::move(state.MusicList[static_cast<size_t>(from)]));
  state.MusicList = std::move(arranged);
}

}  // namespace

int AddFile(const QString& path) {
  auto entry = std::make_unique<FList>();
  entry->S1 = FileTitle(path);
  entry->S2 = path;
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  // The dot counts only after the last slash: "/a.b/c" gets no extension, while "/a/b.mp3" gets
  // ".mp3".
  if (dot > slash)
    entry->Ext = path.mid(dot);
  FileFacts facts;
  if (FindFileEntry(path, facts)) {
    entry->Size = facts.size;
    entry->Time = facts.time;
    // The total grows by the very size stored in the entry, which is what DeleteEntry later
    // subtracts. A file not found adds nothing to either.
    Core().MusicTotalSize += facts.size;
  }
  Core().MusicList.push_back(std::move(entry));
  return MusicCount() - 1;
}

void AddChosenFiles(const QStringList& paths, bool replace) {
  if (replace)
    ClearList();
  else
    ForgetListEdit();
  for (const QString& path : paths)
    AddFile(path);
  ShuffleList();
  emit Player().ListLoaded();
}

int CompareSortTexts(const QString& a, const QString& b) { return CompareViews(a, b); }

void SortMusicList(int key, int direction) {
  const int count = MusicCount();
  if (count < 2)
    return;
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  const bool down = direction == kSortDown;
  if (key == kSortName) {
    // The name part is found once per entry, not once per comparison.
    std::vector<QStringView> names(order.size());
    for (size_t i = 0; i < names.size(); ++i) names[i] = FileNamePart(Core().MusicList[i]->S2);
    // The views point into the S2 strings, which stay untouched while only the index vector is
    // sorted.
    std::sort(order.begin(), order.end(), [&names, down](int x, int y) {
      const int c = CompareViews(names[static_cast<size_t>(x)], names[static_cast<size_t>(y)]);
      return down ? c > 0 : c < 0;
    });
  } else {
    std::sort(order.begin(), order.end(), [key, down](int x, int y) {
      const int c = CompareEntries(*Core().MusicList[static_cast<size_t>(x)],
                                   *Core().MusicList[static_cast<size_t>(y)], key);
      // Descending tests for c > 0 instead of negating the ascending result: equal entries must
      // compare false both ways, or std::sort has no valid order to work with.
      return down ? c > 0 : c < 0;
    });
  }
  Rearrange(order);
  EditStep step;
  step.kind = EditStep::Kind::Sort;
  // order can be given away only now, after Rearrange has read it. The marker is the new first
  // entry, matching the default markerAt of 0.
  step.before = std::move(order);
  step.marker = GetEntry(0);
  Remember(std::move(step));
  emit Player().ListEdited();
}

bool MoveEntry(int from, int to) {
  TPlayerData& state = Core();
  const int count = MusicCount();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to)
    return false;
  auto moved = std::move(state.MusicList[static_cast<size_t>(from)]);
  state.MusicList.erase(state.MusicList.begin() + from);
  // The target index refers to the list after the removal. Moving 1 to 3 in A B C D first leaves A
  // C D, then inserting at 3 gives A C D B; an index equal to the shortened size is a valid end
  // position.
  state.MusicList.insert(state.MusicList.begin() + to, std::move(moved));
  EditStep step;
  step.kind = EditStep::Kind::Move;
  step.from = from;
  step.to = to;
  step.marker = GetEntry(to);
  step.markerAt = to;
  Remember(std::move(step));
  ShuffleList();
  emit Player().ListEdited();
  return true;
}

bool DeleteEntry(int index) {
  if (index < 0 || index >= MusicCount())
    return false;
  EditStep step;
  step.kind = EditStep::Kind::Delete;
  step.from = index;
  // Both player indexes are saved before follow changes them, because the undo compares them with
  // the deleted index.
  step.playIndex = Core().PlayIndex;
  step.playingIndex = Core().PlayingIndex.load();
  // The entry moves into the step first, so erase removes only an empty pointer and the undo can
  // put the same object back.
  step.removed = std::move(Core().MusicList[static_cast<size_t>(index)]);
  Core().MusicList.erase(Core().MusicList.begin() + index);
  Core().MusicTotalSize -= step.removed->Size;
  // The player's indexes keep naming the entries they named; the deleted one's successor takes
  // its place, and past the end the last entry.
  const auto follow = [index](int at) {
    if (at > index)
      --at;
    // With five entries and index 2 deleted, 4 becomes 3 and 2 stays 2, now naming the successor.
    // With index 4 deleted, 4 is clamped to 3. An emptied list gives 0.
    return std::clamp(at, 0, std::max(0, MusicCount() - 1));
  };
  Core().PlayIndex = follow(Core().PlayIndex);
  Core().PlayingIndex = follow(Core().PlayingIndex.load());
  if (!Core().RandomOn) Core().OrderPos = Core().PlayIndex;
  Remember(std::move(step));
  ShuffleList();
  emit Player().ListEdited();
  return true;
}

bool EditEntryTitle(int index, const QString& title) {
  FList* entry = GetEntry(index);
  if (!entry || entry->S1 == title)
    return false;
  if (entry->S3.isEmpty() && IsExistingFile(entry->S2)) {
    if (entry->Ext.compare(QStringLiteral(".mp3"), Qt::CaseInsensitive) != 0) {
      const int seconds = plitkon::MciLengthSeconds(entry->S2);
      if (seconds >= 0)
        entry->S3 = QString::number(seconds);
    } else {
      TID3v1Info v1;
      TID3v2Info v2;
      TMPEGInfo mpeg;
      ReadMP3Info(entry->S2, v1, v2, &mpeg, kBudgetTitleArtist);
      if (mpeg.Valid && mpeg.Duration >= 0)
        entry->S3 = QString::number(mpeg.Duration);
    }
  }
  // A title change records no step and drops none: size, order and entry addresses stay the same,
  // so an earlier move, delete or sort can still be undone.
  entry->S1 = title;
  emit Player().ListEdited();
  return true;
}

int FindEntry(const QString& text, int from) {
  const int count = MusicCount();
  if (text.isEmpty() || count == 0)
    return -1;
  const int start = std::clamp(from, 0, count - 1);
  const QStringMatcher matcher(text, Qt::CaseInsensitive);
  // Steps run from 1 to count, so start itself comes last: with five entries and start 3 the order
  // is 4, 0, 1, 2, 3.
  for (int step = 1; step <= count; ++step) {
    const int i = (start + step) % count;
    const FList& entry = *Core().MusicList[static_cast<size_t>(i)];
    if (matcher.indexIn(entry.S1) >= 0 || matcher.indexIn(entry.S2) >= 0)
      return i;
  }
  return -1;
}

bool UndoListEdit() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  if (!StillAsLeft()) {
    ForgetListEdit();
    return false;
  }
  EditStep step = std::move(LastStep());
  // The step is used up before it is applied, so a second undo finds Kind::None and returns false.
  LastStep() = {};
  switch (step.kind) {
    case EditStep::Kind::Move: {
      auto moved = std::move(state.MusicList[static_cast<size_t>(step.to)]);
      state.MusicList.erase(state.MusicList.begin() + step.to);
      state.MusicList.insert(state.MusicList.begin() + step.from, std::move(moved));
      emit player.ListEdited();
      return true;
    }
    case EditStep::Kind::Delete: {
      // The player may have moved on since the delete: its indexes keep naming the entries
      // they name now, shifted past the line that comes back. A deleted line that is still the
      // file playing (its index left on the slot the delete gave it) is the playing one again.
      const int leftAt = std::clamp(step.from, 0, std::max(0, MusicCount() - 1));
      const bool stillPlaying = CurrentFile() == step.removed->S2;
      const auto back = [&step, leftAt, stillPlaying](int now, int before) {
        // For a line coming back at 2, index 1 stays and 2 becomes 3. The exception is an index
        // that named the deleted line, has not moved since and whose file is still current: it
        // returns to 2.
        if (stillPlaying && before == step.from && now == leftAt) return step.from;
        return now >= step.from ? now + 1 : now;
      };
      state.MusicTotalSize += step.removed->Size;
      state.MusicList.insert(state.MusicList.begin() + step.from, std::move(step.removed));
      state.PlayIndex = back(state.PlayIndex, step.playIndex);
      state.PlayingIndex = back(state.PlayingIndex.load(), step.playingIndex);
      // The random order goes on as it was; the line that comes back joins at its end.
      if (static_cast<int>(state.RandomOrder.size()) == MusicCount() - 1) {
        for (int& index : state.RandomOrder)
          if (index >= step.from) ++index;
        state.RandomOrder.push_back(step.from);
      }
      if (!state.RandomOn) state.OrderPos = state.PlayIndex;
      emit player.ListEdited();
      return true;
    }
    case EditStep::Kind::Sort: {
      // before[i] is where the entry now at i came from: send each back there.
      std::vector<int> back(step.before.size());
      // Builds the inverse permutation. If A B C was sorted to C A B, before is {2, 0, 1} and back
      // is {1, 2, 0}, which picks A, B, C again.
      for (size_t i = 0; i < step.before.size(); ++i)
        back[static_cast<size_t>(step.before[i])] = static_cast<int>(i);
      Rearrange(back);
      emit player.ListEdited();
      return true;
    }
    case EditStep::Kind::None:
      break;
  }
  return false;
}

void ForgetListEdit() { LastStep() = {}; }
