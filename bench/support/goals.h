#pragma once

// The frame every benchmark program shares: the main() in main.cpp runs the
// benchmarks the command line selects, keeps their figures, and then calls
// the program's checkGoals, which prints its ratios and states whether each
// goal was met. The exit status is non-zero when one was missed.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace ozmira::bench {

// A console reporter that also keeps each run's figures by the name the
// table prints.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  struct figures {
    double nanos = 0;  // time per iteration
    std::map<std::string, double> counters;
  };
  std::map<std::string, figures> runs;
};

class Goals {
 public:
  explicit Goals(const Recorder& recorder) : recorder_(recorder) {}

  // Time per iteration of the named run in nanoseconds; nothing when it did
  // not run (filtered out). Of the repetitions of one benchmark, the
  // fastest: the one least disturbed by whatever else runs on the machine.
  std::optional<double> nanos(const std::string& run) const;
  // A counter the named run set, or nothing.
  std::optional<double> counter(const std::string& run, const std::string& name) const;

  // Prints "what = value (goal <= limit)" and keeps whether it held; a
  // missing value (a run filtered out) is neither printed nor a miss.
  void atMost(std::string_view what, std::optional<double> value, double limit);
  void atLeast(std::string_view what, std::optional<double> value, double limit);
  // The time of run `measured` over that of run `baseline`, at most `limit`.
  void timeRatioAtMost(std::string_view what, const std::string& measured, const std::string& baseline,
                       double limit);
  // Prints "what: yes" or "what: no"; no counts as a miss.
  void holds(std::string_view what, std::optional<bool> yes);

  bool met() const { return met_; }

 private:
  const Recorder& recorder_;
  bool met_ = true;
};

// Each benchmark program defines its goals here.
void checkGoals(Goals& goals);

}  // namespace ozmira::bench
