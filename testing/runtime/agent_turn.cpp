/*
 * Turns a scenario's agent turn into a timed script of node events and remembers what that script
 * has sent. fromJson checks the description and builds the turn; play then picks the steps for a
 * message and returns events whose nodes are completed by push only when each event is due. stop
 * voids the events still waiting by raising the chain's generation, then answers the open tool
 * calls itself. Sequence numbers, open calls, appended nodes and sessions are shared between these
 * calls under mu_, and the remaining methods read that record.
 */
#include "runtime/agent_turn.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "runtime/params.h"

namespace ozmira::testruntime {
namespace {

// An empty text counts as missing, so a key set to "" gets the fallback too.
std::string textOr(const json& object, const char* key, std::string fallback) {
  std::string text = textField(object, key);
  return text.empty() ? std::move(fallback) : text;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative char values.
std::string lowerCased(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The words of a message: runs of letters and digits, lower-cased.
std::set<std::string> wordsOf(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  // The added space ends the last word, which would otherwise never be inserted: "off-by-one"
  // gives by, off and one.
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.insert(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word is
      // gathered.
      word.clear();
    }
  }
  return words;
}

// Stops at the first bad step and returns its error, so no partial list gets out. The delays stay
// relative to the step before; play adds them up.
Expected<std::vector<std::pair<std::chrono::milliseconds, json>>> parseSteps(const json& steps) {
  auto bad = [](std::string_view what) { return std::unexpected(fmt::format("scenario: agent_turn: {}", what)); };
  if (!steps.is_array()) return bad("steps must be a list");
  std::vector<std::pair<std::chrono::milliseconds, json>> parsed;
  for (const auto& step : steps) {
    if (!step.is_object() || !step.contains("node") || !step["node"].is_object()) {
      return bad("every step needs a node object");
    }
    const json after = step.contains("after_ms") ? step["after_ms"] : json(0);
    if (!after.is_number_integer() || after.get<int64_t>() < 0) {
      return bad("after_ms must be a whole number of milliseconds");
    }
    parsed.emplace_back(std::chrono::milliseconds(after.get<int64_t>()), step["node"]);
  }
  return parsed;
}

// A call id of the script made unique to one send, so that every turn's
// tools are tools of their own.
void giveCallIDOfSend(json& node, uint64_t send) {
  // With send 3, "call-1" becomes "call-1-3". A call and its result get the same suffix within one
  // send, so they still match.
  if (!node.contains("content") || !node["content"].is_object()) return;
  for (const char* key : {"call_id", "tool_call_id"}) {
    json& content = node["content"];
    if (content.contains(key) && content[key].is_string() && !content[key].get<std::string>().empty()) {
      content[key] = fmt::format("{}-{}", content[key].get<std::string>(), send);
    }
  }
}

}  // namespace

// Session and chain are required, the other keys optional. The first rule broken returns an error
// and no turn.
Expected<std::shared_ptr<AgentTurn>> AgentTurn::fromJson(const json& spec,
                                                         std::map<std::string, int64_t> storedSequences) {
  auto bad = [](std::string_view what) { return std::unexpected(fmt::format("scenario: agent_turn: {}", what)); };
  if (!spec.is_object()) return bad("must be an object");
  auto turn = std::make_shared<AgentTurn>();
  // A missing key becomes a null value, which the object checks below reject.
  turn->session_ = spec.contains("session") ? spec["session"] : json();
  turn->chain_ = spec.contains("chain") ? spec["chain"] : json();
  if (!turn->session_.is_object() || textField(turn->session_, "id").empty()) {
    return bad("session must be an object with a text id");
  }
  if (!turn->chain_.is_object() || textField(turn->chain_, "id").empty()) {
    return bad("chain must be an object with a text id");
  }
  // Overwrites any session_id the scenario gave, so the chain belongs to this session.
  turn->chain_["session_id"] = turn->session_["id"];
  if (auto it = spec.find("answer_after_ms"); it != spec.end()) {
    if (!it->is_number_integer() || it->get<int64_t>() < 0) {
      return bad("answer_after_ms must be a whole number of milliseconds");
    }
    turn->answerAfter_ = std::chrono::milliseconds(it->get<int64_t>());
  }
  auto steps = parseSteps(spec.contains("steps") ? spec["steps"] : json::array());
  if (!steps) return std::unexpected(steps.error());
  for (auto& [after, node] : *steps) turn->steps_.push_back({after, std::move(node)});
  const json turns = spec.contains("turns") ? spec["turns"] : json::array();
  if (!turns.is_array()) return bad("turns must be a list");
  for (const auto& entry : turns) {
    if (!entry.is_object() || !entry.contains("words") || !entry["words"].is_array() || entry["words"].empty()) {
      return bad("every turn needs a list of words");
    }
    Turn alternative;
    for (const auto& word : entry["words"]) {
      // The word must survive wordsOf whole: "Fix" gives {fix} on both sides and passes, while
      // "off-by" gives {by, off} against {off-by} and fails. An empty word fails too, as wordsOf
      // finds none.
      if (!word.is_string() || wordsOf(word.get<std::string>()) != std::set{lowerCased(word.get<std::string>())}) {
        return bad("a turn's words are single words of letters and digits");
      }
      alternative.words.insert(lowerCased(word.get<std::string>()));
    }
    auto alternativeSteps = parseSteps(entry.contains("steps") ? entry["steps"] : json::array());
    if (!alternativeSteps) return std::unexpected(alternativeSteps.error());
    for (auto& [after, node] : *alternativeSteps) alternative.steps.push_back({after, std::move(node)});
    turn->turns_.push_back(std::move(alternative));
  }
  if (auto it = spec.find("on_stop"); it != spec.end()) {
    if (!it->is_object()) return bad("on_stop must be an object");
    // An empty reply is kept as it is and means that stop adds no closing message.
    turn->stopToolError_ = textOr(*it, "tool_error", "stopped");
    turn->stopReply_ = textField(*it, "reply");
  } else {
    turn->stopToolError_ = "stopped";
  }
  turn->storedSequences_ = std::move(storedSequences);
  return turn;
}

// The first turn in scenario order that shares a word with the message wins, even if a later one
// shares more. No match means the default steps.
std::optional<size_t> AgentTurn::turnFor(const std::string& text) const {
  const std::set<std::string> words = wordsOf(text);
  for (size_t i = 0; i < turns_.size(); ++i) {
    for (const auto& word : turns_[i].words) {
      if (words.contains(word)) return i;
    }
  }
  return std::nullopt;
}

// The caller must hold mu_. The first use of a chain seeds its counter from the stored history, so
// with 12 stored the next node gets 13.
AgentTurn::ChainPlay& AgentTurn::chainPlay(const std::string& chainID) {
  auto [it, created] = plays_.try_emplace(chainID);
  if (created) {
    auto stored = storedSequences_.find(chainID);
    it->second.lastSequence = stored == storedSequences_.end() ? 0 : stored->second;
  }
  return it->second;
}

std::vector<PushedEvent> AgentTurn::play(const json& params, const std::string& chainID, json session) {
  const std::string text = textField(params, "text");
  const auto chosen = turnFor(text);
  const std::vector<Step>& steps = chosen ? turns_[*chosen].steps : steps_;

  std::lock_guard guard(mu_);
  const uint64_t send = ++sends_;
  ChainPlay& play = chainPlay(chainID);
  play.played = true;
  play.stopped = false;
  // One more than the steps, for the user's own message. It is added, not set, because an earlier
  // send on this chain may still have events waiting.
  play.pending += steps.size() + 1;
  // Each event carries the generation it was planned in; a later stop changes the chain's, and
  // push then drops the event.
  const uint64_t generation = play.generation;

  const std::string now = nowRFC3339();
  session["updated_at"] = now;
  session["last_message_at"] = now;
  // One entry per session id: a repeated send replaces the entry with the newer times.
  auto kept = std::find_if(sessions_.begin(), sessions_.end(), [&](const json& s) { return s["id"] == session["id"]; });
  if (kept == sessions_.end()) {
    sessions_.push_back(session);
  } else {
    *kept = session;
  }

  std::vector<PushedEvent> events;
  events.push_back(fixedEvent("session.updated", session));
  // Sequence and creation time are left out here and given in push, so that overlapping sends are
  // numbered in the order their nodes go out.
  auto planned = [&](std::chrono::milliseconds at, json node, size_t index) {
    node["id"] = fmt::format("turn-{}-{}", send, index);
    node["chain_id"] = chainID;
    giveCallIDOfSend(node, send);
    // The event holds a shared pointer, so the turn outlives every event still waiting.
    auto self = shared_from_this();
    events.push_back({at, "node.appended", [self, chainID, generation, node = std::move(node)] {
                        return self->push(chainID, generation, node);
                      }});
  };
  planned(std::chrono::milliseconds(0),
          {{"node_type", "perception"}, {"role", "user"}, {"content", {{"text", text}}}}, 0);
  std::chrono::milliseconds at{0};
  for (size_t i = 0; i < steps.size(); ++i) {
    // Delays accumulate: steps with 50 and 100 ms are due at 50 and 150 ms after the send.
    at += steps[i].after;
    planned(at, steps[i].node, i + 1);
  }
  return events;
}

// The caller must hold mu_. Besides numbering the node, this keeps openCalls current: a tool_call
// adds its id and a tool_result removes it, which leaves stop the calls without an answer.
json AgentTurn::stamped(const std::string& chainID, ChainPlay& play, json node) {
  node["sequence"] = ++play.lastSequence;
  node["created_at"] = nowRFC3339();
  const std::string type = textField(node, "node_type");
  const json content = node.contains("content") && node["content"].is_object() ? node["content"] : json::object();
  const std::string callID = textField(content, "call_id");
  if (!callID.empty() && type == "tool_call") play.openCalls.emplace_back(callID, textField(content, "tool_name"));
  if (!callID.empty() && type == "tool_result") {
    std::erase_if(play.openCalls, [&](const auto& call) { return call.first == callID; });
  }
  appended_[chainID].push_back(node);
  return node;
}

std::optional<json> AgentTurn::push(const std::string& chainID, uint64_t generation, json node) {
  std::lock_guard guard(mu_);
  ChainPlay& play = chainPlay(chainID);
  // A dropped node uses no sequence number and is not recorded, so the chain's numbering has no
  // gap.
  if (play.generation != generation) return std::nullopt;
  if (play.pending > 0) --play.pending;
  return stamped(chainID, play, std::move(node));
}

// Returns nothing when the chain was never played or has no events waiting, and then changes no
// state.
std::optional<std::vector<PushedEvent>> AgentTurn::stop(const std::string& chainID) {
  std::lock_guard guard(mu_);
  auto it = plays_.find(chainID);
  if (it == plays_.end() || it->second.pending == 0) return std::nullopt;
  ChainPlay& play = it->second;
  // Must change under the same lock as the stamping below, so that no node of the old script can
  // follow the stop's own nodes.
  ++play.generation;
  play.pending = 0;
  play.stopped = true;
  const uint64_t stop = ++stops_;
  std::vector<json> nodes;
  const auto calls = play.openCalls;
  for (const auto& [callID, toolName] : calls) {
    nodes.push_back({{"node_type", "tool_result"},
                     {"role", "tool"},
                     {"content", {{"tool_name", toolName}, {"call_id", callID}, {"success", false}, {"error", stopToolError_}}}});
  }
  // The reply comes last: it ends the chain's work in every client's view.
  if (!stopReply_.empty()) {
    nodes.push_back({{"node_type", "transmission"}, {"role", "assistant"}, {"content", {{"text", stopReply_}}}});
  }
  std::vector<PushedEvent> events;
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i]["id"] = fmt::format("stop-{}-{}", stop, i);
    nodes[i]["chain_id"] = chainID;
    // Stamped at once rather than when delivered; stamping a tool_result also closes its call in
    // openCalls.
    events.push_back(fixedEvent("node.appended", stamped(chainID, play, std::move(nodes[i]))));
  }
  return events;
}

std::vector<json> AgentTurn::appended(const std::string& chainID) const {
  std::lock_guard guard(mu_);
  auto it = appended_.find(chainID);
  return it == appended_.end() ? std::vector<json>() : it->second;
}

// No value for a chain that was never played. Waiting events mean "running"; after that a stopped
// chain is "completed" and one that ran out is "open", until the next send resets it.
std::optional<std::string> AgentTurn::statusOf(const std::string& chainID) const {
  std::lock_guard guard(mu_);
  auto it = plays_.find(chainID);
  if (it == plays_.end() || !it->second.played) return std::nullopt;
  if (it->second.pending > 0) return "running";
  return it->second.stopped ? "completed" : "open";
}

std::vector<json> AgentTurn::sessionsTouched() const {
  std::lock_guard guard(mu_);
  return sessions_;
}

bool AgentTurn::touched(const std::string& sessionID) const {
  std::lock_guard guard(mu_);
  return std::any_of(sessions_.begin(), sessions_.end(), [&](const json& s) { return s["id"] == sessionID; });
}

}  // namespace ozmira::testruntime
