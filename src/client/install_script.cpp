#include "client/install_script.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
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

struct ScriptFile {
  base::UniqueFd fd;
  std::string path;
};

// Creates the script's file exclusively in the system's temporary folder,
// so nobody else can have prepared it.
base::Result<ScriptFile> createScriptFile() {
  std::error_code error;
  std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (error) dir = "/tmp";
  std::string pattern = (dir / "ozmira-install-XXXXXX.sh").string();
  base::UniqueFd fd(::mkostemps(pattern.data(), 3, O_CLOEXEC));
  if (!fd) return base::fail(base::errnoError("create temporary file " + pattern, errno));
  return ScriptFile{std::move(fd), std::move(pattern)};
}

// Writes the whole script and leaves it runnable by its owner alone.
base::Result<> fillScriptFile(ScriptFile& file, std::string_view script) {
  if (auto written = base::writeAll(file.fd.get(), script, file.path); !written) return written;
  if (::fchmod(file.fd.get(), kScriptMode) != 0) return base::fail(base::errnoError("chmod " + file.path, errno));
  if (::close(file.fd.release()) != 0) return base::fail(base::errnoError("close " + file.path, errno));
  return {};
}

}  // namespace

base::Result<std::string> downloadInstallScript(const base::Context& ctx, const DownloadClient& client,
                                                std::string_view url) {
  base::HttpRequest request;
  request.url = std::string(url);
  request.timeout = client.Timeout;
  request.maxBodyBytes = SIZE_MAX;  // the script is taken whole, whatever its size
  auto response = base::httpDo(ctx, request);
  if (!response) return base::fail(response.error());
  if (response->status < 200 || response->status > 299) {
    return base::fail(fmt::format("GET {}: status {}", base::redactUrl(url), response->status));
  }
  // The file is made once a good answer is in, never while one is awaited.
  auto file = createScriptFile();
  if (!file) return base::fail(file.error());
  if (auto filled = fillScriptFile(*file, response->body); !filled) {
    ::unlink(file->path.c_str());
    return base::fail(filled.error());
  }
  if (file->path.starts_with('/')) return file->path;
  return base::absolutePath(file->path).value_or(file->path);
}

}  // namespace ozmira::client
