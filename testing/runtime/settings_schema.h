#pragma once

#include <memory>
#include <mutex>

#include "runtime/method_family.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// The runtime's live configuration: modules of typed fields with their
// values. Serves "config.schema" and "config.update"; an update is checked
// against its field's type, choices and bounds and then kept for the run.
//
// spec: {"modules": [{"module", "title", "description", "fields": [{"key",
// "type", "secret", "default", "enum", "minimum", "maximum", "value", ...}]}]}.
// A secret's value never leaves the runtime: a set one reads "***".
class SettingsSchema : public MethodFamily {
 public:
  static Expected<std::shared_ptr<SettingsSchema>> fromJson(const json& spec);

  std::optional<Reply> answer(std::string_view method, const json& params) override;

 private:
  Reply update(const json& params);

  mutable std::mutex mu_;
  json modules_;
};

}  // namespace ozmira::testruntime
