#include "client/install_script.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include <fmt/format.h>

#include "base/files.h"
#include "base/http.h"
#include "base/http_url.h"

namespace ozmira::client {

namespace {

constexpr mode_t kScriptMode = 0700;

// Creates the script's file exclusively, so nobody else can have prepared
// it, and returns its path.
base::Result<std::string> createScriptFile() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) dir = "/tmp";
  std::string pattern = (dir / "ozmira-install-XXXXXX.sh").string();
  int fd = ::mkostemps(pattern.data(), 3, O_CLOEXEC);
  if (fd < 0) return base::fail(base::errnoError("create temporary file " + pattern, errno));
  ::close(fd);
  if (pattern.starts_with('/')) return pattern;
  return base::absolutePath(pattern).value_or(pattern);
}

}  // namespace

base::Result<std::string> downloadInstallScript(const base::Context& ctx, const DownloadClient& client,
                                                std::string_view url) {
  auto path = createScriptFile();
  if (!path) return path;
  base::HttpRequest request;
  request.url = std::string(url);
  request.timeout = client.Timeout;
  request.maxBodyBytes = SIZE_MAX;  // the script is taken whole, whatever its size
  auto response = base::httpDownload(ctx, request, *path, kScriptMode);
  if (response && response->status >= 200 && response->status <= 299) return path;
  ::unlink(path->c_str());
  if (!response) return base::fail(response.error());
  return base::fail(fmt::format("GET {}: status {}", base::redactUrl(url), response->status));
}

}  // namespace ozmira::client
