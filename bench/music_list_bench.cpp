// Collecting the music: a folder tree of 20 000 sound files in 1 000 folders loaded into the
// list beside a plain walk that looks at every file, the scan alone beside `find -type f`,
// and a 100 000-entry M3U list beside looking up its files (with the memory the list takes).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "music/DirectoryScan.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/MusicSources.h"
#include "music/SoundTypes.h"
#include "music_bench_support.h"
#include "music/PlayerCore.h"

namespace {

const std::string kTree = "/tmp/plitkon-bench-music/tree";
const std::string kListFiles = "/tmp/plitkon-bench-music/listed";
const std::string kList = "/tmp/plitkon-bench-music/big.m3u";
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 20;
constexpr int kListed = 100000;

const char* const kExtensions[] = {".mp3", ".flac", ".MP3", ".wma", ".ogg.mp3"};

void Touch(const std::string& path) {
  std::ofstream file(path);
  file << "x";
}

// 10 artists with 100 albums each, 20 sound files and a picture per album; made once.
void MakeTree() {
  if (access((kTree + "/.complete").c_str(), F_OK) == 0)
    return;
  QDir().mkpath(QString::fromStdString(kTree));
  for (int folder = 0; folder < kFolders; ++folder) {
    const std::string dir = kTree + "/Исполнитель " + std::to_string(folder / 100) + "/Альбом " +
                            std::to_string(folder % 100);
    QDir().mkpath(QString::fromStdString(dir));
    for (int i = 0; i < kFilesPerFolder; ++i)
      Touch(dir + "/" + std::to_string(i + 1) + " Песня номер " + std::to_string(i) +
            kExtensions[i % 5]);
    Touch(dir + "/cover.jpg");
  }
  Touch(kTree + "/.complete");
}

std::vector<std::string> ListedPaths() {
  std::vector<std::string> paths;
  paths.reserve(kListed);
  for (int i = 0; i < kListed; ++i)
    paths.push_back(kListFiles + "/Папка " + std::to_string(i / 1000) + "/Трек номер " +
                    std::to_string(i) + ".mp3");
  return paths;
}

void MakeList() {
  if (access((kList + ".complete").c_str(), F_OK) == 0)
    return;
  const std::vector<std::string> paths = ListedPaths();
  std::ofstream list(kList, std::ios::binary);
  list << "\xEF\xBB\xBF#EXTM3U\r\n";
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i % 1000 == 0)
      QDir().mkpath(QString::fromStdString(paths[i].substr(0, paths[i].rfind('/'))));
    Touch(paths[i]);
    list << "#EXTINF:" << 100 + i % 300 << ",Исполнитель - Песня " << i << "\r\n" << paths[i] << "\r\n";
  }
  list.close();
  Touch(kList + ".complete");
}

void ResetSources(const std::string& source) {
  ResetMusicSources();
  Core().MusicSources = QString::fromStdString(source);
  Core().IncludeSubdirs = true;
  Core().OpenMode = kOpenFromHistory;
}

// Ours: the folder tree into the list (scan, sort, each file's directory entry, the entries).
void BM_LoadMusicTree(benchmark::State& state) {
  MakeTree();
  for (auto _ : state) {
    // The previous list is released outside the measured time: the load is what counts.
    state.PauseTiming();
    ResetSources(kTree);
    state.ResumeTiming();
    LoadMusic(QString());
    if (MusicCount() != kFolders * kFilesPerFolder)
      state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
  ResetMusicSources();
}
BENCHMARK(BM_LoadMusicTree)->Unit(benchmark::kMillisecond)->MinTime(2);

void WalkAndStat(const std::string& dir, size_t& files) {
  DIR* d = opendir(dir.c_str());
  if (!d)
    return;
  while (const dirent* entry = readdir(d)) {
    if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
      continue;
    const std::string path = dir + "/" + entry->d_name;
    if (entry->d_type == DT_DIR) {
      WalkAndStat(path, files);
    } else {
      struct stat st {};
      if (stat(path.c_str(), &st) == 0)
        ++files;
    }
  }
  closedir(d);
}

// The floor: a plain recursive walk that looks up every file's directory entry.
void BM_WalkAndStatTree(benchmark::State& state) {
  MakeTree();
  for (auto _ : state) {
    size_t files = 0;
    WalkAndStat(kTree, files);
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_WalkAndStatTree)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ScanDirectoryTree(benchmark::State& state) {
  MakeTree();
  QStringList found;
  for (auto _ : state) {
    ScanDirectory(QString::fromStdString(kTree), SoundMasks, true, nullptr, true, found);
    if (found.size() != kFolders * kFilesPerFolder)
      state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_ScanDirectoryTree)->Unit(benchmark::kMillisecond)->MinTime(2);

// The floor: `find DIR -type f`, its output read to the end.
void BM_FindTypeF(benchmark::State& state) {
  MakeTree();
  const std::string command = "find '" + kTree + "' -type f";
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    size_t bytes = 0;
    while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
      bytes += n;
    pclose(pipe);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_FindTypeF)->Unit(benchmark::kMillisecond)->MinTime(2);

long ResidentBytes() {
  long pages = 0, resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// Ours: the M3U list into the list (text loading, syntax, each entry's directory entry).
void BM_LoadM3U100k(benchmark::State& state) {
  MakeList();
  for (auto _ : state) {
    state.PauseTiming();
    ResetSources(kList);
    state.ResumeTiming();
    LoadMusic(QString());
    if (MusicCount() != kListed)
      state.SkipWithError("wrong count");
  }
  state.SetItemsProcessed(state.iterations() * kListed);
  // The memory the loaded list holds: resident size with the list beside that without it.
  ResetMusicSources();
  malloc_trim(0);
  const long before = ResidentBytes();
  ResetSources(kList);
  LoadMusic(QString());
  malloc_trim(0);
  const long after = ResidentBytes();
  state.counters["list_MB"] = static_cast<double>(after - before) / (1 << 20);
  ResetMusicSources();
}
BENCHMARK(BM_LoadM3U100k)->Unit(benchmark::kMillisecond)->MinTime(2);

// The floor: looking up the same files' directory entries.
void BM_StatListed100k(benchmark::State& state) {
  MakeList();
  const std::vector<std::string> paths = ListedPaths();
  for (auto _ : state) {
    size_t found = 0;
    struct stat st {};
    for (const std::string& path : paths)
      found += stat(path.c_str(), &st) == 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kListed);
}
BENCHMARK(BM_StatListed100k)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  // The scan lets events through and could show its wait window: it needs an application.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  TMusicPlayer player;
  benchmark::Initialize(&argc, argv);
  music_bench::RatioReporter reporter({
      {"BM_LoadMusicTree/min_time:2.000", "BM_WalkAndStatTree/min_time:2.000", 1.5, true},
      {"BM_ScanDirectoryTree/min_time:2.000", "BM_FindTypeF/min_time:2.000", 1.3, true},
      {"BM_LoadM3U100k/min_time:2.000", "BM_StatListed100k/min_time:2.000", 1.3, true},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
