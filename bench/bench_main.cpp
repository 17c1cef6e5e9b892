// Benchmarks compare our code with a baseline measured in the same run and print
// one line "ratio <name> <value>" per comparison.
#include "bench/ratio_reporter.h"
#include <benchmark/benchmark.h>

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
