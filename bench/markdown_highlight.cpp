// Two costs of drawing an agent's markdown reply:
//   - highlighting a 2,000-line C++ file into styled lines (lexer choice,
//     tokens, palette styles) against the highlighter library's own
//     tokenising of the same text in the same run: at most 1.5 times;
//   - rendering a 500-line reply with ten code blocks at width 120, with
//     the highlight cache warm (every later frame) and cold (the first),
//     printed in milliseconds beside the 16.7 ms frame budget.
// The exit status is non-zero when the highlighting goal is missed.
#include <benchmark/benchmark.h>

#include <KSyntaxHighlighting/AbstractHighlighter>
#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>
#include <KSyntaxHighlighting/State>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/goals.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown.h"
#include "tui/timeline/syntax_highlight.h"

namespace {

using namespace ozmira;

constexpr double kHighlightLimit = 1.5;
constexpr double kFrameBudgetMs = 16.7;

std::string sourceFile(int lines) {
  std::string code = "#include <map>\n#include <string>\n#include <vector>\n\nnamespace sample {\n\n";
  for (int i = 0; std::count(code.begin(), code.end(), '\n') < lines - 1; ++i) {
    const std::string n = std::to_string(i);
    code += "// Adds up the weights of group " + n + ", skipping the empty ones.\n";
    code += "template <typename T>\n";
    code += "double sum" + n + "(const std::vector<T>& items, std::map<std::string, int>& seen) {\n";
    code += "  double total = 0.0;  /* running */\n";
    code += "  for (const auto& item : items) {\n";
    code += "    if (item.weight <= 0 || item.name == \"skip\\n\") continue;\n";
    code += "    total += item.weight * 0x" + n + "F + 1.5e-3;\n";
    code += "    seen[item.name]++;\n";
    code += "  }\n";
    code += "  return total > " + n + " ? total : -1;\n";
    code += "}\n\n";
  }
  return code + "}  // namespace sample\n";
}

const std::string& twoThousandLines() {
  static const std::string code = sourceFile(2000);
  return code;
}

// The library on its own: every line through the highlighter, formats
// dropped as they come.
class Discard final : public KSyntaxHighlighting::AbstractHighlighter {
 public:
  explicit Discard(const KSyntaxHighlighting::Definition& definition) { setDefinition(definition); }
  void run(const QString& text) {
    KSyntaxHighlighting::State state;
    for (QStringView line : QStringView(text).split(u'\n')) state = highlightLine(line, state);
  }
  int formats = 0;

 protected:
  void applyFormat(int, int, const KSyntaxHighlighting::Format&) override { ++formats; }
};

void LibraryTokenize(benchmark::State& state) {
  static const KSyntaxHighlighting::Repository repository;
  const KSyntaxHighlighting::Definition definition = repository.definitionForName(QStringLiteral("C++"));
  const std::string& code = twoThousandLines();
  for (auto _ : state) {
    Discard highlighter(definition);
    highlighter.run(QString::fromUtf8(code.data(), static_cast<int>(code.size())));
    benchmark::DoNotOptimize(highlighter.formats);
  }
}
BENCHMARK(LibraryTokenize)->Repetitions(7)->ReportAggregatesOnly(true);

void SyntaxHighlightLines(benchmark::State& state) {
  const std::string& code = twoThousandLines();
  for (auto _ : state) benchmark::DoNotOptimize(tui::syntaxHighlightLines(code, "cpp"));
}
BENCHMARK(SyntaxHighlightLines)->Repetitions(7)->ReportAggregatesOnly(true);

// 500 lines: headings, paragraphs with inline spans, lists, a table and ten
// code blocks of 20 lines; `salt` makes the code blocks new to the cache.
std::string reply(int salt) {
  std::string text;
  const auto lines = [&text] { return std::count(text.begin(), text.end(), '\n'); };
  for (int block = 0; block < 10; ++block) {
    const std::string n = std::to_string(block);
    text += "## Step " + n + ": what changed\n\n";
    text += "The parser now keeps **every token's position**, so an error points at the right column; see "
            "`Parser::advance` and [the notes](https://example.com/notes/" + n + ").\n";
    text += "- first, the *lexer* records offsets\n  - then ~~the old~~ the new table is used\n";
    text += "1. run the tests\n2. check the output\n> Keep the public interface as it is.\n\n";
    text += "| file | lines | state |\n|:--|--:|:-:|\n| parser.cpp | 120 | done |\n| lexer.cpp | 80 | open |\n\n";
    text += "```cpp\n";
    for (int line = 0; line < 20; ++line) {
      text += "  total += weights[" + std::to_string(line) + "] * 0.5;  // block " + n + " salt " +
              std::to_string(salt) + "\n";
    }
    text += "```\n\n";
  }
  while (lines() < 500) text += "A closing paragraph line with a `code span` and a https://example.com address.\n";
  return text;
}

void RenderReplyWarm(benchmark::State& state) {
  const std::string text = reply(0);
  tui::renderMarkdownLines(text, 120, tui::colorText);  // fills the cache
  for (auto _ : state) benchmark::DoNotOptimize(tui::renderMarkdownLines(text, 120, tui::colorText));
}
BENCHMARK(RenderReplyWarm)->Repetitions(7)->ReportAggregatesOnly(true);

void RenderReplyCold(benchmark::State& state) {
  int salt = 1;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = reply(salt++);
    state.ResumeTiming();
    benchmark::DoNotOptimize(tui::renderMarkdownLines(text, 120, tui::colorText));
  }
}
BENCHMARK(RenderReplyCold)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  goals.timeRatioAtMost("2,000 lines highlighted / the library's tokenising", "SyntaxHighlightLines/repeats:7_median",
                        "LibraryTokenize/repeats:7_median", kHighlightLimit);
  const auto warm = goals.nanos("RenderReplyWarm/repeats:7_median");
  const auto cold = goals.nanos("RenderReplyCold/repeats:7_median");
  if (warm && cold) {
    std::printf("500-line reply with ten code blocks at width 120: %.2f ms warm, %.2f ms cold (frame budget %.1f ms)\n",
                *warm / 1e6, *cold / 1e6, kFrameBudgetMs);
  }
}
