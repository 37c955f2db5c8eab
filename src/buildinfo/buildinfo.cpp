#include "buildinfo/buildinfo.h"

#include <fmt/format.h>

#include "buildinfo/build_record.h"
#include "buildinfo/resolve.h"

namespace ozmira::buildinfo {
namespace {

std::string toolchainVersion() {
#if defined(__clang__)
  return fmt::format("clang {}.{}.{}", __clang_major__, __clang_minor__, __clang_patchlevel__);
#else
  return fmt::format("g++ {}.{}.{}", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#endif
}

constexpr const char* kPlatform =
#if defined(__x86_64__)
    "linux/amd64";
#elif defined(__aarch64__)
    "linux/arm64";
#elif defined(__i386__)
    "linux/386";
#else
    "linux/unknown";
#endif

std::optional<BuildRecord> buildRecord() {
  if (!generated::kHasRecord) return std::nullopt;
  return BuildRecord{{
      {"vcs.revision", generated::kRevision},
      {"vcs.time", generated::kRevisionTime},
      {"vcs.modified", generated::kModified},
  }};
}

}  // namespace

Info Current() {
  static const Info info = resolveInfo({generated::kVersion, generated::kCommit, generated::kBuildTime},
                                       buildRecord(), toolchainVersion(), kPlatform);
  return info;
}

}  // namespace ozmira::buildinfo
