#include "client/config.h"

#include <cstdlib>

#include "base/files.h"
#include "base/format.h"
#include "base/record.h"
#include "client/flags.h"
#include "client/runtime_store.h"

namespace ozmira::client {

namespace {

struct TextSetting {
  std::string_view name;  // a configuration file key, or an environment variable
  std::string Config::*field;
};

constexpr TextSetting kFileTexts[] = {
    {"socket_path", &Config::SocketPath},     {"api_base", &Config::APIBase},
    {"api_token", &Config::APIToken},         {"daemon_bin", &Config::DaemonBinary},
    {"daemon_config", &Config::DaemonConfig}, {"daemon_workdir", &Config::DaemonWorkdir},
    {"daemon_log", &Config::DaemonLog},
};

constexpr TextSetting kEnvironment[] = {
    {"OZMIRA_CODE_SOCKET", &Config::SocketPath},        {"OZMIRA_DAEMON_BIN", &Config::DaemonBinary},
    {"OZMIRA_DAEMON_CONFIG", &Config::DaemonConfig},    {"OZMIRA_DAEMON_WORKDIR", &Config::DaemonWorkdir},
    {"OZMIRA_API_BASE", &Config::APIBase},              {"OZMIRA_API_TOKEN", &Config::APIToken},
};

// The paths that are trimmed and may start with "~", in the order they are
// normalised.
constexpr std::string Config::*kPaths[] = {
    &Config::SocketPath,    &Config::DaemonBinary, &Config::DaemonConfig,
    &Config::DaemonWorkdir, &Config::DaemonLog,    &Config::CWD,
};

// Applies each key of the file that has the right JSON type; text that is no
// JSON object changes nothing.
void applyConfigText(Config& config, std::string_view text) {
  auto value = base::json::parse(text);
  if (!value || !value->is_object()) return;
  auto apply = [&](std::string_view key, auto& field) {
    auto it = value->find(key);
    // A value of the wrong type leaves the field as it was.
    if (it != value->end()) static_cast<void>(base::json::decodeInto(*it, field));
  };
  for (const TextSetting& setting : kFileTexts) apply(setting.name, config.*setting.field);
  apply("auto_start", config.AutoStart);
}

// Reads the first client configuration file that exists over config. Only a
// missing file is passed over; any other read error is the result.
base::Result<> applyConfigFile(Config& config, std::string_view home) {
  for (std::string_view candidate : {"code/client.json", "ozmira-code.json"}) {
    auto text = base::readFile(dataDirPath(home, candidate));
    if (!text) {
      if (text.error().is(base::ErrorKind::NotExist)) continue;
      return base::fail(text.error());
    }
    applyConfigText(config, *text);
    return {};
  }
  return {};
}

std::expected<void, FlagError> applyFlags(Config& config, std::span<const std::string> args) {
  FlagSet flags("ozmira");
  flags.text("socket", &config.SocketPath, "Ozmira Rude plugin socket");
  flags.text("daemon", &config.DaemonBinary, "Ozmira daemon binary");
  flags.text("config", &config.DaemonConfig, "Ozmira daemon config");
  flags.text("api-base", &config.APIBase, "Ozmira API base (loopback, or remote with --api-token)");
  // The usage is printed to the terminal: a token must never show in it.
  flags.text("api-token", &config.APIToken, "Ozmira management API token", FlagSet::Default::Secret);
  config.CWD.clear();
  flags.text("cwd", &config.CWD, "working directory");
  config.NoStart = false;
  flags.yesNo("no-start", &config.NoStart, "do not start Ozmira when unavailable");
  return flags.parse(args);
}

// The profile the layered settings connect with: the active one, unless the
// environment or the flags moved the API base away from where it points (a
// token or a socket given there still reaches the same runtime's API, which
// is what the profile's token is for); with no profile stored, the one the
// interface seeds from these very settings.
std::string attachedProfile(const RuntimeStore& store, const Config& profiled, const Config& layered) {
  if (store.Runtimes.empty()) {
    RuntimeStore seeded = store;
    EnsureLocalRuntime(&seeded, layered);
    return seeded.Active;
  }
  auto active = store.ActiveRuntime();
  if (!active || layered.APIBase != profiled.APIBase) return "";
  return active->Name;
}

std::unexpected<ConfigError> configError(base::Error error, std::string flagOutput = {}) {
  return std::unexpected(ConfigError{std::move(error), std::move(flagOutput)});
}

}  // namespace

std::string dataDirPath(std::string_view home, std::string_view relative) {
  return base::joinPath(home, ".ozmira/" + std::string(relative));
}

Config defaultConfig(std::string_view home) {
  Config config;
  config.SocketPath = dataDirPath(home, "run/ozmira-code.sock");
  config.APIBase = "http://127.0.0.1:8000";
  config.DaemonBinary = dataDirPath(home, "bin/ozmirad");
  config.DaemonConfig = dataDirPath(home, "config.yaml");
  config.DaemonLog = dataDirPath(home, "logs/ozmira-code-daemon.log");
  config.AutoStart = true;
  return config;
}

std::expected<Config, ConfigError> parseConfigFrom(const ConfigSources& sources) {
  Config config = defaultConfig(sources.home);

  if (auto read = applyConfigFile(config, sources.home); !read) return configError(read.error());

  // A profile file that cannot be read only means no profile applies.
  auto store = LoadRuntimeStore(runtimesPathUnder(sources.home));
  if (store) store->ApplyToConfig(&config);
  const Config profiled = config;

  for (const TextSetting& setting : kEnvironment) {
    if (std::string value = sources.env(std::string(setting.name)); !value.empty()) {
      config.*setting.field = std::move(value);
    }
  }

  if (auto parsed = applyFlags(config, sources.args); !parsed) {
    return configError(base::Error(parsed.error().message), std::move(parsed.error().output));
  }

  if (store) config.RuntimeProfile = attachedProfile(*store, profiled, config);

  if (config.CWD.empty()) {
    auto current = sources.currentDir();
    if (!current) return configError(current.error());
    config.CWD = std::move(*current);
  }
  if (!config.AutoStart) config.NoStart = true;

  for (std::string Config::*path : kPaths) {
    config.*path = base::expandHome(base::trimSpace(config.*path), sources.home);
  }

  if (config.CWD.starts_with('/')) {
    config.CWD = base::cleanPath(config.CWD);
  } else if (auto current = sources.currentDir()) {
    config.CWD = base::joinPath(*current, config.CWD);
  }
  return config;
}

std::expected<Config, ConfigError> ParseConfig(std::span<const std::string> args) {
  ConfigSources sources;
  sources.args.assign(args.begin(), args.end());
  sources.env = [](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return std::string(value ? value : "");
  };
  // An unknown home only makes the default paths relative.
  sources.home = base::homeDir().value_or("");
  sources.currentDir = [] { return base::absolutePath("."); };
  return parseConfigFrom(sources);
}

}  // namespace ozmira::client
