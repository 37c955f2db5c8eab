/*
 * Turns the daemon's environment and its optional JSON configuration file into one DaemonSettings,
 * and describes the state the process was started in. The environment is read first: it gives the
 * plugin socket, the API address and the token. The file is applied after it and has no key for
 * any of these, so neither source overrides the other. The first problem found ends the reading
 * and comes back as text; settings filled in up to then are dropped. The launch report is separate
 * from the settings and goes by the raw process state.
 */
#include "runtime/daemon_env.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

extern char** environ;

namespace ozmira::testruntime {

namespace {

using nlohmann::json;

struct HostPort {
  std::string host;
  int port = 0;
};

// "http://host:port" with an optional path, for a loopback host only: the
// test runtime never listens beyond this machine.
Expected<HostPort> loopbackAddress(std::string_view base) {
  // Built before the checks, so that every refusal quotes the whole value as it was given.
  auto bad = std::unexpected("OZMIRA_API_BASE must be http://<loopback host>:<port>, not " + std::string(base));
  constexpr std::string_view kScheme = "http://";
  if (!base.starts_with(kScheme)) return bad;
  std::string_view authority = base.substr(kScheme.size());
  authority = authority.substr(0, authority.find('/'));
  // The last colon, since an IPv6 host has colons of its own: "[::1]:80" splits into "[::1]" and
  // "80".
  auto colon = authority.rfind(':');
  if (colon == std::string_view::npos) return bad;
  HostPort address;
  address.host = std::string(authority.substr(0, colon));
  // The brackets belong to the URL form and not to the address, and the comparison below expects a
  // bare "::1".
  if (address.host.size() >= 2 && address.host.front() == '[' && address.host.back() == ']') {
    address.host = address.host.substr(1, address.host.size() - 2);
  }
  std::string_view port = authority.substr(colon + 1);
  auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), address.port);
  // The number must reach to the end of the text, so "80x" and an empty port are refused.
  // from_chars accepts a minus sign, hence the check for negative values. Port 0 passes.
  if (ec != std::errc() || end != port.data() + port.size() || address.port < 0 || address.port > 65535) return bad;
  if (address.host != "127.0.0.1" && address.host != "localhost" && address.host != "::1") return bad;
  return address;
}

Expected<json> readConfigFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::unexpected("-config: cannot read " + path);
  std::stringstream text;
  text << file.rdbuf();
  // Parsing without exceptions gives a discarded value for malformed text. That is not an object
  // either, so broken JSON and a valid "[]" end in the same error.
  json document = json::parse(text.str(), nullptr, false);
  if (!document.is_object()) return std::unexpected("-config: " + path + " is not a JSON object");
  return document;
}

// Copies the file's keys into settings; a key of the wrong type is an error.
Expected<> applyConfig(const json& config, DaemonSettings& settings) {
  // Each row ties a key to the field it fills, so a new path or status key needs one more row here
  // and no new branch below.
  const std::map<std::string_view, std::string*> paths{
      {"scenario", &settings.options.scenarioPath},
      {"request_log", &settings.options.logPath},
      {"control", &settings.options.controlPath},
      {"api_log", &settings.management.logPath},
  };
  const std::map<std::string_view, int*> statuses{
      {"health_status", &settings.management.healthStatus},
      {"enable_status", &settings.management.enableStatus},
      {"reload_status", &settings.management.reloadStatus},
  };
  for (const auto& [key, value] : config.items()) {
    auto wrong = [&key](std::string_view what) { return std::unexpected("-config: " + key + " must be " + std::string(what)); };
    if (auto path = paths.find(key); path != paths.end()) {
      if (!value.is_string()) return wrong("a text");
      *path->second = value.get<std::string>();
    } else if (auto status = statuses.find(key); status != statuses.end()) {
      if (!value.is_number_integer()) return wrong("an integer");
      *status->second = value.get<int>();
    } else if (key == "plugin_enabled") {
      if (!value.is_boolean()) return wrong("true or false");
      settings.pluginEnabled = value.get<bool>();
    } else if (key == "socket_delay_ms") {
      // The parser stores whole numbers from 0 up as unsigned, so -1 and 2.5 are refused here.
      if (!value.is_number_unsigned()) return wrong("a whole number of milliseconds");
      settings.socketDelay = std::chrono::milliseconds(value.get<uint64_t>());
    } else if (key == "variables") {
      if (!value.is_object()) return wrong("an object of texts");
      for (const auto& [name, text] : value.items()) {
        if (!text.is_string()) return wrong("an object of texts");
        settings.options.variables[name] = text.get<std::string>();
      }
    } else if (key == "exit_with_pid") {
      // 0 is accepted and means the same as leaving the key out: no process is watched.
      if (!value.is_number_unsigned()) return wrong("a process id");
      settings.exitWithPid = value.get<pid_t>();
    } else {
      // A misspelt key fails here instead of silently leaving a default in place.
      return std::unexpected("-config: unknown key " + key);
    }
  }
  return {};
}

std::string linkTarget(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), target, sizeof(target));
  // readlink writes no closing zero, so the length has to come from n. A link that cannot be read
  // gives an empty text.
  return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

// The descriptors above 2 open now, but the one listing them.
json inheritedDescriptors() {
  json found = json::array();
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return found;
  while (dirent* entry = ::readdir(dir)) {
    int fd = 0;
    std::string_view name = entry->d_name;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), fd);
    // The entries "." and ".." fail the number check, and the descriptor opened for this listing
    // is left out because the process did not inherit it.
    if (ec != std::errc() || end != name.data() + name.size() || fd <= 2 || fd == ::dirfd(dir)) continue;
    found.push_back({{"fd", fd}, {"target", linkTarget("/proc/self/fd/" + std::string(name))}});
  }
  ::closedir(dir);
  return found;
}

}  // namespace

bool isDaemonForm(int argc, char** argv) { return argc == 1 || (argc == 3 && std::string_view(argv[1]) == "-config"); }

Expected<DaemonSettings> readDaemonSettings(int argc, char** argv,
                                            const std::function<std::string(const char*)>& env) {
  DaemonSettings settings;
  std::string socket = env("OZMIRA_CODE_SOCKET");
  if (socket.empty()) return std::unexpected("OZMIRA_CODE_SOCKET is not set");
  if (socket.starts_with("tcp://")) {
    settings.options.tcpAddress = socket.substr(6);
  } else {
    settings.options.socketPath = socket;
  }
  if (std::string base = env("OZMIRA_API_BASE"); !base.empty()) {
    auto address = loopbackAddress(base);
    if (!address) return std::unexpected(address.error());
    settings.serveApi = true;
    settings.apiHost = address->host;
    settings.apiPort = address->port;
  }
  settings.management.token = env("OZMIRA_API_TOKEN");
  // Goes by the count alone, so the caller must have checked the command line with isDaemonForm
  // first.
  if (argc == 3) {
    auto config = readConfigFile(argv[2]);
    if (!config) return std::unexpected(config.error());
    if (auto applied = applyConfig(*config, settings); !applied) return std::unexpected(applied.error());
  }
  return settings;
}

json launchReport(int argc, char** argv) {
  json report;
  report["descriptors"] = inheritedDescriptors();
  // Starts after the program name, so a launch without arguments reports an empty list.
  report["args"] = std::vector<std::string>(argv + 1, argv + argc);
  char cwd[PATH_MAX];
  report["cwd"] = ::getcwd(cwd, sizeof(cwd)) != nullptr ? std::string(cwd) : std::string();
  report["pid"] = ::getpid();
  report["pgid"] = ::getpgrp();
  report["sid"] = ::getsid(0);
  report["stdin"] = linkTarget("/proc/self/fd/0");
  report["stdout"] = linkTarget("/proc/self/fd/1");
  report["stderr"] = linkTarget("/proc/self/fd/2");

  json variables = json::object();
  std::set<std::string> seen;
  std::set<std::string> repeated;
  // Walks the raw list because getenv gives one value per name and would hide a name that occurs
  // twice.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    std::string name(text.substr(0, text.find('=')));
    // Repeats are noted for every name, before the prefix check below drops the others.
    if (!seen.insert(name).second) repeated.insert(name);
    if (!name.starts_with("OZMIRA_")) continue;
    // An entry without "=" is all name. Its value is then empty, where substr would start past the
    // end and throw.
    std::string value(text.size() > name.size() ? text.substr(name.size() + 1) : std::string_view());
    // For a repeated name the last entry's value stays in the report.
    variables[name] = name == "OZMIRA_API_TOKEN" ? std::string("(set)") : value;
  }
  report["environment"] = variables;
  report["repeated_names"] = repeated;
  return report;
}

}  // namespace ozmira::testruntime
