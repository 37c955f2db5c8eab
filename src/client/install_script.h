#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/error.h"

// Fetching the registry's installer script into a private temporary file.
namespace ozmira::client {

// The HTTP client of a download; our HTTP layer keeps no per-client state
// but the overall time limit of each request.
struct DownloadClient {
  base::Clock::duration Timeout = std::chrono::seconds(120);
};

// Downloads url whole and, once it answered with a 2xx status, writes the
// script into a new owner-only executable file "ozmira-install-*.sh" in the
// system's temporary folder and returns its absolute path. Another status
// fails with "GET <url>: status <n>"; no file is left behind by any failure.
base::Result<std::string> downloadInstallScript(const base::Context& ctx, const DownloadClient& client,
                                                std::string_view url);

}  // namespace ozmira::client
