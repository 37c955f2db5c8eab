#include "buildinfo/resolve.h"

#include <map>

#include "base/format.h"

namespace ozmira::buildinfo {

std::string firstNonEmpty(std::initializer_list<std::string_view> texts) {
  for (auto text : texts) {
    auto trimmed = base::trimSpace(text);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return "";
}

std::string shortCommit(std::string_view commit) {
  return std::string(base::trimSpace(commit).substr(0, 12));
}

Info resolveInfo(const BuildTexts& texts, const std::optional<BuildRecord>& record,
                 std::string toolchainVersion, std::string platform) {
  Info info;
  info.Version = firstNonEmpty({texts.version, "dev"});
  info.GitCommit = firstNonEmpty({texts.commit, "unknown"});
  info.BuildTime = firstNonEmpty({texts.buildTime, "unknown"});
  info.ToolchainVersion = std::move(toolchainVersion);
  info.Platform = std::move(platform);
  if (!record) return info;

  std::map<std::string, std::string, std::less<>> settings;  // the last value of a key counts
  for (const auto& [key, value] : record->settings) settings[key] = value;
  auto setting = [&](std::string_view key) -> std::string_view {
    auto found = settings.find(key);
    return found == settings.end() ? std::string_view() : std::string_view(found->second);
  };
  if (info.GitCommit == "unknown") {
    auto commit = firstNonEmpty({setting("vcs.revision"), setting("git_commit")});
    if (!commit.empty()) info.GitCommit = shortCommit(commit);
  }
  if (info.BuildTime == "unknown") {
    auto time = firstNonEmpty({setting("vcs.time"), setting("build_time")});
    if (!time.empty()) info.BuildTime = time;
  }
  if (setting("vcs.modified") == "true" && info.GitCommit != "unknown" && !info.GitCommit.ends_with("-dirty")) {
    info.GitCommit += "-dirty";
  }
  return info;
}

}  // namespace ozmira::buildinfo
