#include "music/MusicSources.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <vector>

#include "music/DirectoryScan.h"
#include "music/FileFacts.h"
#include "music/MusicList.h"
#include "music/PlayerEvents.h"
#include "music/PlayerState.h"
#include "music/PlaylistReader.h"
#include "music/SoundTypes.h"
#include "platform/HostFacts.h"
#include "shell/PathHelpers.h"
#include "shell/Settings.h"
#include "shell/ShellUtilities.h"
#include "shell/SystemInfo.h"

namespace {

MusicListHooks hooks;
QString defaultSourceOverride;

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
  ScanDirectoryWithFacts(folder, SoundMasks, IncludeSubdirs, nullptr, true, files);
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

// Batches of paths that came from outside while a load ran, oldest first.
std::vector<QStringList> pendingOutsidePaths;

// Appends sound files named on their own, each once: one that the list holds already keeps its
// place.
void AddSingleFiles(const QStringList& files) {
  QSet<QString> present;
  for (const auto& entry : MusicList)
    present.insert(entry->S2);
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
  if (!ListIdle)
    return;
  ListIdle = false;
  const bool wasEmpty = MusicCount() == 0;
  const int mode = PlayerMode.load();
  const bool sounding = mode == kModePlaying || mode == kModePaused || mode == kModeOpening;
  // Nothing may play from a list that is being rebuilt; what is added to leaves the track
  // that plays alone.
  if (!adding)
    PostPlayerCommand(kCommandClose);
  RecordSources(MusicSources);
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

  emit PlayerEvents().ListLoaded();
  ShuffleList();
  // A request left from an earlier list names an entry of that list, not of this one.
  if (!adding)
    IndexRequested = false;
  if (!selectPath.isEmpty()) {
    for (int i = 0; i < MusicCount(); ++i) {
      if (MusicList[static_cast<size_t>(i)]->S2 == selectPath) {
        RequestedIndex = i;
        IndexRequested = true;
        break;
      }
    }
  }
  if (adding && !wasEmpty) {
    // The entries before keep their indexes: the walk goes on from the current entry.
    if (RandomOn)
      SetOrderPosOf(PlayIndex);
    else
      OrderPos = PlayIndex;
    // Stopped (music was off): switching on plays the current entry again.
    if (!sounding)
      SuppressAdvance = true;
  } else {
    // A new list starts at its beginning: the first entry in list order, the first of the new
    // permutation (a random entry) in random order.
    OrderPos = 0;
    PlayIndex = RandomOn && !RandomOrder.empty() ? RandomOrder.front() : 0;
    SuppressAdvance = true;
  }
  ListIdle = true;
}

}  // namespace

void SetMusicListHooks(MusicListHooks newHooks) { hooks = std::move(newHooks); }

const MusicListHooks& ListHooks() { return hooks; }

QString DefaultMusicSource() {
  if (!defaultSourceOverride.isEmpty())
    return defaultSourceOverride;
  QString dataDir = SystemInfo().ProgramDataDir;
  if (dataDir.isEmpty())
    dataDir = ProgramDataFolder();
  return dataDir + QStringLiteral("Sound");
}

void SetDefaultMusicSource(const QString& path) { defaultSourceOverride = path; }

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
  HistoryChanged = true;
  if (!sources.isEmpty()) {
    const qsizetype at = MusicHistory.indexOf(sources);
    if (at > 0)
      MusicHistory.move(at, 0);
    else if (at < 0)
      MusicHistory.prepend(sources);
    while (MusicHistory.size() > kHistoryLimit)
      MusicHistory.removeLast();
  }
  emit PlayerEvents().HistoryChanged();
}

void ReadMusicHistory() {
  if (ReadStringList(kMusicHistoryKey, MusicHistory, kHistoryLimit))
    HistoryChanged = true;
}

void WriteMusicHistory() { WriteStringList(kMusicHistoryKey, MusicHistory, kHistoryLimit); }

void ReadMusicSettings() {
  MusicSources = ReadString(kDirOfMusicKey, DefaultMusicSource());
  if (MusicSources.size() < 2)
    MusicSources = QDir::currentPath();
  IncludeSubdirs = ReadBool(kMusicAddSubKey, false);
  ReadMusicHistory();
}

void WriteMusicSettings() {
  if (!SettingsWritable())
    return;
  WriteString(kDirOfMusicKey, MusicSources);
  WriteBool(kMusicAddSubKey, IncludeSubdirs);
  WriteMusicHistory();
}

void LoadMusic(const QString& selectPath) {
  const bool adding = OpenMode == kAddDirectory || OpenMode == kAddList;
  QStringList items;
  if (OpenMode != kOpenFromHistory)
    items.append(OpenTarget);
  else
    items = MusicSources.split(u';', Qt::SkipEmptyParts);
  LoadMusicItems(items, selectPath, adding, {});
}

void StartLoad(const QString& selectPath) {
  SwitchMusicOn();
  LoadMusic(selectPath);
}

void ApplyOpenRequest() {
  OpenRequested = false;
  if ((OpenMode == kAddDirectory || OpenMode == kAddList) && !MusicSources.isEmpty()) {
    if (!AddSourceItem(OpenTarget, MusicSources))
      return;
  } else {
    MusicSources = OpenTarget;
  }
  StartLoad(QString());
}

bool ApplyOpenRequestWhenDue() {
  if (!OpenRequested || PlayerCommandPending() || !ListIdle)
    return false;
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
  if (!ListIdle) {
    // Carried out by the player tick once the list is free; nothing changes before that, so
    // a source that never loads is never stored.
    pendingOutsidePaths.push_back(paths);
    return true;
  }
  Call(hooks.savePlacement);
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
  MusicSources = sources;
  OpenMode = kOpenDirectory;
  OpenTarget = items.first();
  SwitchMusicOn();
  LoadMusicItems(items, first.kind == OutsideKind::Sound ? first.path : QString(), false,
                 singleFiles);
  return true;
}

void OpenSoundPath(const QString& path) { OpenSoundPaths(QStringList{path}); }

bool OpenPendingSoundPaths() {
  if (!ListIdle || pendingOutsidePaths.empty())
    return false;
  std::vector<QStringList> batches;
  batches.swap(pendingOutsidePaths);
  for (const QStringList& paths : batches)
    OpenSoundPaths(paths);
  return true;
}

void OpenPathInWindow(bool force, const QString& path) {
  const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
  if (!force && !(shift && PathExists(path)))
    return;
  if (IsExistingDirectory(path)) {
    OpenTarget = path;
    OpenMode = kOpenDirectory;
    OpenRequested = true;
  } else if (MatchesMasks(path, ListMasks)) {
    MusicSources.clear();
    OpenTarget = path;
    OpenMode = kOpenDirectory;
    OpenRequested = true;
  } else {
    const QString file = AbsolutePath(path);
    const QString folder = FolderOf(file);
    MusicSources = folder;
    OpenMode = kOpenDirectory;
    OpenTarget = folder;
    StartLoad(file);
  }
  Call(hooks.showMusicWindow);
}

void CollectMusicAtStart(const QStringList& arguments) {
  // Arguments that name nothing the player can use leave the start as it would be without them.
  if (!OpenSoundPaths(arguments))
    LoadMusic(QString());
}

void ResetMusicSources() {
  pendingOutsidePaths.clear();
  ResetMusicList();
  ResetPlayerState();
  OpenMode = kOpenFromHistory;
  ListIdle = true;
}
