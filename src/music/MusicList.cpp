/*
 * Owns the player's sound entries and the random order in which they can be walked. AddEntry
 * appends at the end, and the list holds each entry through its own pointer. RandomOrder stores
 * indexes into that list and OrderPos a position in RandomOrder, so neither follows when entries
 * are added or cleared: ShuffleList has to run again after a load.
 */
#include "music/MusicList.h"

#include "music/ListEdits.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <random>

#include "music/MusicPlayer.h"
#include "music/PlayerCore.h"
#include "music/PlaylistReader.h"
#include "music/SoundTypes.h"

namespace {

// Most entries of a list share a handful of extensions: the entries share their text too.
QString SharedExtension(QStringView extension) {
  static QString recent[4];
  static int next = 0;
  // An unfilled slot is null, and Qt counts null equal to an empty string, hence the isNull test
  // before the comparison.
  for (const QString& known : recent)
    if (!known.isNull() && known == extension)
      return known;
  QString made = extension.toString();
  recent[next] = made;
  // With four slots, a fifth distinct extension replaces the first; entries already holding that
  // text keep it through QString's reference count.
  next = (next + 1) % 4;
  return made;
}

}  // namespace

FList* GetEntry(int index) {
  if (index < 0 || index >= MusicCount())
    return nullptr;
  // The pointer survives growth of the list, because the vector relocates only its unique_ptrs,
  // but not the removal of its entry.
  return Core().MusicList[static_cast<size_t>(index)].get();
}

int MusicCount() { return static_cast<int>(Core().MusicList.size()); }

int IndexOfEntry(const FList* entry, const QString& path) {
  const TMusicList& list = Core().MusicList;
  // An entry freed meanwhile may have left its address to a new one: the path tells them apart.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == entry && list[i]->S2 == path)
      return static_cast<int>(i);
  return -1;
}

void ClearList() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  // Emitted while the entries still exist, so that directly connected watchers can let go of them
  // before clear() frees them.
  emit player.ListClearing();
  ForgetListEdit();
  state.MusicList.clear();
  state.MusicTotalSize = 0;
}

void ShuffleList() {
  TPlayerData& state = Core();
  const int count = MusicCount();
  if (count < 1)
    return;
  std::mt19937_64 generator(static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  state.RandomOrder.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) state.RandomOrder[static_cast<size_t>(i)] = i;
  // Fisher-Yates: with 3 entries, slot 2 draws from 0..2, then slot 1 from 0..1, giving 3 * 2 = 6
  // equally likely orders. The range includes i, so an index may stay put.
  for (int i = count - 1; i > 0; --i) {
    std::uniform_int_distribution<int> pick(0, i);
    std::swap(state.RandomOrder[static_cast<size_t>(pick(generator))],
              state.RandomOrder[static_cast<size_t>(i)]);
  }
}

// With RandomOrder {2, 0, 1}, index 0 gives OrderPos 1.
void SetOrderPosOf(int index) {
  TPlayerData& state = Core();
  const auto found = std::find(state.RandomOrder.begin(), state.RandomOrder.end(), index);
  if (found != state.RandomOrder.end())
    state.OrderPos = static_cast<int>(found - state.RandomOrder.begin());
}

QString FileTitle(const QString& path) { return FileTitleOf(path).toString(); }

bool AddEntry(const QString& path, int kind, bool noMaskCheck, const FileFacts& facts,
              const PlaylistContext* context) {
  if (!noMaskCheck && !MatchesMasks(path, SoundMasks))
    return false;
  auto entry = std::make_unique<FList>();
  if (context && (kind == kListKindM3U || kind == kListKindPLS))
    ListTitleAndLength(*context, kind, entry->S1, entry->S3);
  if (entry->S1.isEmpty())
    entry->S1 = FileTitle(path);
  entry->S2 = path;
  if (!path.startsWith(u'/')) {
    const QString full = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (IsExistingFile(full))
      entry->S2 = full;
  }
  // Taken from S2 only once its final form is settled.
  entry->Ext = SharedExtension(FileExtension(entry->S2));
  entry->Size = facts.size;
  entry->Time = facts.time;
  Core().MusicTotalSize += facts.size;
  Core().MusicList.push_back(std::move(entry));
  return true;
}

void ResetMusicList() {
  TPlayerData& state = Core();
  ClearList();
  state.RandomOrder.clear();
  state.PlayIndex = 0;
  state.OrderPos = 0;
}
