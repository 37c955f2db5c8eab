/*
 * Builds repeatable fixtures for the timeline benchmarks: a node's content depends on its sequence
 * number alone, so two runs draw the same text. conversationNode makes one node, and the list, the
 * sub-agent variant and the pushed event are derived from such nodes. clientWith hands the lists
 * to a real model through its Update messages, then renders until nothing is pending, so a
 * benchmark starts from a settled client. The model, its history messages and the pushed events
 * all carry the one transport that idleTransport creates on first use.
 */
#include "support/conversation.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <cstdlib>
#include <string>

#include "base/json.h"
#include "base/record.h"
#include "term/msg.h"
#include "tui/init.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/result_messages.h"

namespace ozmira::bench {
namespace {

constexpr int kWidth = 130;
constexpr int kHeight = 40;
// Must equal the number of cases in conversationNode's switch, default included; the turn number,
// the call ids and the summary's span are computed from it.
constexpr int64_t kTurn = 14;

}  // namespace

// The socket pair and the transport are statics, so the first call creates them and later calls
// return the same pointer. The other end, fds[1], is kept open: closing it would make a read on
// fds[0] report end of file instead of waiting. A failed socketpair aborts, as no benchmark could
// go on without it.
std::shared_ptr<client::Transport> idleTransport() {
  static int fds[2] = {-1, -1};
  if (fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
  static auto transport = client::Transport::newTransport(fds[0]);
  return transport;
}

protocol::Node conversationNode(int64_t sequence) {
  protocol::Node n;
  n.ID = "node-" + std::to_string(sequence);
  n.ChainID = "c";
  n.Sequence = sequence;
  n.CreatedAt = "2025-01-01T00:00:00Z";
  // Sequences count from 1, hence the subtraction: 14 gives turn 0 and the last case, 15 gives
  // turn 1 and case 0 again.
  const std::string turn = std::to_string((sequence - 1) / kTurn);
  base::json::Object content;
  // A call and its result pass the same id prefix within a turn, so both get, say, "read-0" in
  // turn 0 and "read-1" in turn 1.
  auto tool = [&](std::string type, std::string name, std::string id) {
    n.NodeType = std::move(type);
    n.Role = "assistant";
    content["tool_name"] = std::move(name);
    content["call_id"] = id + turn;
  };
  auto system = [&](std::string event) {
    n.NodeType = "system";
    n.Role = "system";
    content["event_type"] = std::move(event);
  };
  switch ((sequence - 1) % kTurn) {
    case 0:
      n.NodeType = "perception";
      n.Role = "user";
      content["text"] = "Message " + std::to_string(sequence) + ": why does the parser lose the column of a token?";
      break;
    case 1:
    case 2:
      n.NodeType = "thinking";
      n.Role = "assistant";
      content["text"] = "The lexer drops positions when it folds whitespace; read it first.";
      break;
    case 3:
      tool("tool_call", "read_file", "read-");
      content["args"] = base::json::Object{{"path", "/work/project/parser/lexer.go"}, {"start_line", 10}, {"end_line", 80}};
      break;
    case 4:
      tool("tool_result", "read_file", "read-");
      content["output"] = "package parser\n\nfunc lex(src string) []token {\n\treturn nil\n}";
      break;
    case 5:
      tool("tool_call", "edit_file", "edit-");
      content["args"] = base::json::Object{
          {"path", "/work/project/parser/lexer.go"}, {"old_text", "pos := 0\nskip()"}, {"new_text", "pos := start\nskip()"}};
      break;
    case 6:
      tool("tool_result", "edit_file", "edit-");
      content["output"] = "applied";
      break;
    case 7:
      tool("tool_call", "bash", "test-");
      content["args"] = base::json::Object{{"command", "go test ./parser/..."}};
      break;
    case 8:
      tool("tool_result", "bash", "test-");
      content["output"] = "ok  parser  0.41s";
      break;
    case 9:
      system("command_complete");
      content["command"] = "npm run build";
      content["exit_code"] = 0;
      content["duration"] = "2.1s";
      content["output"] = "built in 2.1s";
      break;
    case 10:
      system("chain_message_received");
      content["from_chain_id"] = "child-chain-" + turn;
      content["message"] = "Progress:\n- lexer read\n- positions kept\n- tests pass";
      break;
    case 11:
      n.NodeType = "transmission";
      n.Role = "assistant";
      content["text"] = "The lexer now keeps the **column**:\n\n```go\npos := start\nskip()\n```\n\nTests pass.";
      break;
    case 12:
      system("chain.finished");
      content["child_chain_id"] = "child-chain-" + turn;
      content["child_chain_purpose"] = "Check the lexer";
      content["summary"] = "Positions are kept.";
      break;
    default:
      // Remainder 13, the last node of a turn, summarises the thirteen before it: sequence 28
      // spans 15 to 27.
      n.NodeType = "summary";
      n.Role = "system";
      content["summary"] = "Turn " + turn + " compressed: the lexer keeps positions.";
      content["span_start_sequence"] = sequence - kTurn + 1;
      content["span_end_sequence"] = sequence - 1;
      content["span_node_count"] = kTurn - 1;
  }
  // Content is filled in a local object and assigned once, after the switch has added the fields
  // of its case.
  n.Content = std::move(content);
  return n;
}

tui::eventMsg appendedEvent(const protocol::Node& node) {
  protocol::Response pushed;
  pushed.Event = "node.appended";
  // Going through JSON text gives the event data parsed from a message rather than the node's own
  // values. The parse result is dereferenced unchecked, which relies on encode producing valid
  // JSON.
  pushed.Data = *base::json::parse(base::json::encode(node));
  base::json::numbersThroughDouble(pushed.Data);
  return tui::pushedEventMsg(std::move(pushed), idleTransport());
}

std::vector<protocol::Node> conversation(int64_t count) {
  std::vector<protocol::Node> out;
  for (int64_t i = 1; i <= count; ++i) out.push_back(conversationNode(i));
  return out;
}

protocol::Node besideNode(int64_t sequence) {
  protocol::Node n = conversationNode(sequence);
  n.ChainID = "d";
  return n;
}

std::vector<protocol::Node> decodedCopy(const std::vector<protocol::Node>& nodes) {
  std::vector<protocol::Node> out;
  out.reserve(nodes.size());
  for (const auto& n : nodes) out.push_back(*base::json::decode<protocol::Node>(*base::json::parse(base::json::encode(n))));
  return out;
}

// The window size goes in first, so the history is laid out at the final width. Session and chain
// are set directly on the model before the nodes arrive, which makes "c" the attached chain by the
// time its history is handled.
std::unique_ptr<tui::Model> clientWith(std::vector<protocol::Node> nodes, std::vector<protocol::Node> beside) {
  protocol::HelloResult hello;
  protocol::Session session;
  session.ID = "s";
  session.ChainID = "c";
  session.Title = "A long conversation";
  protocol::Chain chain;
  chain.ID = "c";
  chain.SessionID = "s";
  chain.Depth = 1;
  protocol::Chain sub = chain;
  sub.ID = "d";
  sub.ParentChainID = "c";
  sub.Depth = 2;
  hello.Sessions = {session};
  hello.Chains = {chain, sub};
  client::Config cfg;
  cfg.CWD = "/work/project";
  auto m = std::make_unique<tui::Model>(tui::New(idleTransport(), "/work/project", hello, cfg));
  m->Update(term::WindowSizeMsg{kWidth, kHeight});
  m->session = session;
  m->chainID = "c";
  m->historyComplete["c"] = true;
  m->historyComplete["d"] = true;
  m->Update(tui::historyResultMsg{"c", std::move(nodes), std::nullopt, idleTransport()});
  // With no nodes for "d" no message is sent; the chain still exists in the snapshot and is marked
  // complete.
  if (!beside.empty()) m->Update(tui::historyResultMsg{"d", std::move(beside), std::nullopt, idleTransport()});
  while (m->timelineCache.pending()) tui::renderTimelineSlice(*m, std::chrono::steady_clock::time_point::max());
  // Drawn after the pending slices are done, so the cost of the first frame falls here and not in
  // a benchmark's timed loop.
  benchmark::DoNotOptimize(m->View());
  return m;
}

}  // namespace ozmira::bench
