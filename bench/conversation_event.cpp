// One pushed "node.appended" for the chain in view, handled up to the next
// frame's text (Update, then View), for a chain of 10,000 stored nodes
// against a chain of 100 in the same run: the long chain may cost at most
// twice the short one. The frame must equal the one a client that renders
// the same nodes from nothing gives. Also printed: the resident memory of a
// client holding the 10,000-node chain beside the nodes' raw JSON size.
// The exit status is non-zero when a goal is missed.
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

protocol::Node message(int64_t sequence) {
  protocol::Node n;
  n.ID = "node-" + std::to_string(sequence);
  n.ChainID = "c";
  n.Sequence = sequence;
  n.NodeType = sequence % 2 ? "transmission" : "perception";
  n.Role = sequence % 2 ? "assistant" : "user";
  n.CreatedAt = "2025-01-01T00:00:00Z";
  n.Content["text"] = "Message " + std::to_string(sequence) +
                      ": the parser now keeps the position of every token, so errors point at the right column.";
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

std::string lastFrame[2];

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
  // The same nodes rendered from nothing.
  auto fresh = clientWith(m->nodes["c"].list());
  lastFrame[slot] = frame == fresh->View() ? "equal" : "different";
}

void BM_NodeAppendedTo100(benchmark::State& state) { appendToChainOf(state, 100, 0); }
void BM_NodeAppendedTo10000(benchmark::State& state) { appendToChainOf(state, 10000, 1); }

BENCHMARK(BM_NodeAppendedTo100)->UseManualTime();
BENCHMARK(BM_NodeAppendedTo10000)->UseManualTime();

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

  const double shortChain = recorder.nanos["BM_NodeAppendedTo100/manual_time"];
  const double longChain = recorder.nanos["BM_NodeAppendedTo10000/manual_time"];
  if (shortChain <= 0 || longChain <= 0) return 0;  // filtered out
  const double ratio = longChain / shortChain;
  std::printf("node.appended to the next frame, 10,000 / 100 stored nodes = %.2f (goal <= 2)\n", ratio);
  std::printf("frames equal to a full rebuild: 100 nodes %s, 10,000 nodes %s\n", lastFrame[0].c_str(),
              lastFrame[1].c_str());
  return ratio <= 2.0 && lastFrame[0] == "equal" && lastFrame[1] == "equal" ? 0 : 1;
}
