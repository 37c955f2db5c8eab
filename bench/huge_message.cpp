// One huge item arriving in a client that follows the end: a message of
// 1,000,000 short lines, a table of 1,000 x 1,000 cells, a table of
// 1,000,000 rows, one line of 5 MB, a code block of 150,000 lines, one of
// as many lines of JSON without a language tag, a 5 MB paragraph of inline
// markup, an edit of 100,000 hunks and its result, and the edit's patch
// opened with Ctrl+O; the code block and the paragraph also toggled with
// Ctrl+T and, the view scrolled away from them, drawn at another width.
// Each draws its first frame (the Update, then View) within 16 ms, and the
// rest of it renders in slices between messages, none longer than 8 ms.
// The frame once everything is rendered must equal the one a client that
// renders the nodes from nothing gives. Printed beside them: what
// rendering the million-line message at once costs, the way a render
// without pieces would before its first frame. The exit status is non-zero
// when a goal is missed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "support/conversation.h"
#include "support/goals.h"
#include "term/key.h"
#include "term/msg.h"
#include "tui/kit/palette.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/model.h"
#include "tui/timeline/markdown.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

constexpr int kLines = 1000000;
constexpr int64_t kBefore = 100;

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::string& hugeText() {
  static const std::string text = [] {
    std::string out;
    for (int i = 0; i < kLines; ++i) out += "line " + std::to_string(i) + " of the build log\n";
    return out;
  }();
  return text;
}

std::string tableText(int rows, int columns) {
  std::string out = "|";
  for (int j = 0; j < columns; ++j) out += " column " + std::to_string(j) + " |";
  out += "\n|";
  for (int j = 0; j < columns; ++j) out += "---|";
  for (int i = 0; i < rows; ++i) {
    out += "\n|";
    for (int j = 0; j < columns; ++j) out += " r" + std::to_string(i) + "c" + std::to_string(j) + " |";
  }
  return out;
}

std::string longLine(size_t bytes) {
  static constexpr std::string_view kWords = "the build step reads every source file once and writes its object ";
  std::string out;
  out.reserve(bytes + kWords.size());
  while (out.size() < bytes) out += kWords;
  return out;
}

// 150,000 lines of C++ in a fence, about 5 MB: block comments, strings
// and raw strings that span lines among plain statements. `run` tells the
// texts of two runs apart, so neither finds the other's highlighting kept.
std::string codeBlockText(int run) {
  std::string out = "```cpp\n// run " + std::to_string(run) + "\n";
  for (int i = 1; i < 150000; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 10) {
      case 0: out += "/* block " + n + " of the generated table,\n"; break;
      case 1: out += "   still inside the comment */\n"; break;
      case 2: out += "static const char* name" + n + " = \"entry " + n + "\";\n"; break;
      case 3: out += "int value" + n + " = compute(" + n + ", 0x" + n + ");\n"; break;
      case 4: out += "const char* raw" + n + " = R\"(first line\n"; break;
      case 5: out += "second line of the raw string)\";\n"; break;
      case 6: out += "if (value" + n + " > 10) { return value" + n + "; }\n"; break;
      case 7: out += "// a line comment " + n + "\n"; break;
      case 8: out += "for (int k = 0; k < " + n + "; ++k) total += k;\n"; break;
      default: out += "#define LIMIT_" + n + " " + n + "\n"; break;
    }
  }
  return out + "```";
}

// An untagged code block of 150,000 lines of JSON (4 MB), highlighted as
// JSON once its whole text has been read to tell; the run's number makes
// each text new.
std::string untaggedJsonText(int run) {
  std::string out = "```\n[\n  {\"run\": " + std::to_string(run) + "},\n";
  for (int i = 1; i < 149997; ++i) out += "  {\"id\": " + std::to_string(i) + ", \"ok\": true},\n";
  return out + "  null\n]\n```";
}

// One line of 5 MB with code spans, links, bold and italics all along it.
const std::string& markupParagraph() {
  static const std::string text = [] {
    static constexpr std::string_view kWords =
        "the **build step** reads `every source` file *once* and [writes](https://example.com/objects) its ";
    std::string out;
    out.reserve((5u << 20) + kWords.size());
    while (out.size() < (5u << 20)) out += kWords;
    return out;
  }();
  return text;
}

protocol::Node messageNode(int64_t sequence, std::string text) {
  protocol::Node n = bench::conversationNode(sequence);
  n.NodeType = "transmission";
  n.Role = "assistant";
  n.Content = base::json::Object{{"text", std::move(text)}};
  return n;
}

constexpr std::string_view kEditCall = "edit-huge";

protocol::Node hugeEditCall(int64_t sequence) {
  protocol::Node n = bench::conversationNode(sequence);
  n.NodeType = "tool_call";
  n.Role = "assistant";
  base::json::Value edits = base::json::Value::array();
  for (int i = 0; i < 100000; ++i) {
    const std::string line = "value " + std::to_string(i);
    edits.push_back(base::json::Object{{"old_text", line + " = old\nkept"}, {"new_text", line + " = new\nkept"}});
  }
  n.Content = base::json::Object{{"tool_name", "edit_file"},
                                 {"call_id", std::string(kEditCall)},
                                 {"args", base::json::Object{{"path", "/work/project/table.go"}, {"edits", edits}}}};
  return n;
}

protocol::Node hugeEditResult(int64_t sequence) {
  protocol::Node n = bench::conversationNode(sequence);
  n.NodeType = "tool_result";
  n.Role = "assistant";
  n.Content = base::json::Object{{"tool_name", "edit_file"}, {"call_id", std::string(kEditCall)}, {"output", "applied"}};
  return n;
}

std::vector<protocol::Node> withNodes(std::vector<protocol::Node> extra) {
  std::vector<protocol::Node> nodes = bench::conversation(kBefore);
  for (auto& n : extra) nodes.push_back(std::move(n));
  return nodes;
}

bool sameAsFresh(tui::Model& m) {
  auto fresh = bench::clientWith(m.nodes["c"].list());
  fresh->Update(term::WindowSizeMsg{static_cast<int>(m.width), static_cast<int>(m.height)});
  fresh->timelineView = m.timelineView;
  fresh->toolExpanded = m.toolExpanded;
  fresh->toolFocusKey = m.toolFocusKey;
  fresh->working = m.working;
  fresh->followTail = m.followTail;
  tui::refreshViewport(*fresh);
  while (fresh->timelineCache.pending()) tui::renderTimelineSlice(*fresh, Clock::time_point::max());
  if (!m.followTail) fresh->viewport.setYOffset(m.viewport.yOffset());
  fresh->status = m.status;
  return m.View() == fresh->View();
}

// A client holding `before`, settled and then `prepare`d, then `change`
// applied to it as the measured first frame, then the rest rendered in
// slices.
void firstFrame(benchmark::State& state, const std::function<std::vector<protocol::Node>()>& before,
                const std::function<term::Msg()>& change,
                const std::function<void(tui::Model&)>& prepare = [](tui::Model&) {}) {
  double longestSlice = 0;
  bool equal = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto m = bench::clientWith(before());
    while (m->timelineCache.pending()) m->Update(tui::timelineSliceMsg{});
    prepare(*m);
    while (m->timelineCache.pending()) m->Update(tui::timelineSliceMsg{});
    term::Msg msg = change();
    state.ResumeTiming();
    const auto start = Clock::now();
    // Moved in, as the program's loop hands over every message.
    m->Update(std::move(msg));
    benchmark::DoNotOptimize(m->View());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.PauseTiming();
    while (m->timelineCache.pending()) {
      const auto slice = Clock::now();
      m->Update(tui::timelineSliceMsg{});
      longestSlice = std::max(longestSlice, millisSince(slice));
    }
    equal = equal && sameAsFresh(*m);
    state.ResumeTiming();
  }
  state.counters["longest_slice_ms"] = longestSlice;
  state.counters["equal"] = equal;
}

// `node` arriving after the conversation's first nodes.
void arrives(benchmark::State& state, const std::function<protocol::Node()>& node) {
  firstFrame(
      state, [] { return withNodes({}); }, [&] { return term::Msg(bench::appendedEvent(node())); });
}

void BM_MillionLineMessageArrives(benchmark::State& state) {
  arrives(state, [] { return messageNode(kBefore + 1, hugeText()); });
}

void BM_WideTableArrives(benchmark::State& state) {
  static const std::string table = tableText(1000, 1000);
  arrives(state, [] { return messageNode(kBefore + 1, table); });
}

void BM_LongTableArrives(benchmark::State& state) {
  static const std::string table = tableText(1000000, 2);
  arrives(state, [] { return messageNode(kBefore + 1, table); });
}

void BM_LongLineArrives(benchmark::State& state) {
  static const std::string line = longLine(5 << 20);
  arrives(state, [] { return messageNode(kBefore + 1, line); });
}

void BM_CodeBlockArrives(benchmark::State& state) {
  static int run = 0;
  arrives(state, [&] { return messageNode(kBefore + 1, codeBlockText(++run)); });
}

void BM_UntaggedJsonBlockArrives(benchmark::State& state) {
  static int run = 0;
  arrives(state, [&] { return messageNode(kBefore + 1, untaggedJsonText(++run)); });
}

void BM_MarkupParagraphArrives(benchmark::State& state) {
  arrives(state, [] { return messageNode(kBefore + 1, markupParagraph()); });
}

// The view toggled to compact with `text` the last message.
void toggled(benchmark::State& state, const std::function<std::string()>& text) {
  firstFrame(
      state, [&] { return withNodes({messageNode(kBefore + 1, text())}); },
      [] { return term::Msg(term::makeKey("ctrl+t")); });
}

void BM_CodeBlockToggled(benchmark::State& state) {
  static int run = 0;
  toggled(state, [&] { return codeBlockText(++run); });
}

void BM_MarkupParagraphToggled(benchmark::State& state) {
  toggled(state, [] { return markupParagraph(); });
}

// The terminal made narrower with `text` the last message and the view
// at the top of the conversation.
void resizedAway(benchmark::State& state, const std::function<std::string()>& text) {
  firstFrame(
      state, [&] { return withNodes({messageNode(kBefore + 1, text())}); },
      [] { return term::Msg(term::WindowSizeMsg{110, 40}); },
      [](tui::Model& m) { m.Update(term::Msg(term::makeKey("ctrl+home"))); });
}

void BM_CodeBlockResizedAway(benchmark::State& state) {
  static int run = 0;
  resizedAway(state, [&] { return codeBlockText(++run); });
}

void BM_MarkupParagraphResizedAway(benchmark::State& state) {
  resizedAway(state, [] { return markupParagraph(); });
}

void BM_HugeEditArrives(benchmark::State& state) {
  arrives(state, [] { return hugeEditCall(kBefore + 1); });
}

void BM_HugeEditResultArrives(benchmark::State& state) {
  firstFrame(
      state, [] { return withNodes({hugeEditCall(kBefore + 1)}); },
      [] { return term::Msg(bench::appendedEvent(hugeEditResult(kBefore + 2))); });
}

void BM_HugeEditOpened(benchmark::State& state) {
  firstFrame(
      state, [] { return withNodes({hugeEditCall(kBefore + 1), hugeEditResult(kBefore + 2)}); },
      [] { return term::Msg(term::makeKey("ctrl+o")); });
}

void BM_HugeMessageRenderedWhole(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tui::renderMarkdownLines(hugeText(), 118, tui::colorText));
}

BENCHMARK(BM_MillionLineMessageArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideTableArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongTableArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeBlockArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UntaggedJsonBlockArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkupParagraphArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeBlockToggled)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkupParagraphToggled)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeBlockResizedAway)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkupParagraphResizedAway)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeEditArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeEditResultArrives)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeEditOpened)->UseManualTime()->Iterations(3)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeMessageRenderedWhole)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

void ozmira::bench::checkGoals(Goals& goals) {
  for (const auto& [what, name] : {std::pair{"a 1,000,000-line message", "BM_MillionLineMessageArrives"},
                                   std::pair{"a table of 1,000 x 1,000 cells", "BM_WideTableArrives"},
                                   std::pair{"a table of 1,000,000 rows", "BM_LongTableArrives"},
                                   std::pair{"one line of 5 MB", "BM_LongLineArrives"},
                                   std::pair{"a code block of 150,000 lines", "BM_CodeBlockArrives"},
                                   std::pair{"an untagged code block of 150,000 lines of JSON",
                                             "BM_UntaggedJsonBlockArrives"},
                                   std::pair{"a 5 MB paragraph of inline markup", "BM_MarkupParagraphArrives"},
                                   std::pair{"that code block, the view toggled", "BM_CodeBlockToggled"},
                                   std::pair{"that paragraph, the view toggled", "BM_MarkupParagraphToggled"},
                                   std::pair{"that code block, resized scrolled away", "BM_CodeBlockResizedAway"},
                                   std::pair{"that paragraph, resized scrolled away", "BM_MarkupParagraphResizedAway"},
                                   std::pair{"an edit of 100,000 hunks", "BM_HugeEditArrives"},
                                   std::pair{"the result of that edit", "BM_HugeEditResultArrives"},
                                   std::pair{"that edit opened with Ctrl+O", "BM_HugeEditOpened"}}) {
    const std::string run = std::string(name) + "/iterations:3/repeats:5/manual_time";
    const std::string item = what;
    const auto nanos = goals.nanos(run);
    goals.atMost(item + ", first frame (ms)", nanos ? std::optional<double>(*nanos / 1e6) : std::nullopt, 16);
    goals.atMost(item + ", longest slice after it (ms)", goals.counter(run, "longest_slice_ms"), 8);
    const auto equal = goals.counter(run, "equal");
    goals.holds(item + ", the frame once rendered equal to a fresh client's",
                equal ? std::optional<bool>(*equal == 1) : std::nullopt);
  }
  if (const auto whole = goals.nanos("BM_HugeMessageRenderedWhole/iterations:1")) {
    std::printf("the million-line message rendered whole at once: %.0f ms\n", *whole / 1e6);
  }
}
