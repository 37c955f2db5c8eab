#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/reply.h"
#include "runtime/socket.h"

// Scripted agent turns: how the runtime answers "message.send" when the
// scenario has an "agent_turn". The reply names the conversation's session
// and chain; then the user's message and the script's nodes are pushed as
// "node.appended" events, each after its pause, and kept so that
// "chain.nodes" serves them too. Every send plays a script again with fresh
// ids, call ids and sequences; "chain.stop" ends the script playing on a
// chain.
namespace ozmira::testruntime {

using nlohmann::json;

class AgentTurn : public std::enable_shared_from_this<AgentTurn> {
 public:
  // spec: {"session": {...}, "chain": {...}, "answer_after_ms": N,
  //        "steps": [{"after_ms": N, "node": {...}}, ...],
  //        "turns": [{"words": ["edit", ...], "steps": [...]}, ...],
  //        "on_stop": {"tool_error": text, "reply": text}};
  // the chain's "id" is the new conversation's chain, its session the
  // session's "id". A message holding one of a turn's words plays that
  // turn's steps, any other message "steps". storedSequences: the highest
  // sequence per chain among the scenario's nodes.
  static Expected<std::shared_ptr<AgentTurn>> fromJson(const json& spec,
                                                       std::map<std::string, int64_t> storedSequences);

  // The steps a message text plays (for tests): the index into "turns", or
  // none for the default steps.
  std::optional<size_t> turnFor(const std::string& text) const;

  // The events of one send to chainID, in session: "session.updated", the
  // user's message, then the chosen script's nodes. Each node takes its
  // sequence when it is pushed, after every node pushed before on the chain.
  std::vector<PushedEvent> play(const json& params, const std::string& chainID, json session);

  // Ends what plays on chainID: the nodes not yet pushed are dropped, every
  // call left without its result gets a failed one, then the stop reply.
  // Those nodes are events to push at once; none when nothing plays there.
  std::optional<std::vector<PushedEvent>> stop(const std::string& chainID);

  // The nodes pushed so far for the chain, in sequence order.
  std::vector<json> appended(const std::string& chainID) const;
  // The status of a chain a turn has played on: "running" while it plays,
  // "open" once it has ended, "completed" once stopped; none for others.
  std::optional<std::string> statusOf(const std::string& chainID) const;
  // The sessions sends went to, as they are now.
  std::vector<json> sessionsTouched() const;
  // Whether a send has gone to the session.
  bool touched(const std::string& sessionID) const;

  // How long the reply to "message.send" waits, counted from the request.
  std::chrono::milliseconds answerAfter() const { return answerAfter_.value_or(std::chrono::milliseconds(0)); }
  // With answer_after_ms the events are timed from the request, so they
  // may come before the reply; without it they follow the reply.
  bool eventsTimedFromRequest() const { return answerAfter_.has_value(); }

  // The new conversation's session and chain, as the scenario gives them;
  // the chain's "session_id" names the session.
  const json& session() const { return session_; }
  const json& chain() const { return chain_; }

 private:
  struct Step {
    std::chrono::milliseconds after{0};
    json node;
  };
  struct Turn {
    std::set<std::string> words;
    std::vector<Step> steps;
  };
  // What plays on one chain.
  struct ChainPlay {
    int64_t lastSequence = 0;
    uint64_t generation = 0;  // a stop starts a new one; older nodes are dropped
    size_t pending = 0;       // nodes of the current generation not yet pushed
    bool played = false;
    bool stopped = false;
    std::vector<std::pair<std::string, std::string>> openCalls;  // call id, tool name
  };

  // Gives the node its sequence and keeps it, unless a stop came between.
  // Called from the scheduler when the node is due.
  std::optional<json> push(const std::string& chainID, uint64_t generation, json node);
  // Called with mu_ held.
  ChainPlay& chainPlay(const std::string& chainID);
  json stamped(const std::string& chainID, ChainPlay& play, json node);

  json session_;
  json chain_;
  std::vector<Step> steps_;
  std::vector<Turn> turns_;
  std::string stopToolError_;
  std::string stopReply_;
  std::optional<std::chrono::milliseconds> answerAfter_;
  std::map<std::string, int64_t> storedSequences_;

  mutable std::mutex mu_;  // guards everything below
  uint64_t sends_ = 0;
  uint64_t stops_ = 0;
  std::map<std::string, ChainPlay> plays_;
  std::map<std::string, std::vector<json>> appended_;
  std::vector<json> sessions_;
};

}  // namespace ozmira::testruntime
