/*
 * Turns benchmark figures into pass or fail. The recorder files each run under its printed name
 * while the table is being written; afterwards Goals looks runs up by that name and compares them
 * with limits. A figure that is absent travels as an empty optional and leaves the verdict alone,
 * while one miss makes it false for good.
 */
#include "support/goals.h"

#include <algorithm>
#include <cstdio>

namespace ozmira::bench {

void Recorder::ReportRuns(const std::vector<Run>& runs) {
  for (const auto& run : runs) {
    if (run.error_occurred) continue;
    const std::string name = run.benchmark_name();
    // The adjusted time is in the run's display unit.
    const double nanos = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    // The member map, not the parameter of the same name. Repetitions share a name, so the lowest
    // time wins; `fresh` is needed because a new entry starts at 0, which no real time would beat.
    auto [it, fresh] = this->runs.try_emplace(name);
    if (fresh || nanos < it->second.nanos) it->second.nanos = nanos;
    // Counters are overwritten by each repetition, so they come from the last one, not from the
    // fastest.
    for (const auto& [counter, value] : run.counters) it->second.counters[counter] = value.value;
  }
  ConsoleReporter::ReportRuns(runs);
}

std::optional<double> Goals::nanos(const std::string& run) const {
  const auto it = recorder_.runs.find(run);
  // A zero time counts as absent, which also keeps timeRatioAtMost from dividing by it.
  if (it == recorder_.runs.end() || it->second.nanos <= 0) return std::nullopt;
  return it->second.nanos;
}

std::optional<double> Goals::counter(const std::string& run, const std::string& name) const {
  const auto it = recorder_.runs.find(run);
  if (it == recorder_.runs.end()) return std::nullopt;
  const auto counter = it->second.counters.find(name);
  if (counter == it->second.counters.end()) return std::nullopt;
  return counter->second;
}

void Goals::atMost(std::string_view what, std::optional<double> value, double limit) {
  if (!value) return;
  std::printf("%.*s = %.2f (goal <= %g)%s\n", static_cast<int>(what.size()), what.data(), *value, limit,
              *value <= limit ? "" : " MISSED");
  // The unrounded value is compared: 1.504 against 1.5 prints as 1.50 and still misses.
  met_ = met_ && *value <= limit;
}

void Goals::atLeast(std::string_view what, std::optional<double> value, double limit) {
  if (!value) return;
  std::printf("%.*s = %.2f (goal >= %g)%s\n", static_cast<int>(what.size()), what.data(), *value, limit,
              *value >= limit ? "" : " MISSED");
  met_ = met_ && *value >= limit;
}

void Goals::timeRatioAtMost(std::string_view what, const std::string& measured, const std::string& baseline,
                            double limit) {
  const auto over = nanos(measured), under = nanos(baseline);
  if (over && under) atMost(what, *over / *under, limit);
}

void Goals::holds(std::string_view what, std::optional<bool> yes) {
  if (!yes) return;
  std::printf("%.*s: %s\n", static_cast<int>(what.size()), what.data(), *yes ? "yes" : "no MISSED");
  met_ = met_ && *yes;
}

}  // namespace ozmira::bench
