#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "runtime/method_family.h"
#include "runtime/socket.h"

namespace ozmira::testruntime {

// The management API's token as the runtime reports it. Serves
// "auth.token.status" (the token itself only when asked to reveal it) and
// "auth.token.regenerate", which makes a new random token for the run.
//
// spec: {"configured": b (a random token exists from the start), "required":
// b, "bind_host": text, "source": text, "persist_available": b}.
class AuthToken : public MethodFamily {
 public:
  static Expected<std::shared_ptr<AuthToken>> fromJson(const json& spec);

  std::optional<Reply> answer(std::string_view method, const json& params) override;

  // A fresh token: "ozm_" and 32 hexadecimal digits from the system's
  // random source.
  static std::string newToken();
  // The shortened form shown in place of a token.
  static std::string preview(const std::string& token);

 private:
  std::mutex mu_;
  std::string token_;  // empty: none configured
  bool required_ = false;
  std::string bindHost_;
  std::string source_;
  bool persistAvailable_ = false;
};

}  // namespace ozmira::testruntime
