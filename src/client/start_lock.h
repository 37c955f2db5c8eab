#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/files.h"

namespace ozmira::client {

// The lock file that lets only one of several clients starting at once
// launch the daemon. It is an empty file created exclusively; one younger
// than kStaleAfter belongs to a starter still at work, an older one was left
// by a starter that died and is taken over.
//
// Taking over and removing happen under an advisory lock on the lock's
// directory, so two clients that both find a stale lock never remove each
// other's fresh one, and a starter only ever removes the file it created:
// it keeps that file open, so no other file can take its inode meanwhile.
class StartLock {
 public:
  static constexpr std::string_view kFileName = "ozmira-code.start.lock";
  static constexpr std::chrono::seconds kStaleAfter{30};

  // Creates the lock kFileName in directory, with mode 0600. nullopt when
  // another starter holds a fresh one; an error when it cannot be created.
  static base::Result<std::optional<StartLock>> acquire(const std::string& directory);

  const std::string& path() const { return path_; }

  StartLock(StartLock&& other) noexcept;
  StartLock& operator=(StartLock&& other) noexcept;
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;
  // Removes the file, unless another starter has replaced it meanwhile.
  ~StartLock();

 private:
  StartLock(std::string directory, std::string path, base::UniqueFd file)
      : directory_(std::move(directory)), path_(std::move(path)), file_(std::move(file)) {}
  void release();

  std::string directory_;
  std::string path_;  // empty once released or moved from
  base::UniqueFd file_;
};

}  // namespace ozmira::client
