#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/socket.h"

namespace httplib {
class Server;
}

namespace ozmira::testruntime {

// An update registry on loopback, as the client's version check and update
// apply ask it: GET /v1/channels/CHANNEL/latest answers the channel
// catalogue for its channel and 404 for any other; GET /install.sh answers
// the installer script it was given, if any. Every other path is 404.
class UpdateRegistry {
 public:
  // Serves catalogue (its "channel", "stable" when empty) and the installer
  // (none: 404) on a free port of 127.0.0.1, on a thread of its own.
  static Expected<std::unique_ptr<UpdateRegistry>> start(nlohmann::json catalogue,
                                                         std::optional<std::string> installer = std::nullopt);
  ~UpdateRegistry();
  UpdateRegistry(const UpdateRegistry&) = delete;
  UpdateRegistry& operator=(const UpdateRegistry&) = delete;

  // "http://127.0.0.1:PORT", the registry base URL clients are given.
  const std::string& base() const { return base_; }

 private:
  UpdateRegistry() = default;

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::string base_;
};

}  // namespace ozmira::testruntime
