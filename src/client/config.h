#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace ozmira::client {

// Where the runtime's plugin socket and management API are, how to launch the
// daemon, and which working directory the client serves.
struct Config {
  std::string SocketPath;     // a Unix-domain socket path, or "tcp://" host:port
  std::string APIBase;        // base URL of the management HTTP API
  std::string APIToken;       // management API token; empty for none
  std::string DaemonBinary;   // the daemon executable
  std::string DaemonConfig;   // configuration file passed to a launched daemon
  std::string DaemonWorkdir;  // empty: the daemon executable's directory
  std::string DaemonLog;      // receives a launched daemon's output
  bool AutoStart = false;     // the client may launch the daemon
  std::string CWD;            // never stored in a file
  bool NoStart = false;       // launching is forbidden for this run; never stored
  // The runtime profile these settings connect with; empty when they are no
  // profile's. Never stored.
  std::string RuntimeProfile;

  bool operator==(const Config&) const = default;
};

// relative inside the data directory ".ozmira" under home, cleaned; relative
// to the current directory when home is empty (unknown).
std::string dataDirPath(std::string_view home, std::string_view relative);

// The built-in defaults, under the data directory in home.
Config defaultConfig(std::string_view home);

// Why ParseConfig failed. A flag error or a help request also carries what
// the flag parser shows before it: its message and the usage, or the usage
// alone for help. The program prints flagOutput, then the error's text, and
// exits with status 2.
struct ConfigError {
  base::Error error;
  std::string flagOutput;

  bool fromFlagParser() const { return !flagOutput.empty(); }
};

// What ParseConfig reads besides its files.
struct ConfigSources {
  std::vector<std::string> args;  // the command line after the program name
  // The value of an environment variable; empty when it is not set.
  std::function<std::string(const std::string&)> env;
  std::string home;  // empty when unknown
  std::function<base::Result<std::string>()> currentDir;
};

// Layers the defaults, the client configuration file, the active runtime
// profile, the environment and the flags, each later one winning, then fills
// in and normalises the paths.
std::expected<Config, ConfigError> parseConfigFrom(const ConfigSources& sources);

// parseConfigFrom with the process's environment, home and current directory.
std::expected<Config, ConfigError> ParseConfig(std::span<const std::string> args);

}  // namespace ozmira::client
