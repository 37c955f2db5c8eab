#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "client/install_info.h"

// Which update registry and release channel the update check and apply
// use, and whether an installer may be fetched from a registry.
namespace ozmira::client {

// The registry used when nothing names one.
inline constexpr std::string_view kDefaultRegistryURL = "https://updates.ozmira.dev";

// The first non-blank of the override, the record's registry and
// $OZMIRA_REGISTRY_URL, trimmed and without trailing "/"; else the default.
std::string ResolveRegistryURL(const std::optional<InstalledInfo>& installed, std::string_view override);

// The first non-blank of the override, the record's channel and
// $OZMIRA_CHANNEL, trimmed; else "stable".
std::string ResolveChannel(const std::optional<InstalledInfo>& installed, std::string_view override);

// Code fetched from a registry is run, so it must come over https or from
// this machine: fails for any registry that is neither https nor a plain
// http one on a loopback host (127.0.0.0/8, ::1, localhost).
base::Result<> checkInstallerRegistry(std::string_view registry);

}  // namespace ozmira::client
