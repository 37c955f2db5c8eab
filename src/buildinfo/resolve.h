#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "buildinfo/buildinfo.h"

namespace ozmira::buildinfo {

// The texts a build may be configured with; empty when not given.
struct BuildTexts {
  std::string version;
  std::string commit;
  std::string buildTime;
};

// What the build read from version control, as settings in the order read:
// "vcs.revision", "vcs.time", "vcs.modified".
struct BuildRecord {
  std::vector<std::pair<std::string, std::string>> settings;
};

// The Info for a build: the configured texts, trimmed, or "dev", "unknown"
// and "unknown"; then a commit and a build time from the record where those
// are still unknown, and "-dirty" when the record says the tree had changes.
Info resolveInfo(const BuildTexts& texts, const std::optional<BuildRecord>& record,
                 std::string toolchainVersion, std::string platform);

// The first text that is not blank, trimmed; empty when there is none.
std::string firstNonEmpty(std::initializer_list<std::string_view> texts);

// A commit id trimmed and cut to its first 12 characters.
std::string shortCommit(std::string_view commit);

}  // namespace ozmira::buildinfo
