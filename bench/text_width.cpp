// Display width of 1 MiB of mixed text (ASCII, CJK, emoji, escape
// sequences) against a plain UTF-8 decode of the same bytes, both in this
// run; prints the ratio and fails when the width takes more than 4 times
// as long as the decode.

#include <benchmark/benchmark.h>

#include <string>

#include "support/goals.h"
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

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  goals.timeRatioAtMost("stringWidth / plain decode", "StringWidth/repeats:5", "PlainDecode/repeats:5", kLimit);
}
