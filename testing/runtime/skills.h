#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/method_family.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// The runtime's skills, active per conversation: "skills.list",
// "skills.activate" and "skills.deactivate" take a "routing_key" (the chain
// in view; none is the main chain), and a skill's "is_active" is kept per
// routing key for the run, starting from the scenario's value.
//
// spec: a list of skill records, each with a text "name".
class Skills : public MethodFamily {
 public:
  static Expected<std::shared_ptr<Skills>> fromJson(const json& spec);

  std::optional<Reply> answer(std::string_view method, const json& params) override;

 private:
  Reply act(bool activate, const json& params);

  std::mutex mu_;
  std::vector<json> skills_;
  // Per routing key, the skills switched on or off there.
  std::map<std::string, std::map<std::string, bool>> active_;
};

}  // namespace ozmira::testruntime
