// What a source line of a markdown reply costs at width 120, over a
// 1,000-line message so the per-message work is spread as in a long reply:
//   - plain prose lines against measuring the width of the same lines in
//     the same run: at most 20 times (about 12 on a quiet machine). The
//     width of ASCII text is measured eight bytes at a time, a fraction of
//     a nanosecond a byte; drawing the line also sanitises it, looks for
//     markup and copies it into its padded row, a pass each;
//   - mixed markdown lines (inline spans, bullets, ordered items, quotes,
//     headings), printed per line beside the plain ones.
// The exit status is non-zero when the plain-line goal is missed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/goals.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown.h"

namespace {

using namespace ozmira;

constexpr double kPlainLimit = 20.0;
constexpr int kWidth = 120;
constexpr int kLines = 1000;

std::vector<std::string> plainLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    lines.push_back("Line " + std::to_string(i) +
                    " of the reply: the parser now keeps every token's position, so an error points at its column.");
  }
  return lines;
}

std::vector<std::string> mixedLines() {
  const std::vector<std::string> kinds = {
      "The parser keeps **every token's position**; see `Parser::advance` and [the notes](https://example.com/n).",
      "- first, the *lexer* records the offsets of each token it reads",
      "  - then ~~the old~~ the new table is used",
      "1. run the tests and check the output at https://example.com/ci",
      "> Keep the public interface as it is.",
      "### What changed in step two",
      "A plain sentence between the marked ones, as most of a reply is.",
  };
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back(kinds[static_cast<std::size_t>(i) % kinds.size()]);
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void PlainLinesWidth(benchmark::State& state) {
  const std::vector<std::string> lines = plainLines();
  for (auto _ : state) {
    int cells = 0;
    for (const std::string& line : lines) cells += text::stringWidth(line);
    benchmark::DoNotOptimize(cells);
  }
}
BENCHMARK(PlainLinesWidth)->Repetitions(7)->ReportAggregatesOnly(true);

void PlainLinesMarkdown(benchmark::State& state) {
  const std::string text = joined(plainLines());
  for (auto _ : state) benchmark::DoNotOptimize(tui::renderMarkdownLines(text, kWidth, tui::colorText));
}
BENCHMARK(PlainLinesMarkdown)->Repetitions(7)->ReportAggregatesOnly(true);

void MixedLinesMarkdown(benchmark::State& state) {
  const std::string text = joined(mixedLines());
  for (auto _ : state) benchmark::DoNotOptimize(tui::renderMarkdownLines(text, kWidth, tui::colorText));
}
BENCHMARK(MixedLinesMarkdown)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  goals.timeRatioAtMost("plain lines rendered / their widths measured", "PlainLinesMarkdown/repeats:7_median",
                        "PlainLinesWidth/repeats:7_median", kPlainLimit);
  const auto plain = goals.nanos("PlainLinesMarkdown/repeats:7_median");
  const auto mixed = goals.nanos("MixedLinesMarkdown/repeats:7_median");
  if (plain && mixed) {
    std::printf("one source line at width %d: plain %.3f us, mixed markdown %.3f us\n", kWidth, *plain / kLines / 1e3,
                *mixed / kLines / 1e3);
  }
}
