#include "client/update_apply.h"

#include <unistd.h>

#include <fmt/format.h>

#include "base/format.h"
#include "base/process.h"
#include "client/install_info.h"
#include "client/update_registry.h"

namespace ozmira::client {

namespace {

constexpr size_t kMaxOutputBytes = 8000;

// Deletes a downloaded script however the apply ends.
class ScriptRemoval {
 public:
  ScriptRemoval() = default;
  ScriptRemoval(const ScriptRemoval&) = delete;
  ScriptRemoval& operator=(const ScriptRemoval&) = delete;
  ~ScriptRemoval() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  void removeOnExit(std::string path) { path_ = std::move(path); }

 private:
  std::string path_;
};

std::string lastBytes(std::string_view text, size_t count) {
  return std::string(text.size() > count ? text.substr(text.size() - count) : text);
}

}  // namespace

base::Clock::duration DefaultApplyTimeout() { return std::chrono::minutes(10); }

std::string firstLine(std::string_view text) {
  std::string_view trimmed = base::trimSpace(text);
  return std::string(base::trimSpace(trimmed.substr(0, trimmed.find('\n'))));
}

std::pair<UpdateApplyResult, std::optional<base::Error>> ApplyUpdate(const base::Context& ctx,
                                                                     const UpdateApplyOptions& options) {
  auto start = base::Clock::now();
  UpdateApplyResult result;
  auto failed = [&](std::string error) {
    result.Error = std::move(error);
    result.Duration = base::Clock::now() - start;
    return std::pair{result, std::optional(base::Error(result.Error))};
  };

  std::optional<InstalledInfo> installed;
  if (auto loaded = LoadInstalledInfo()) installed = std::move(*loaded);
  result.Registry = ResolveRegistryURL(installed, options.Registry);
  result.Channel = ResolveChannel(installed, options.Channel);
  // The installer fetches from this registry too, so the check holds for a
  // local script as well; it comes before any request.
  if (auto trusted = checkInstallerRegistry(result.Registry); !trusted) return failed(trusted.error().message());

  ScriptRemoval removal;
  std::string script(base::trimSpace(options.ScriptPath));
  if (script.empty()) {
    auto downloaded = downloadInstallScript(ctx, options.HTTPClient.value_or(DownloadClient{}),
                                            result.Registry + "/install.sh");
    if (!downloaded) return failed("download install.sh: " + downloaded.error().message());
    script = *downloaded;
    removal.removeOnExit(script);
  }

  base::SpawnOptions spawn;
  spawn.argv = {"bash", script, "--noninteractive"};
  // Later entries win over the inherited ones of the same names.
  spawn.env = {"OZMIRA_REGISTRY_URL=" + result.Registry, "OZMIRA_CHANNEL=" + result.Channel};
  result.Command = fmt::format("{}", fmt::join(spawn.argv, " "));
  // A killed installer's output so far is kept: it tells how far it got.
  base::RunOutput cutShort;
  auto run = base::run(ctx, spawn, "", base::Capture::Combined, &cutShort);
  result.Output = lastBytes(base::trimSpace(run ? run->output : cutShort.output), kMaxOutputBytes);
  result.Duration = base::Clock::now() - start;

  std::optional<base::Error> runError;
  if (!run && cutShort.status.signal != 0) {
    // Ended by the context: told as the kill it was, still of the context's kind.
    runError = base::Error(cutShort.status.text(), run.error().kind());
  } else if (!run) {
    runError = run.error();
  } else if (!run->status.success()) {
    runError = base::Error(run->status.text());
  }
  if (runError) {
    result.Error = "install.sh failed: " + runError->message();
    if (!result.Output.empty()) result.Error += "\n" + result.Output;
    return {result, base::Error(firstLine(result.Error), runError->kind())};
  }
  result.OK = true;
  return {result, std::nullopt};
}

}  // namespace ozmira::client
