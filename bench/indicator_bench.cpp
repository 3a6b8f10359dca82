// The level indicator at the playlist window's size of 17 x 172, in each look: a level update as
// the window's feed makes it (both levels set, which repaints the shown control at once), and the
// control's paint alone rendered into an image. The paint's budget is 0.1 ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWindow>
#include <benchmark/benchmark.h>

#include "components/JOVIndicator.h"

namespace {

constexpr int kWidth = 17;
constexpr int kHeight = 172;

// Levels that move as music does, so that no two updates in a row draw the same picture.
// Counts the paints the control receives, so the figures show that each update painted.
class PaintCounter : public QObject {
public:
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

int LevelAt(int step) { return (step * 37) % (TJOVIndicator::kMaxPosition + 1); }

void Prepare(TJOVIndicator& indicator, int look) {
  indicator.resize(kWidth, kHeight);
  indicator.SetModification(look);
  indicator.SetBeginColor(TJOVIndicator::FromWindowsColor(0xC08000));
  indicator.SetEndColor(TJOVIndicator::FromWindowsColor(0xFFFF00));
}

void BM_IndicatorLevelUpdate(benchmark::State& state) {
  TJOVIndicator indicator;
  Prepare(indicator, static_cast<int>(state.range(0)));
  indicator.show();
  QElapsedTimer waited;
  waited.start();
  while (!indicator.windowHandle()->isExposed() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  PaintCounter counter;
  indicator.installEventFilter(&counter);
  int step = 0;
  for (auto _ : state) {
    indicator.SetPosition0(LevelAt(step));
    indicator.SetPosition1(LevelAt(step + 5));
    ++step;
  }
  state.counters["paints_per_update"] = step > 0 ? double(counter.paints) / step : 0.0;
}
BENCHMARK(BM_IndicatorLevelUpdate)->DenseRange(TJOVIndicator::Classic, TJOVIndicator::Analogue)
    ->Unit(benchmark::kMicrosecond);

void BM_IndicatorPaint(benchmark::State& state) {
  TJOVIndicator indicator;
  Prepare(indicator, static_cast<int>(state.range(0)));
  QImage target(kWidth, kHeight, QImage::Format_RGB32);
  int step = 0;
  for (auto _ : state) {
    indicator.SetPosition0(LevelAt(step));
    indicator.SetPosition1(LevelAt(step + 5));  // hidden: no repaint of its own
    indicator.render(&target);
    benchmark::DoNotOptimize(target.constBits());
    ++step;
  }
}
BENCHMARK(BM_IndicatorPaint)->DenseRange(TJOVIndicator::Classic, TJOVIndicator::Analogue)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
