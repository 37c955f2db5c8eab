#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "runtime/method_family.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// The runtime's installed plugins. Serves "plugins.list" and the actions
// "plugins.enable", "plugins.disable" and "plugins.reload", which change a
// plugin's "is_enabled" and "status" for the run.
//
// spec: a list of plugin records, each with a text "id".
class Plugins : public MethodFamily {
 public:
  static Expected<std::shared_ptr<Plugins>> fromJson(const json& spec);

  std::optional<Reply> answer(std::string_view method, const json& params) override;

 private:
  Reply act(std::string_view action, const json& params);

  std::mutex mu_;
  std::vector<json> plugins_;
};

}  // namespace ozmira::testruntime
