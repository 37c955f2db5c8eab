#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/agent_turn.h"
#include "runtime/socket.h"

// What the test runtime answers: the replies a scenario file gives per
// method, and the sessions, chains and nodes its built-in methods serve.
// Everything stays raw JSON; the runtime never uses the client's records.
namespace ozmira::testruntime {

using nlohmann::json;

// One reply to one request. A reply with neither result nor error carries
// the id alone.
struct Reply {
  std::optional<json> result;
  std::optional<json> error;
  std::chrono::milliseconds delay{0};
  bool silent = false;  // never answered
};

class Scenario {
 public:
  Scenario() = default;
  // An empty path gives the empty scenario.
  static Expected<Scenario> load(const std::string& path);
  static Expected<Scenario> fromJson(const json& document);

  // The reply to method: the scenario's own entry for it when it has one,
  // else a built-in method, else a "method_not_found" error.
  Reply replyFor(std::string_view method, const json& params) const;

  // The scripted turn that answers "message.send", when the scenario has one.
  const std::shared_ptr<AgentTurn>& agentTurn() const { return turn_; }

 private:
  Reply hello(const json& params) const;
  Reply chainList(const json& params) const;
  Reply chainNodes(const json& params) const;
  Reply chainNodesPage(const json& params) const;
  // The chain's nodes in ascending sequence, those of agent turns included.
  std::vector<json> nodesOf(const std::string& chainID) const;
  // The sessions and chains, with an agent turn's once it has started.
  json sessionsNow() const;
  json chainsNow() const;

  json hello_ = json::object();
  json sessions_ = json::array();
  json chains_ = json::array();
  std::map<std::string, std::vector<json>> nodes_;
  std::map<std::string, Reply, std::less<>> methods_;
  std::shared_ptr<AgentTurn> turn_;  // shared by the copies of the scenario
};

}  // namespace ozmira::testruntime
