/*
 * Launches the runtime daemon for a client that found nothing answering. startDaemon goes from
 * checks to side effects: executable, directories, start lock, one more probe of the socket, log,
 * and then launchDetached, which spawns what daemonSpawnOptions describes. The first step that
 * fails returns its error and ends the sequence. Success does not prove that a process was
 * started, so a caller still has to wait for the socket.
 */
#include "client/daemon_launch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "client/socket_address.h"
#include "client/socket_probe.h"
#include "client/start_lock.h"

namespace ozmira::client {

namespace {

// A daemon that got its socket up while we took the lock needs no second one.
constexpr std::chrono::milliseconds kLateSocketProbe{200};

// Looks only at existence and at not being a directory. A file without execute permission passes
// here and fails later, at the spawn.
base::Result<> checkDaemonBinary(const std::string& binary) {
  if (binary.empty()) return base::fail("daemon binary is not configured");
  struct stat info;
  if (::stat(binary.c_str(), &info) != 0) {
    return base::fail(base::errnoError("stat " + binary, errno).wrap("daemon binary " + binary));
  }
  if (S_ISDIR(info.st_mode)) return base::fail("daemon binary " + binary + ": path is a directory");
  return {};
}

}  // namespace

std::string parentDir(std::string_view path) {
  auto slash = path.rfind('/');
  // "/a/b/c.log" is cut at index 4 to "/a/b". A slash at index 0 is kept as "/", since cutting
  // there would leave an empty path.
  if (slash == std::string_view::npos) return ".";
  return base::cleanPath(slash == 0 ? "/" : path.substr(0, slash));
}

base::Result<> startDaemon(const Config& config) {
  if (auto checked = checkDaemonBinary(config.DaemonBinary); !checked) return checked;

  std::string logDir = parentDir(config.DaemonLog);
  if (auto made = base::makeDirs(logDir, 0700); !made) return made;
  if (!parseSocketEndpoint(config.SocketPath).tcp) {
    if (auto made = base::makeDirs(parentDir(config.SocketPath), 0700); !made) return made;
  }

  // The lock file lives in logDir, so the directory has to exist by now.
  auto lock = StartLock::acquire(logDir);
  if (!lock) return base::fail(lock.error());
  // Another client is launching the daemon; our caller waits for its socket.
  if (!lock->has_value()) return {};

  if (socketAccepts(config.SocketPath, kLateSocketProbe)) return {};
  // Opened before the launch, so a launch that fails still leaves the log
  // the start-up hint names.
  base::UniqueFd log(::open(config.DaemonLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!log) return base::fail(base::errnoError("open " + config.DaemonLog, errno));
  return launchDetached(log.get(), config);
}

base::Result<base::SpawnOptions> daemonSpawnOptions(const Config& config, int log) {
  // The child runs in options.dir, where a relative path could name a different file.
  auto binary = base::absolutePath(config.DaemonBinary);
  if (!binary) return base::fail(binary.error());
  base::SpawnOptions options;
  options.argv = {*binary};
  if (!config.DaemonConfig.empty()) {
    options.argv.push_back("-config");
    options.argv.push_back(config.DaemonConfig);
  }
  options.in = base::Stdio::null();
  options.out = base::Stdio::descriptor(log);
  options.err = base::Stdio::descriptor(log);
  options.dir = config.DaemonWorkdir.empty() ? parentDir(*binary) : config.DaemonWorkdir;
  options.env = {"OZMIRA_CODE_SOCKET=" + config.SocketPath, "OZMIRA_API_BASE=" + config.APIBase};
  if (auto token = base::trimSpace(config.APIToken); !token.empty()) {
    options.env.push_back("OZMIRA_API_TOKEN=" + std::string(token));
  }
  options.newProcessGroup = true;
  return options;
}

base::Result<> launchDetached(int log, const Config& config) {
  auto options = daemonSpawnOptions(config, log);
  if (!options) return base::fail(options.error());
  auto process = base::Process::spawn(*options);
  if (!process) return base::fail(process.error());
  // Dropping the Process neither kills nor reaps the daemon.
  return {};
}

}  // namespace ozmira::client
