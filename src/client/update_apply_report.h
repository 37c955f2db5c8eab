#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "client/update_apply.h"

namespace ozmira::client {

// The update apply's report for the version panel: registry, channel,
// method and duration, the outcome with what to do next, and the last 8
// lines of the installer's output.
std::string FormatApplyReport(const std::optional<base::Error>& error, const UpdateApplyResult& result);

}  // namespace ozmira::client
