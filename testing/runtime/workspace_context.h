#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/method_family.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// The project rules a runtime finds for a working directory: the rule files
// of the scenario's list that exist in that directory, read from disk, their
// sizes, how much of them fits the budget, and a fingerprint of what was
// included. Serves "workspace.context" and the hello snapshot's
// "workspace_context".
//
// spec: {"rule_files": ["AGENTS.md", "docs/STYLE.md", ...] (relative paths,
// broad to specific), "max_bytes": N (the budget of included bytes),
// "snapshot_sessions": [ids of the scenario's sessions that recorded the
// rules when they were created, as they are when the runtime starts]}.
class WorkspaceContext : public MethodFamily {
 public:
  static Expected<std::shared_ptr<WorkspaceContext>> fromJson(const json& spec);

  std::optional<Reply> answer(std::string_view method, const json& params) override;
  void addToHello(json& hello) const override;

  // The context of cwd as it is on disk now.
  json contextFor(const std::string& cwd) const;
  // Gives each session of snapshot_sessions that lacks one its snapshot.
  void recordSnapshots(json& sessions) const;

 private:
  std::vector<std::string> ruleFiles_;
  std::vector<std::string> snapshotSessions_;
  int64_t maxBytes_ = 0;
};

}  // namespace ozmira::testruntime
