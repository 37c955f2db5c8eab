#pragma once

#include <string>

#include "client/update_check.h"

namespace ozmira::client {

// The update check's report for the version panel: the channel, registry,
// platform and time of the check, then the error or the status and one row
// per component, and how to apply when updates are available.
std::string FormatUpdateReport(const UpdateCheckResult& result);

}  // namespace ozmira::client
