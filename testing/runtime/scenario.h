#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/agent_turn.h"
#include "runtime/method_family.h"
#include "runtime/reply.h"
#include "runtime/socket.h"

// What the test runtime answers: the replies a scenario file gives per
// method, and the built-in methods over the scenario's sessions, chains and
// nodes, its agent turns and the families of runtime state its sections
// describe. Everything stays raw JSON; the runtime never uses the client's
// records.
namespace ozmira::testruntime {

using nlohmann::json;

class WorkspaceContext;

class Scenario {
 public:
  Scenario() = default;
  // An empty path gives the empty scenario; every "${name}" in its texts
  // becomes the variable's value.
  static Expected<Scenario> load(const std::string& path, const std::map<std::string, std::string>& variables = {});
  static Expected<Scenario> fromJson(const json& document);

  // The reply to method: the scenario's own entry for it when it has one,
  // else a built-in method, else a "method_not_found" error. Built-in
  // methods may change the runtime's state for the rest of the run.
  Reply replyFor(std::string_view method, const json& params);

  // The scripted turns that answer "message.send", when the scenario has them.
  const std::shared_ptr<AgentTurn>& agentTurn() const { return turn_; }

 private:
  Reply hello(const json& params) const;
  Reply chainList(const json& params) const;
  Reply chainNodes(const json& params) const;
  Reply chainNodesPage(const json& params) const;
  Reply resume(const json& params) const;
  Reply stop(const json& params);
  Reply send(const json& params);
  // The chain's nodes in ascending sequence, those of agent turns included.
  std::vector<json> nodesOf(const std::string& chainID) const;
  // The sessions and chains as they are now, with the agent turns' changes.
  json sessionsNow() const;
  json chainsNow() const;
  std::optional<json> sessionByID(const std::string& id) const;
  std::optional<json> chainByID(const std::string& id) const;

  json hello_ = json::object();
  json sessions_ = json::array();
  json chains_ = json::array();
  std::map<std::string, std::vector<json>> nodes_;
  std::map<std::string, Reply, std::less<>> methods_;
  // Shared by the copies of the scenario, like the state they hold.
  std::shared_ptr<AgentTurn> turn_;
  std::vector<std::shared_ptr<MethodFamily>> families_;
  std::shared_ptr<WorkspaceContext> workspace_;  // also one of families_
};

}  // namespace ozmira::testruntime
