#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/method_family.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// The runtime's applications and their open instances. Serves
// "applications.list", "applications.open" (a new instance of an enabled
// application), "applications.close" (by instance id) and
// "applications.install", which reads the application's manifest, a JSON
// object with at least "id" and "name", from an absolute path: the file
// itself, or "app.json" in the folder it names.
//
// spec: a list of application records, each with a text "id".
class Applications : public MethodFamily {
 public:
  static Expected<std::shared_ptr<Applications>> fromJson(const json& spec);

  std::optional<Reply> answer(std::string_view method, const json& params) override;

 private:
  Reply open(const json& params);
  Reply close(const json& params);
  Reply install(const json& params);

  std::mutex mu_;
  std::vector<json> applications_;
  std::map<std::string, int64_t> opened_;  // instances opened so far, per application
};

}  // namespace ozmira::testruntime
