/*
 * Runs the linked benchmarks, then turns their goals into the exit status.
 */
#include <benchmark/benchmark.h>

#include "support/goals.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ozmira::bench::Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  ozmira::bench::Goals goals(recorder);
  // Each benchmark file defines this, so link exactly one.
  ozmira::bench::checkGoals(goals);
  return goals.met() ? 0 : 1;
}
