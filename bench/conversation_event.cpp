// One pushed "node.appended" for the chain in view, handled up to the next
// frame's text (Update, then View), for a chain of 10,000 stored nodes
// against a chain of 100 in the same run: the long chain may cost at most
// twice the short one. The chains hold every kind of entry: messages,
// thinking, tool calls with their results, system events and summaries, so
// the appended nodes pair with earlier calls. The
// same for one spinner tick while the chain's last tool runs. Each frame
// must equal the one a client that renders the same nodes from nothing
// gives. Also printed: the resident memory of a client holding the
// 10,000-node chain beside the nodes' raw JSON size. The exit status is
// non-zero when a goal is missed.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "base/record.h"
#include "client/transport.h"
#include "recorder.h"
#include "term/msg.h"
#include "tui/init.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/result_messages.h"

namespace {

using namespace ozmira;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 130;
constexpr int kHeight = 40;

// A transport whose other end nobody reads: nothing is sent.
std::shared_ptr<client::Transport> idleTransport() {
  static int fds[2] = {-1, -1};
  if (fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  static auto transport = client::Transport::newTransport(fds[0]);
  return transport;
}

// The node at `sequence` of a turn of fourteen, every kind of entry: a
// question, two thoughts, a read and its result, an edit and its result, a
// terminal command and its result, a background command's completion, a
// long message from another chain, a reply with a code block, a finished
// sub-agent and a context summary; the call ids repeat with the turn.
constexpr int64_t kTurn = 14;

protocol::Node message(int64_t sequence) {
  protocol::Node n;
  n.ID = "node-" + std::to_string(sequence);
  n.ChainID = "c";
  n.Sequence = sequence;
  n.CreatedAt = "2025-01-01T00:00:00Z";
  const std::string turn = std::to_string((sequence - 1) / kTurn);
  auto tool = [&](std::string type, std::string name, std::string id) {
    n.NodeType = std::move(type);
    n.Role = "assistant";
    n.Content["tool_name"] = std::move(name);
    n.Content["call_id"] = id + turn;
  };
  auto system = [&](std::string event) {
    n.NodeType = "system";
    n.Role = "system";
    n.Content["event_type"] = std::move(event);
  };
  switch ((sequence - 1) % kTurn) {
    case 0:
      n.NodeType = "perception";
      n.Role = "user";
      n.Content["text"] = "Message " + std::to_string(sequence) + ": why does the parser lose the column of a token?";
      break;
    case 1:
    case 2:
      n.NodeType = "thinking";
      n.Role = "assistant";
      n.Content["text"] = "The lexer drops positions when it folds whitespace; read it first.";
      break;
    case 3:
      tool("tool_call", "read_file", "read-");
      n.Content["args"] = base::json::Object{{"path", "/work/project/parser/lexer.go"}, {"start_line", 10}, {"end_line", 80}};
      break;
    case 4:
      tool("tool_result", "read_file", "read-");
      n.Content["output"] = "package parser\n\nfunc lex(src string) []token {\n\treturn nil\n}";
      break;
    case 5:
      tool("tool_call", "edit_file", "edit-");
      n.Content["args"] = base::json::Object{
          {"path", "/work/project/parser/lexer.go"}, {"old_text", "pos := 0\nskip()"}, {"new_text", "pos := start\nskip()"}};
      break;
    case 6:
      tool("tool_result", "edit_file", "edit-");
      n.Content["output"] = "applied";
      break;
    case 7:
      tool("tool_call", "bash", "test-");
      n.Content["args"] = base::json::Object{{"command", "go test ./parser/..."}};
      break;
    case 8:
      tool("tool_result", "bash", "test-");
      n.Content["output"] = "ok  parser  0.41s";
      break;
    case 9:
      system("command_complete");
      n.Content["command"] = "npm run build";
      n.Content["exit_code"] = 0;
      n.Content["duration"] = "2.1s";
      n.Content["output"] = "built in 2.1s";
      break;
    case 10:
      system("chain_message_received");
      n.Content["from_chain_id"] = "child-chain-" + turn;
      n.Content["message"] = "Progress:\n- lexer read\n- positions kept\n- tests pass";
      break;
    case 11:
      n.NodeType = "transmission";
      n.Role = "assistant";
      n.Content["text"] = "The lexer now keeps the **column**:\n\n```go\npos := start\nskip()\n```\n\nTests pass.";
      break;
    case 12:
      system("chain.finished");
      n.Content["child_chain_id"] = "child-chain-" + turn;
      n.Content["child_chain_purpose"] = "Check the lexer";
      n.Content["summary"] = "Positions are kept.";
      break;
    default:
      n.NodeType = "summary";
      n.Role = "system";
      n.Content["summary"] = "Turn " + turn + " compressed: the lexer keeps positions.";
      n.Content["span_start_sequence"] = sequence - kTurn + 1;
      n.Content["span_end_sequence"] = sequence - 1;
      n.Content["span_node_count"] = kTurn - 1;
  }
  return n;
}

std::vector<protocol::Node> messages(int64_t count) {
  std::vector<protocol::Node> out;
  for (int64_t i = 1; i <= count; ++i) out.push_back(message(i));
  return out;
}

// A client attached to chain "c" holding `nodes`, its frame drawn once.
std::unique_ptr<tui::Model> clientWith(const std::vector<protocol::Node>& nodes) {
  protocol::HelloResult hello;
  protocol::Session session;
  session.ID = "s";
  session.ChainID = "c";
  session.Title = "A long conversation";
  protocol::Chain chain;
  chain.ID = "c";
  chain.SessionID = "s";
  chain.Depth = 1;
  hello.Sessions = {session};
  hello.Chains = {chain};
  client::Config cfg;
  cfg.CWD = "/work/project";
  auto m = std::make_unique<tui::Model>(tui::New(idleTransport(), "/work/project", hello, cfg));
  m->Update(term::WindowSizeMsg{kWidth, kHeight});
  m->session = session;
  m->chainID = "c";
  m->historyComplete["c"] = true;
  m->Update(tui::historyResultMsg{"c", nodes, std::nullopt, idleTransport()});
  benchmark::DoNotOptimize(m->View());
  return m;
}

tui::eventMsg appendedEvent(int64_t sequence) {
  tui::eventMsg event;
  event.Event = "node.appended";
  event.Data = *base::json::parse(base::json::encode(message(sequence)));
  base::json::numbersThroughDouble(event.Data);
  event.source = idleTransport();
  return event;
}

std::string lastFrame[4];

// Whether the client's frame is the one a client given the same nodes from
// nothing draws, spinner frame, working marks and status line included.
bool sameAsFresh(tui::Model& m) {
  auto fresh = clientWith(m.nodes["c"].list());
  fresh->spinnerFrame = m.spinnerFrame;
  fresh->working = m.working;
  // Events of sub-agents say so in the status line; the frames compare the
  // rest.
  fresh->status = m.status;
  tui::refreshViewport(*fresh);
  return m.View() == fresh->View();
}

void appendToChainOf(benchmark::State& state, int64_t stored, int slot) {
  auto m = clientWith(messages(stored));
  int64_t next = stored + 1;
  std::string frame;
  for (auto _ : state) {
    tui::eventMsg event = appendedEvent(next++);
    const auto start = Clock::now();
    m->Update(std::move(event));
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  lastFrame[slot] = frame == m->View() && sameAsFresh(*m) ? "equal" : "different";
}

// A chain whose last node is a call still running, ticked.
void tickChainOf(benchmark::State& state, int64_t stored, int slot) {
  auto nodes = messages(stored);
  nodes.push_back(message(stored + 1));
  nodes.back().NodeType = "tool_call";
  nodes.back().Content = {{"tool_name", "bash"}, {"call_id", "running"}, {"args", base::json::Object{{"command", "make"}}}};
  auto m = clientWith(nodes);
  m->working["c"] = true;
  std::string frame;
  for (auto _ : state) {
    const auto start = Clock::now();
    m->Update(tui::spinnerTickMsg{});
    frame = m->View();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  lastFrame[slot] = sameAsFresh(*m) ? "equal" : "different";
}

void BM_NodeAppendedTo100(benchmark::State& state) { appendToChainOf(state, 100, 0); }
void BM_NodeAppendedTo10000(benchmark::State& state) { appendToChainOf(state, 10000, 1); }
void BM_SpinnerTickAt100(benchmark::State& state) { tickChainOf(state, 100, 2); }
void BM_SpinnerTickAt10000(benchmark::State& state) { tickChainOf(state, 10000, 3); }

BENCHMARK(BM_NodeAppendedTo100)->UseManualTime();
BENCHMARK(BM_NodeAppendedTo10000)->UseManualTime();
BENCHMARK(BM_SpinnerTickAt100)->UseManualTime();
BENCHMARK(BM_SpinnerTickAt10000)->UseManualTime();

// Resident memory in bytes.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);

  // Memory first, before the benchmarks have grown the heap.
  const auto nodes = messages(10000);
  size_t rawJson = 0;
  for (const auto& n : nodes) rawJson += base::json::encode(n).size() + 1;
  const long before = residentBytes();
  auto holder = clientWith(nodes);
  const long held = residentBytes() - before;
  std::printf("10,000 nodes: raw JSON %.1f MiB; the client holding them (store and rendered timeline) %.1f MiB\n",
              rawJson / 1048576.0, held / 1048576.0);
  holder.reset();

  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();

  bool met = true;
  auto report = [&](const char* what, const char* shortName, const char* longName, int slot) {
    const double shortChain = recorder.nanos[std::string(shortName) + "/manual_time"];
    const double longChain = recorder.nanos[std::string(longName) + "/manual_time"];
    if (shortChain <= 0 || longChain <= 0) return;  // filtered out
    const double ratio = longChain / shortChain;
    std::printf("%s to the next frame, 10,000 / 100 stored nodes = %.2f (goal <= 2)\n", what, ratio);
    std::printf("frames equal to a full rebuild: 100 nodes %s, 10,000 nodes %s\n", lastFrame[slot].c_str(),
                lastFrame[slot + 1].c_str());
    met = met && ratio <= 2.0 && lastFrame[slot] == "equal" && lastFrame[slot + 1] == "equal";
  };
  report("node.appended", "BM_NodeAppendedTo100", "BM_NodeAppendedTo10000", 0);
  report("spinner tick", "BM_SpinnerTickAt100", "BM_SpinnerTickAt10000", 2);
  return met ? 0 : 1;
}
