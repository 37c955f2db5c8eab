#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace ozmira::base {

// Sets (or with nullopt unsets) an environment variable until the end of
// the scope, then puts the old value back. Test code only.
class ScopedEnvForTests {
 public:
  ScopedEnvForTests(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    set(value);
  }
  ~ScopedEnvForTests() { set(old_); }
  ScopedEnvForTests(const ScopedEnvForTests&) = delete;
  ScopedEnvForTests& operator=(const ScopedEnvForTests&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace ozmira::base
