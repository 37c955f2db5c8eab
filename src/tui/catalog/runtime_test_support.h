/*
 * Points HOME at a fresh temporary folder for the lifetime of an object, so that the default
 * profile path leads there, and builds small profiles for tests.
 */
#pragma once

// A home folder of its own for the tests that read and write the profile
// file, restored when the test ends.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "client/runtime_store.h"

namespace ozmira::tui::testing_runtime {

class TemporaryHome {
 public:
  TemporaryHome() {
    // An optional keeps an unset HOME apart from an empty one, so the destructor can restore
    // either.
    if (const char* home = ::getenv("HOME")) saved_ = home;
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/ozmira-runtime-test-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    ::setenv("HOME", dir_.c_str(), 1);
  }
  ~TemporaryHome() {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // A copy would remove the same folder and restore HOME a second time.
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  std::string profilePath() const { return client::DefaultRuntimesPath(); }

  void writeProfileFile(const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(profilePath()).parent_path());
    std::ofstream(profilePath()) << text;
  }
  // A missing file reads as an empty string.
  std::string profileFile() const {
    std::ifstream in(profilePath());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string dir_;
  std::optional<std::string> saved_;
};

// Sets only name and base; socket, token and SSH host are left for the test to fill.
inline client::Runtime runtime(std::string name, std::string apiBase) {
  client::Runtime r;
  r.Name = std::move(name);
  r.APIBase = std::move(apiBase);
  return r;
}

}  // namespace ozmira::tui::testing_runtime
