#pragma once
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

// Collects benchmark times by name and prints "ratio <name> <value>" for every pair
// named "<name>/ours" and "<name>/baseline"; a repeated benchmark gives its median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      // A benchmark repeated on a noisy machine counts with its median.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
      else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  void printRatios() const {
    for (const auto &[name, time] : times_) {
      const auto pos = name.rfind("/ours");
      if (pos == std::string::npos) continue;
      const std::string stem = name.substr(0, pos);
      const auto base = times_.find(stem + "/baseline" + name.substr(pos + 5));
      if (base == times_.end() || base->second <= 0) continue;
      std::printf("ratio %s %.3f\n", stem.c_str(), time / base->second);
    }
  }

private:
  std::map<std::string, double> times_;
};
