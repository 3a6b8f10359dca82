// The playlist window over a list of 100 000 entries: refilling its lines (LetListBox, budget
// 50 ms), opening it from the command to the window shown (300 ms), painting one screenful of
// lines (2 ms), and the resident memory the window adds over the list itself (20 MB).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "music/MusicList.h"
#include "music/MusicSources.h"
#include "music_ui/MusicListBox.h"
#include "music_ui/MusicUnit.h"
#include "music_ui/MusicWindow.h"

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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
