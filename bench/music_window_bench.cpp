// The playlist window over a list of 100 000 entries: refilling its lines (LetListBox, budget
// 50 ms), opening it from the command to the window shown (300 ms), painting one screenful of
// lines (2 ms), and the resident memory the window adds over the list itself (20 MB).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "music/ListEdits.h"
#include "music/MusicList.h"
#include "music/MusicPlayer.h"
#include "music/QueryIDUnit.h"
#include "music/MusicSources.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/PlaylistCommands.h"
#include "music_ui/MusicUnit.h"
#include "music_ui/MusicWindow.h"
#include "music/PlayerCore.h"

namespace {

constexpr int kEntries = 100000;

// The list's entries as a load would make them; no file needs to exist for the window.
void FillList() {
  if (MusicCount() == kEntries)
    return;
  ClearList();
  for (int i = 0; i < kEntries; ++i) {
    const QString path = QStringLiteral("/music/Исполнитель %1/Альбом/%2 Песня номер %2.mp3").arg(i / 12).arg(i);
    AddEntry(path, 0, true, FileFacts{4000000 + i, 0});
  }
}

long ResidentKilobytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

TMusicForm* OpenWindow() {
  ShowMusicWindow();
  TMusicForm* form = MusicForm();
  form->show();
  (void)QTest::qWaitForWindowExposed(form);
  return form;
}

void CloseWindow() {
  delete MusicForm();
  QApplication::processEvents();
}

void BM_OpenWindow(benchmark::State& state) {
  FillList();
  for (auto _ : state) {
    OpenWindow();
    state.PauseTiming();
    CloseWindow();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LetListBox(benchmark::State& state) {
  FillList();
  TMusicForm* form = OpenWindow();
  for (auto _ : state) {
    form->LetListBox(true);
    // What the refill costs in the end: the lines laid out again and the screenful painted.
    form->ListBox1()->doItemsLayout();
    form->ListBox1()->viewport()->repaint();
  }
  CloseWindow();
}
BENCHMARK(BM_LetListBox)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PaintOneScreenful(benchmark::State& state) {
  FillList();
  TMusicForm* form = OpenWindow();
  form->resize(600, 800);
  QApplication::processEvents();
  QScrollBar* bar = form->ListBox1()->verticalScrollBar();
  int value = 0;
  for (auto _ : state) {
    // Another screenful each time, as scrolling shows.
    state.PauseTiming();
    bar->setValue(value = (value + 997) % std::max(1, bar->maximum()));
    state.ResumeTiming();
    form->ListBox1()->viewport()->repaint();
  }
  CloseWindow();
}
BENCHMARK(BM_PaintOneScreenful)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The list's edits over 100 000 entries: each sort key (400 ms), one delete and one move
// (50 ms), the find box's next match (30 ms). Each starts from the same shuffled order.
void Scramble() {
  FillList();
  std::vector<int> order(static_cast<size_t>(MusicCount()));
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = static_cast<int>((i * 7919) % order.size());
  TMusicList scrambled;
  for (int from : order)
    scrambled.push_back(std::move(Core().MusicList[static_cast<size_t>(from)]));
  Core().MusicList = std::move(scrambled);
}

void BM_Sort(benchmark::State& state) {
  Scramble();
  for (auto _ : state) {
    state.PauseTiming();
    UndoListEdit();  // back to the scrambled order
    state.ResumeTiming();
    SortMusicList(static_cast<int>(state.range(0)), kSortUp);
  }
}
BENCHMARK(BM_Sort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteAndMove(benchmark::State& state) {
  FillList();
  TMusicForm* form = OpenWindow();
  for (auto _ : state) {
    // What the window does for each: the edit, the lines again, the totals.
    form->ListBox1()->SelectEntry(50000);
    form->Commands().DeleteSelected();
    form->Commands().ReorderEntry(10, 90000);
    QApplication::processEvents();
    state.PauseTiming();
    AddFile(QStringLiteral("/music/again.mp3"));
    state.ResumeTiming();
  }
  CloseWindow();
}
BENCHMARK(BM_DeleteAndMove)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FindNext(benchmark::State& state) {
  FillList();
  // The only match is the line before the start: the whole list is searched.
  GetEntry(49999)->S1 = QStringLiteral("Единственная Подходящая");
  for (auto _ : state)
    benchmark::DoNotOptimize(FindEntry(QStringLiteral("подходящ"), 50000));
}
BENCHMARK(BM_FindNext)->Unit(benchmark::kMillisecond)->Iterations(10);

// The tag query through its dialog over 10 000 tagged MP3 files in a warm cache, the dialog
// hidden and shown (shown, it answers and repaints its bar after every file): at least 20 000
// files a second.
void BM_QueryTitles(benchmark::State& state) {
  constexpr int kFiles = 10000;
  static QTemporaryDir folder;
  ClearList();
  QByteArray tag = QByteArray("TAG") + QByteArray("Title").leftJustified(30, '\0') +
                   QByteArray("Artist").leftJustified(30, '\0') + QByteArray(30, '\0') + "1999" +
                   QByteArray(30, '\0') + QByteArray(1, '\0');
  const QByteArray bytes = QByteArray(4096, '\0') + tag;
  for (int i = 0; i < kFiles; ++i) {
    const QString path = folder.filePath(QStringLiteral("%1.mp3").arg(i));
    if (!QFileInfo::exists(path)) {
      QFile file(path);
      if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    }
    AddFile(path);
  }
  TQueryIDForm query(nullptr);
  if (state.range(0) != 0) {
    query.show();
    (void)QTest::qWaitForWindowExposed(&query);
  }
  query.Button2Click();  // the files into the cache
  for (auto _ : state)
    query.Button2Click();
  state.SetItemsProcessed(state.iterations() * kFiles);
  ClearList();
}
BENCHMARK(BM_QueryTitles)->Arg(0)->Arg(1)->ArgName("shown")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TMusicPlayer player;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  // Memory: the list alone, then with the window open on it.
  FillList();
  QApplication::processEvents();
  const long listOnly = ResidentKilobytes();
  OpenWindow();
  QApplication::processEvents();
  const long withWindow = ResidentKilobytes();
  std::printf("\nResident memory: list of %d entries %ld KiB; with the window open +%ld KiB (limit 20 480 KiB)\n",
              kEntries, listOnly, withWindow - listOnly);
  CloseWindow();
  benchmark::Shutdown();
  return 0;
}
