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

void Call(const std::function<void()>& hook) {
  if (hook)
    hook();
}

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
  ScanDirectoryWithFacts(folder, SoundMasks, Player().IncludeSubdirs, nullptr, true, files);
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
  for (const auto& entry : Player().MusicList) present.insert(entry->S2);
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
  if (!player.ListIdle) return;
  player.ListIdle = false;
  const bool wasEmpty = MusicCount() == 0;
  const int mode = player.PlayerMode.load();
  const bool sounding = mode == kModePlaying || mode == kModePaused || mode == kModeOpening;
  // Nothing may play from a list that is being rebuilt; what is added to leaves the track
  // that plays alone.
  if (!adding)
    PostPlayerCommand(kCommandClose);
  RecordSources(player.MusicSources);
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
  if (!adding) player.IndexRequested = false;
  if (!selectPath.isEmpty()) {
    for (int i = 0; i < MusicCount(); ++i) {
      if (player.MusicList[static_cast<size_t>(i)]->S2 == selectPath) {
        player.RequestedIndex = i;
        player.IndexRequested = true;
        break;
      }
    }
  }
  if (adding && !wasEmpty) {
    // The entries before keep their indexes: the walk goes on from the current entry.
    if (player.RandomOn)
      SetOrderPosOf(player.PlayIndex);
    else
      player.OrderPos = player.PlayIndex;
    // Stopped (music was off): switching on plays the current entry again.
    if (!sounding) player.SuppressAdvance = true;
  } else {
    // A new list starts at its beginning: the first entry in list order, the first of the new
    // permutation (a random entry) in random order.
    player.OrderPos = 0;
    player.PlayIndex =
        player.RandomOn && !player.RandomOrder.empty() ? player.RandomOrder.front() : 0;
    player.SuppressAdvance = true;
  }
  player.ListIdle = true;
  // What the new list plays, and whatever was asked for while it loaded, goes on at once.
  ServeRequests();
}

}  // namespace

void SetMusicListHooks(MusicListHooks newHooks) { Player().ListHooks = std::move(newHooks); }

const MusicListHooks& ListHooks() { return Player().ListHooks; }

QString DefaultMusicSource() {
  if (!Player().DefaultSourceOverride.isEmpty()) return Player().DefaultSourceOverride;
  QString dataDir = SystemInfo().ProgramDataDir;
  if (dataDir.isEmpty())
    dataDir = ProgramDataFolder();
  return dataDir + QStringLiteral("Sound");
}

void SetDefaultMusicSource(const QString& path) { Player().DefaultSourceOverride = path; }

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
  player.HistoryChanged = true;
  if (!sources.isEmpty()) {
    const qsizetype at = player.MusicHistory.indexOf(sources);
    if (at > 0)
      player.MusicHistory.move(at, 0);
    else if (at < 0)
      player.MusicHistory.prepend(sources);
    while (player.MusicHistory.size() > kHistoryLimit) player.MusicHistory.removeLast();
  }
  emit player.HistoryUpdated();
}

void ReadMusicHistory() {
  if (ReadStringList(kMusicHistoryKey, Player().MusicHistory, kHistoryLimit))
    Player().HistoryChanged = true;
}

void ClearMusicHistory() {
  TMusicPlayer& player = Player();
  player.MusicHistory.clear();
  player.HistoryChanged = true;
  emit player.HistoryUpdated();
}

void OpenHistoryEntry(int index) {
  TMusicPlayer& player = Player();
  if (!player.ListIdle || index < 0 || index >= player.MusicHistory.size()) return;
  player.OpenTarget = player.MusicHistory.at(index);
  player.OpenMode = kOpenFromHistory;
  player.OpenRequested = true;
  ServeRequests();
}

void SetIncludeSubdirs(bool on) { Player().IncludeSubdirs = on; }

void WriteMusicHistory() {
  WriteStringList(kMusicHistoryKey, Player().MusicHistory, kHistoryLimit);
}

void ReadMusicSettings() {
  TMusicPlayer& player = Player();
  player.MusicSources = ReadString(kDirOfMusicKey, DefaultMusicSource());
  if (player.MusicSources.size() < 2) player.MusicSources = QDir::currentPath();
  player.IncludeSubdirs = ReadBool(kMusicAddSubKey, false);
  ReadMusicHistory();
}

void WriteMusicSettings() {
  if (!SettingsWritable())
    return;
  WriteString(kDirOfMusicKey, Player().MusicSources);
  WriteBool(kMusicAddSubKey, Player().IncludeSubdirs);
  WriteMusicHistory();
}

void LoadMusic(const QString& selectPath) {
  TMusicPlayer& player = Player();
  const bool adding = player.OpenMode == kAddDirectory || player.OpenMode == kAddList;
  QStringList items;
  if (player.OpenMode != kOpenFromHistory)
    items.append(player.OpenTarget);
  else
    items = player.MusicSources.split(u';', Qt::SkipEmptyParts);
  LoadMusicItems(items, selectPath, adding, {});
}

void StartLoad(const QString& selectPath) {
  SwitchMusicOn();
  LoadMusic(selectPath);
}

void ApplyOpenRequest() {
  TMusicPlayer& player = Player();
  player.OpenRequested = false;
  if ((player.OpenMode == kAddDirectory || player.OpenMode == kAddList) &&
      !player.MusicSources.isEmpty()) {
    if (!AddSourceItem(player.OpenTarget, player.MusicSources)) return;
  } else {
    player.MusicSources = player.OpenTarget;
  }
  StartLoad(QString());
}

bool ApplyOpenRequestWhenDue() {
  if (!Player().OpenRequested || PlayerCommandPending() || !Player().ListIdle) return false;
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
  if (!Player().ListIdle) {
    // Carried out by the player tick once the list is free; nothing changes before that, so
    // a source that never loads is never stored.
    Player().PendingOutsidePaths.push_back(paths);
    return true;
  }
  Call(Player().ListHooks.savePlacement);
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
  Player().MusicSources = sources;
  Player().OpenMode = kOpenDirectory;
  Player().OpenTarget = items.first();
  SwitchMusicOn();
  LoadMusicItems(items, first.kind == OutsideKind::Sound ? first.path : QString(), false,
                 singleFiles);
  return true;
}

void OpenSoundPath(const QString& path) { OpenSoundPaths(QStringList{path}); }

bool OpenPendingSoundPaths() {
  TMusicPlayer& player = Player();
  if (!player.ListIdle || player.PendingOutsidePaths.empty()) return false;
  std::vector<QStringList> batches;
  batches.swap(player.PendingOutsidePaths);
  for (const QStringList& paths : batches)
    OpenSoundPaths(paths);
  return true;
}

void OpenPathInWindow(bool force, const QString& path) {
  TMusicPlayer& player = Player();
  const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  if (!force && !(shift && PathExists(path)))
    return;
  if (IsExistingDirectory(path)) {
    player.OpenTarget = path;
    player.OpenMode = kOpenDirectory;
    player.OpenRequested = true;
  } else if (MatchesMasks(path, ListMasks)) {
    player.MusicSources.clear();
    player.OpenTarget = path;
    player.OpenMode = kOpenDirectory;
    player.OpenRequested = true;
  } else {
    const QString file = AbsolutePath(path);
    const QString folder = FolderOf(file);
    player.MusicSources = folder;
    player.OpenMode = kOpenDirectory;
    player.OpenTarget = folder;
    StartLoad(file);
  }
  Call(player.ListHooks.showMusicWindow);
  ServeRequests();
}

void CollectMusicAtStart(const QStringList& arguments) {
  // Arguments that name nothing the player can use leave the start as it would be without them.
  if (!OpenSoundPaths(arguments))
    LoadMusic(QString());
}

void ResetMusicSources() {
  TMusicPlayer& player = Player();
  player.PendingOutsidePaths.clear();
  ResetMusicList();
  ResetPlayerState();
  player.OpenMode = kOpenFromHistory;
  player.ListIdle = true;
}
