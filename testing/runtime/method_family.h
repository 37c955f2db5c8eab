#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/reply.h"

namespace ozmira::testruntime {

// A group of built-in methods over one piece of runtime state (the model
// catalog, the settings, the extensions, ...), made from one section of the
// scenario and changed by the requests for the run. Its answers are built
// from that raw JSON. Requests may come from several connections at once.
class MethodFamily {
 public:
  virtual ~MethodFamily() = default;
  // The reply when method belongs to the family, else none.
  virtual std::optional<Reply> answer(std::string_view method, const nlohmann::json& params) = 0;
  // Adds what the family knows to a hello snapshot, for each key the
  // snapshot lacks; the snapshot's "cwd" is already set.
  virtual void addToHello(nlohmann::json& /*hello*/) const {}
};

}  // namespace ozmira::testruntime
