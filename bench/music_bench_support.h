#pragma once
// Shared by the music benchmarks: a reporter that prints each measured operation beside its
// floor (the ratio of their real times per item) once all benchmarks have run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace music_bench {

struct Pair {
  std::string ours;
  std::string floor;
  double limit;          // ours / floor must stay at or below this (0: ours must be faster by
  bool floorIsBetter;    // `limit` times when false)
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the benchmark; without, its only run.
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        seconds_[name] = run.GetAdjustedRealTime();
        medians_[name] = true;
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians_[name]) {
        seconds_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nSide by side (real time per iteration; the median of repetitions):\n");
    for (const Pair& p : pairs_) {
      const auto ours = seconds_.find(p.ours), floor = seconds_.find(p.floor);
      if (ours == seconds_.end() || floor == seconds_.end())
        continue;
      if (p.floorIsBetter) {
        const double ratio = ours->second / floor->second;
        std::printf("  %-34s / %-30s = %5.2f  (at most %.2f: %s)\n", p.ours.c_str(),
                    p.floor.c_str(), ratio, p.limit, ratio <= p.limit ? "met" : "NOT MET");
      } else {
        const double speedup = floor->second / ours->second;
        std::printf("  %-34s is %5.2f times as fast as %-22s (at least %.1f: %s)\n",
                    p.ours.c_str(), speedup, p.floor.c_str(), p.limit,
                    speedup >= p.limit ? "met" : "NOT MET");
      }
    }
  }

 private:
  std::vector<Pair> pairs_;
  std::map<std::string, double> seconds_;
  std::map<std::string, bool> medians_;
};

}  // namespace music_bench
