#include "runtime/agent_turn.h"

#include <ctime>

#include <fmt/format.h>

namespace ozmira::testruntime {
namespace {

std::string nowRFC3339() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string textOr(const json& object, const char* key, std::string fallback) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() && !it->get<std::string>().empty() ? it->get<std::string>()
                                                                                   : std::move(fallback);
}

}  // namespace

Expected<std::shared_ptr<AgentTurn>> AgentTurn::fromJson(const json& spec,
                                                         std::map<std::string, int64_t> storedSequences) {
  auto bad = [](std::string_view what) { return std::unexpected(fmt::format("scenario: agent_turn: {}", what)); };
  if (!spec.is_object()) return bad("must be an object");
  auto turn = std::make_shared<AgentTurn>();
  turn->session_ = spec.value("session", json());
  turn->chain_ = spec.value("chain", json());
  if (!turn->session_.is_object() || !turn->session_.contains("id") || !turn->session_["id"].is_string()) {
    return bad("session must be an object with a text id");
  }
  if (!turn->chain_.is_object() || !turn->chain_.contains("id") || !turn->chain_["id"].is_string()) {
    return bad("chain must be an object with a text id");
  }
  turn->chain_["session_id"] = turn->session_["id"];
  if (auto it = spec.find("answer_after_ms"); it != spec.end()) {
    if (!it->is_number_integer() || it->get<int64_t>() < 0) {
      return bad("answer_after_ms must be a whole number of milliseconds");
    }
    turn->answerAfter_ = std::chrono::milliseconds(it->get<int64_t>());
  }
  const json steps = spec.value("steps", json::array());
  if (!steps.is_array()) return bad("steps must be a list");
  for (const auto& step : steps) {
    if (!step.is_object() || !step.contains("node") || !step["node"].is_object()) {
      return bad("every step needs a node object");
    }
    const json after = step.value("after_ms", json(0));
    if (!after.is_number_integer() || after.get<int64_t>() < 0) {
      return bad("after_ms must be a whole number of milliseconds");
    }
    turn->steps_.push_back({std::chrono::milliseconds(after.get<int64_t>()), step["node"]});
  }
  turn->lastSequence_ = std::move(storedSequences);
  return turn;
}

json AgentTurn::reply(const json& params) const {
  return {{"session", session_}, {"chain_id", textOr(params, "chain_id", chain_["id"].get<std::string>())}};
}

std::vector<PlannedEvent> AgentTurn::plan(const json& params) {
  const std::string chainID = textOr(params, "chain_id", chain_["id"].get<std::string>());
  std::lock_guard guard(mu_);
  started_ = true;
  const uint64_t send = ++sends_;
  int64_t& sequence = lastSequence_[chainID];
  const std::string createdAt = nowRFC3339();
  auto node = [&](json n, size_t index) {
    n["id"] = fmt::format("turn-{}-{}", send, index);
    n["chain_id"] = chainID;
    n["sequence"] = ++sequence;
    n["created_at"] = createdAt;
    return n;
  };

  std::vector<PlannedEvent> events;
  events.push_back({std::chrono::milliseconds(0), "session.updated", session_, false});
  json message = {{"node_type", "perception"}, {"role", "user"}, {"content", {{"text", params.value("text", "")}}}};
  events.push_back({std::chrono::milliseconds(0), "node.appended", node(std::move(message), 0), true});
  std::chrono::milliseconds at{0};
  for (size_t i = 0; i < steps_.size(); ++i) {
    at += steps_[i].after;
    events.push_back({at, "node.appended", node(steps_[i].node, i + 1), true});
  }
  return events;
}

void AgentTurn::record(const json& node) {
  std::lock_guard guard(mu_);
  appended_[node["chain_id"].get<std::string>()].push_back(node);
}

std::vector<json> AgentTurn::appended(const std::string& chainID) const {
  std::lock_guard guard(mu_);
  auto it = appended_.find(chainID);
  return it == appended_.end() ? std::vector<json>() : it->second;
}

bool AgentTurn::started() const {
  std::lock_guard guard(mu_);
  return started_;
}

}  // namespace ozmira::testruntime
