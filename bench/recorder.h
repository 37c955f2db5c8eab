#pragma once

// A console reporter that also keeps each benchmark's figures, so a
// program can compare them with its baseline once every benchmark has run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      nanos[run.benchmark_name()] = run.GetAdjustedRealTime();
      if (auto it = run.counters.find("items_per_second"); it != run.counters.end()) {
        perSecond[run.benchmark_name()] = it->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::map<std::string, double> nanos;      // time per iteration
  std::map<std::string, double> perSecond;  // the items_per_second counter, where set
};
