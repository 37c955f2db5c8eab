#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/socket.h"

// A scripted agent turn: how the runtime answers "message.send" when the
// scenario has an "agent_turn". The reply names the turn's session and
// chain; then the user's message and the script's nodes are pushed as
// "node.appended" events, each after its pause, and kept so that
// "chain.nodes" serves them too. Every send plays the script again with
// fresh ids and sequences.
namespace ozmira::testruntime {

using nlohmann::json;

// One event to push, `delay` after the reply.
struct PlannedEvent {
  std::chrono::milliseconds delay{0};
  std::string event;
  json data;
  bool appendsNode = false;  // data is a node to keep once pushed
};

class AgentTurn {
 public:
  // spec: {"session": {...}, "chain": {...}, "answer_after_ms": N,
  //        "steps": [{"after_ms": N, "node": {...}}, ...]};
  // the chain's "id" is the turn's chain, its session the session's "id".
  // storedNodes: the highest sequence per chain among the scenario's nodes.
  static Expected<std::shared_ptr<AgentTurn>> fromJson(const json& spec,
                                                       std::map<std::string, int64_t> storedSequences);

  // The result of "message.send": {"session": ..., "chain_id": ...}; the
  // request's own chain_id when it names one.
  json reply(const json& params) const;

  // The events of one send: "session.updated", the user's message, then
  // the script's nodes, with ids and sequences after every earlier one.
  std::vector<PlannedEvent> plan(const json& params);

  // Keeps a pushed node.
  void record(const json& node);
  // The nodes pushed so far for the chain, in sequence order.
  std::vector<json> appended(const std::string& chainID) const;

  // How long the reply to "message.send" waits, counted from the request.
  std::chrono::milliseconds answerAfter() const { return answerAfter_.value_or(std::chrono::milliseconds(0)); }
  // With answer_after_ms the events are timed from the request, so they
  // may come before the reply; without it they follow the reply.
  bool eventsTimedFromRequest() const { return answerAfter_.has_value(); }

  // Once a message was sent, the turn's session and chain exist.
  bool started() const;
  const json& session() const { return session_; }
  const json& chain() const { return chain_; }

 private:
  struct Step {
    std::chrono::milliseconds after{0};
    json node;
  };

  json session_;
  json chain_;
  std::vector<Step> steps_;
  std::optional<std::chrono::milliseconds> answerAfter_;

  mutable std::mutex mu_;  // guards everything below
  bool started_ = false;
  std::map<std::string, int64_t> lastSequence_;
  uint64_t sends_ = 0;
  std::map<std::string, std::vector<json>> appended_;
};

}  // namespace ozmira::testruntime
