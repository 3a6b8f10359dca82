#include "music/MusicSources.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <vector>

#include "music/DirectoryScan.h"
#include "music/FileFacts.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/PlayerControl.h"
#include "music/PlayerCore.h"
#include "music/PlayerState.h"
#include "music/PlaylistReader.h"
#include "music/SoundTypes.h"
#include "platform/HostFacts.h"
#include "shell/PathHelpers.h"
#include "shell/Settings.h"
#include "shell/ShellUtilities.h"
#include "shell/SystemInfo.h"

namespace {

const QString kDirOfMusicKey = QStringLiteral("DirOfMusic");
const QString kMusicAddSubKey = QStringLiteral("MusicAddSub");

// The absolute, cleaned form of a path given from outside, so that it compares equal to the
// paths the scan gives for the same file.
QString AbsolutePath(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The folder of a file, without a trailing "/" (the root stays "/").
QString FolderOf(const QString& absoluteFile) { return QFileInfo(absoluteFile).absolutePath(); }

void LoadPlaylistItem(const QString& item) {
  ReadPlaylistFile(item, [](const QString& path, int kind, bool noMaskCheck,
                            const FileFacts& facts, const PlaylistContext& context) {
    AddEntry(path, kind, noMaskCheck, facts, &context);
  });
}

void LoadFolderItem(const QString& item) {
  const QString folder = IsExistingDirectory(item) ? item : DefaultMusicSource();
  if (!IsExistingDirectory(folder))
    return;
  std::vector<ScannedFile> files;
  ScanDirectoryWithFacts(folder, SoundMasks, Core().IncludeSubdirs, nullptr, true, files);
  for (const ScannedFile& file : files)
    AddEntry(file.path, kListKindPlain, true, file.facts);
}

// What a path from outside names.
enum class OutsideKind { None, Sound, List, Folder };

struct OutsidePath {
  QString path;  // absolute, a shortcut followed
  OutsideKind kind = OutsideKind::None;
};

OutsidePath ClassifyOutsidePath(const QString& given) {
  if (given.isEmpty())
    return {};
  const QString resolved = ResolveShortcut(given);
  if (IsExistingDirectory(resolved))
    return {AbsolutePath(resolved), OutsideKind::Folder};
  if (!IsExistingFile(resolved))
    return {};
  const QString file = AbsolutePath(resolved);
  if (MatchesMasks(file, SoundMasks))
    return {file, OutsideKind::Sound};
  if (MatchesMasks(file, ListMasks))
    return {file, OutsideKind::List};
  return {};
}

// Appends sound files named on their own, each once: one that the list holds already keeps its
// place.
void AddSingleFiles(const QStringList& files) {
  QSet<QString> present;
  for (const auto& entry : Core().MusicList) present.insert(entry->S2);
  for (const QString& file : files) {
    FileFacts facts;
    if (present.contains(file) || !FindFileEntry(file, facts))
      continue;
    if (AddEntry(file, kListKindPlain, true, facts))
      present.insert(file);
  }
}

// The loader proper: rebuilds the list from items (or extends it when adding), adds the single
// files after them, and decides where playing goes on.
void LoadMusicItems(QStringList items, const QString& selectPath, bool adding,
                    const QStringList& singleFiles) {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  if (!state.ListIdle) return;
  state.ListIdle = false;
  const bool wasEmpty = MusicCount() == 0;
  const PlaybackMode mode = state.PlayerMode.load();
  const bool sounding = mode == PlaybackMode::Playing || mode == PlaybackMode::Paused || mode == PlaybackMode::Opening;
  // Nothing may play from a list that is being rebuilt; what is added to leaves the track
  // that plays alone.
  if (!adding)
    PostPlayerCommand(kCommandClose);
  RecordSources(state.MusicSources);
  if (!adding)
    ClearList();
  if (items.isEmpty())
    items.append(QString());

  for (const QString& item : std::as_const(items)) {
    if (IsExistingFile(item))
      LoadPlaylistItem(item);
    else
      LoadFolderItem(item);
  }
  AddSingleFiles(singleFiles);

  emit player.ListLoaded();
  ShuffleList();
  // A request left from an earlier list names an entry of that list, not of this one.
  if (!adding) state.IndexRequested = false;
  if (!selectPath.isEmpty()) {
    for (int i = 0; i < MusicCount(); ++i) {
      if (state.MusicList[static_cast<size_t>(i)]->S2 == selectPath) {
        state.RequestedIndex = i;
        state.IndexRequested = true;
        break;
      }
    }
  }
  if (adding && !wasEmpty) {
    // The entries before keep their indexes: the walk goes on from the current entry.
    if (state.RandomOn)
      SetOrderPosOf(state.PlayIndex);
    else
      state.OrderPos = state.PlayIndex;
    // Stopped (music was off): switching on plays the current entry again.
    if (!sounding) state.SuppressAdvance = true;
  } else {
    // A new list starts at its beginning: the first entry in list order, the first of the new
    // permutation (a random entry) in random order.
    state.OrderPos = 0;
    state.PlayIndex =
        state.RandomOn && !state.RandomOrder.empty() ? state.RandomOrder.front() : 0;
    state.SuppressAdvance = true;
  }
  state.ListIdle = true;
  // What the new list plays, and whatever was asked for while it loaded, goes on at once.
  ServeRequests();
}

}  // namespace

QString DefaultMusicSource() {
  if (!Core().DefaultSourceOverride.isEmpty()) return Core().DefaultSourceOverride;
  QString dataDir = SystemInfo().ProgramDataDir;
  if (dataDir.isEmpty())
    dataDir = ProgramDataFolder();
  return dataDir + QStringLiteral("Sound");
}

void SetDefaultMusicSource(const QString& path) { Core().DefaultSourceOverride = path; }

bool AddSourceItem(const QString& item, QString& sources) {
  if (sources.isEmpty()) {
    sources = item;
    return true;
  }
  const QStringList items = sources.split(u';');
  if (items.contains(item))
    return false;
  sources += u';' + item;
  return true;
}

void RecordSources(const QString& sources) {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  if (!sources.isEmpty()) {
    const qsizetype at = state.MusicHistory.indexOf(sources);
    if (at > 0)
      state.MusicHistory.move(at, 0);
    else if (at < 0)
      state.MusicHistory.prepend(sources);
    while (state.MusicHistory.size() > kHistoryLimit) state.MusicHistory.removeLast();
  }
  emit player.HistoryUpdated();
}

void ReadMusicHistory() {
  if (ReadStringList(kMusicHistoryKey, Core().MusicHistory, kHistoryLimit))
    emit Player().HistoryUpdated();
}

void ClearMusicHistory() {
  TMusicPlayer& player = Player();
  TPlayerData& state = Core(player);
  state.MusicHistory.clear();
  emit player.HistoryUpdated();
}

void OpenHistoryEntry(int index) {
  TPlayerData& state = Core();
  if (!state.ListIdle || index < 0 || index >= state.MusicHistory.size()) return;
  state.OpenTarget = state.MusicHistory.at(index);
  state.OpenMode = kOpenFromHistory;
  state.OpenRequested = true;
  ServeRequests();
}

void SetIncludeSubdirs(bool on) { Core().IncludeSubdirs = on; }

void WriteMusicHistory() {
  WriteStringList(kMusicHistoryKey, Core().MusicHistory, kHistoryLimit);
}

void ReadMusicSettings() {
  TPlayerData& state = Core();
  state.MusicSources = ReadString(kDirOfMusicKey, DefaultMusicSource());
  if (state.MusicSources.size() < 2) state.MusicSources = QDir::currentPath();
  state.IncludeSubdirs = ReadBool(kMusicAddSubKey, false);
  ReadMusicHistory();
}

void WriteMusicSettings() {
  if (!SettingsWritable())
    return;
  WriteString(kDirOfMusicKey, Core().MusicSources);
  WriteBool(kMusicAddSubKey, Core().IncludeSubdirs);
  WriteMusicHistory();
}

void LoadMusic(const QString& selectPath) {
  TPlayerData& state = Core();
  const bool adding = state.OpenMode == kAddDirectory || state.OpenMode == kAddList;
  QStringList items;
  if (state.OpenMode != kOpenFromHistory)
    items.append(state.OpenTarget);
  else
    items = state.MusicSources.split(u';', Qt::SkipEmptyParts);
  LoadMusicItems(items, selectPath, adding, {});
}

void StartLoad(const QString& selectPath) {
  SwitchMusicOn();
  LoadMusic(selectPath);
}

void ApplyOpenRequest() {
  TPlayerData& state = Core();
  state.OpenRequested = false;
  if ((state.OpenMode == kAddDirectory || state.OpenMode == kAddList) &&
      !state.MusicSources.isEmpty()) {
    if (!AddSourceItem(state.OpenTarget, state.MusicSources)) return;
  } else {
    state.MusicSources = state.OpenTarget;
  }
  StartLoad(QString());
}

bool ApplyOpenRequestWhenDue() {
  if (!Core().OpenRequested || PlayerCommandPending() || !Core().ListIdle) return false;
  ApplyOpenRequest();
  return true;
}

bool OpenSoundPaths(const QStringList& paths) {
  std::vector<OutsidePath> usable;
  QSet<QString> seen;
  for (const QString& given : paths) {
    OutsidePath item = ClassifyOutsidePath(given);
    if (item.kind == OutsideKind::None || seen.contains(item.path))
      continue;
    seen.insert(item.path);
    usable.push_back(std::move(item));
  }
  if (usable.empty())
    return false;
  if (!Core().ListIdle) {
    // Carried out by the player tick once the list is free; nothing changes before that, so
    // a source that never loads is never stored.
    Core().PendingOutsidePaths.push_back(paths);
    return true;
  }
  // The first path's source becomes the list; further folders and lists join it as sources,
  // further sound files as entries of their own.
  const OutsidePath& first = usable.front();
  QString sources = first.kind == OutsideKind::Sound ? FolderOf(first.path) : first.path;
  QStringList items{sources};
  QStringList singleFiles;
  for (size_t i = 1; i < usable.size(); ++i) {
    if (usable[i].kind == OutsideKind::Sound)
      singleFiles.append(usable[i].path);
    else if (AddSourceItem(usable[i].path, sources))
      items.append(usable[i].path);
  }
  Core().MusicSources = sources;
  Core().OpenMode = kOpenDirectory;
  Core().OpenTarget = items.first();
  SwitchMusicOn();
  LoadMusicItems(items, first.kind == OutsideKind::Sound ? first.path : QString(), false,
                 singleFiles);
  return true;
}

void OpenSoundPath(const QString& path) { OpenSoundPaths(QStringList{path}); }

bool OpenPendingSoundPaths() {
  TPlayerData& state = Core();
  if (!state.ListIdle || state.PendingOutsidePaths.empty()) return false;
  std::vector<QStringList> batches;
  batches.swap(state.PendingOutsidePaths);
  for (const QStringList& paths : batches)
    OpenSoundPaths(paths);
  return true;
}

void OpenPathInWindow(bool force, const QString& path) {
  TPlayerData& state = Core();
  const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  if (!force && !(shift && PathExists(path)))
    return;
  if (IsExistingDirectory(path)) {
    state.OpenTarget = path;
    state.OpenMode = kOpenDirectory;
    state.OpenRequested = true;
  } else if (MatchesMasks(path, ListMasks)) {
    state.MusicSources.clear();
    state.OpenTarget = path;
    state.OpenMode = kOpenDirectory;
    state.OpenRequested = true;
  } else {
    const QString file = AbsolutePath(path);
    const QString folder = FolderOf(file);
    state.MusicSources = folder;
    state.OpenMode = kOpenDirectory;
    state.OpenTarget = folder;
    StartLoad(file);
  }
  emit Player().ListWindowWanted(ListWindowCall::Bring);
  ServeRequests();
}

void CollectMusicAtStart(const QStringList& arguments) {
  // Arguments that name nothing the player can use leave the start as it would be without them.
  if (!OpenSoundPaths(arguments))
    LoadMusic(QString());
}

void ResetMusicSources() {
  TPlayerData& state = Core();
  state.PendingOutsidePaths.clear();
  ResetMusicList();
  ResetPlayerState();
  state.OpenMode = kOpenFromHistory;
  state.ListIdle = true;
}
