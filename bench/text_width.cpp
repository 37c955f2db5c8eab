// Display width of 1 MiB of mixed text (ASCII, CJK, emoji, escape
// sequences) against a plain UTF-8 decode of the same bytes, both in this
// run; prints the ratio and fails when the width takes more than 4 times
// as long as the decode.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "text/utf8.h"
#include "text/width.h"

namespace {

constexpr double kLimit = 4.0;

const std::string& mixedText() {
  static const std::string text = [] {
    const std::string chunk =
        "The quick brown fox jumps over the lazy dog. "
        "\x1b[1;38;2;100;210;255m日本語のテキスト\x1b[0m and more words here, "
        "emoji \U0001F600 \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EF\U0001F1F5 \u2764\uFE0F, "
        "caf\u00E9 e\u0301 \x1b]8;;http://example.test\x1b\\link\x1b]8;;\x1b\\ 한국어 ok\n";
    std::string s;
    while (s.size() < (1u << 20)) s += chunk;
    s.resize(1u << 20);
    return s;
  }();
  return text;
}

void PlainDecode(benchmark::State& state) {
  const std::string& text = mixedText();
  for (auto _ : state) {
    char32_t sum = 0;
    for (std::size_t pos = 0; pos < text.size();) {
      const ozmira::text::Decoded d = ozmira::text::decodeUtf8(text, pos);
      sum += d.codePoint;
      pos += static_cast<std::size_t>(d.length);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PlainDecode)->Repetitions(5);

void StringWidth(benchmark::State& state) {
  const std::string& text = mixedText();
  for (auto _ : state) benchmark::DoNotOptimize(ozmira::text::stringWidth(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(StringWidth)->Repetitions(5);

// Remembers the best CPU time per iteration of each benchmark over its
// repetitions: the least disturbed by whatever else runs on the machine.
class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.run_name.function_name;
      const double time = run.GetAdjustedCPUTime();
      if (!times.contains(name) || time < times[name]) times[name] = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto decode = reporter.times.find("PlainDecode");
  const auto width = reporter.times.find("StringWidth");
  if (decode == reporter.times.end() || width == reporter.times.end() || decode->second <= 0) return 0;
  const double ratio = width->second / decode->second;
  std::printf("stringWidth / plain decode: %.2f (limit %.1f) %s\n", ratio, kLimit, ratio <= kLimit ? "ok" : "TOO SLOW");
  return ratio <= kLimit ? 0 : 1;
}
