#include "music/MusicSources.h"
#include "music/PlayerControl.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "music/DirectoryScan.h"
#include "music/FileFacts.h"
#include "music/MusicList.h"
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
  Call(hooks.historyChanged);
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
  if (!ListIdle)
    return;
  ListIdle = false;
  // Nothing may play from a list that is being rebuilt.
  PostPlayerCommand(kCommandClose);
  RecordSources(MusicSources);
  if (OpenMode != kAddDirectory && OpenMode != kAddList)
    ClearList();
  // Taken now: a menu command used while a scan lets events through may change them.
  QStringList items;
  if (OpenMode != kOpenFromHistory)
    items.append(OpenTarget);
  else
    items = MusicSources.split(u';', Qt::SkipEmptyParts);
  if (items.isEmpty())
    items.append(QString());

  for (const QString& item : std::as_const(items)) {
    if (IsExistingFile(item))
      LoadPlaylistItem(item);
    else
      LoadFolderItem(item);
  }

  Call(hooks.listLoaded);
  if (selectPath.isEmpty()) {
    OrderPos = 0;
  } else {
    for (int i = 0; i < MusicCount(); ++i) {
      if (MusicList[static_cast<size_t>(i)]->S2 == selectPath) {
        RequestedIndex = i;
        IndexRequested = true;
        break;
      }
    }
  }
  ShuffleList();
  if (!RandomOn)
    SuppressAdvance = true;
  ListIdle = true;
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

void OpenSoundPath(const QString& path) {
  const QString resolved = ResolveShortcut(path);
  if (!IsExistingFile(resolved))
    return;
  Call(hooks.savePlacement);
  const QString file = AbsolutePath(resolved);
  if (MatchesMasks(file, SoundMasks)) {
    const QString folder = FolderOf(file);
    MusicSources = folder;
    OpenMode = kOpenDirectory;
    OpenTarget = folder;
    StartLoad(file);
  } else if (MatchesMasks(file, ListMasks)) {
    MusicSources.clear();
    OpenMode = kOpenDirectory;
    OpenTarget = file;
    OpenRequested = true;
  }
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

void CollectMusicAtStart(const QString& firstArgument) {
  if (!firstArgument.isEmpty() && IsExistingFile(ResolveShortcut(firstArgument)))
    OpenSoundPath(firstArgument);
  else
    LoadMusic(QString());
}

void ResetMusicSources() {
  ResetMusicList();
  ResetPlayerState();
  OpenMode = kOpenFromHistory;
  ListIdle = true;
}
