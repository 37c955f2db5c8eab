#pragma once

// Testing a runtime profile (its management API's health, through its SSH
// tunnel when it has one) and using it: test first, then store it as the
// active profile and connect to it; the update loop installs the new
// connection when the switch's result arrives.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "client/config.h"
#include "client/runtime_store.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

struct runtimeHealthResultMsg {
  std::string name;
  std::string apiBase;  // the base probed; empty when preparing failed
  std::string status;   // the ready text
  std::string note;     // "", " · ssh tunnel ready" or " · ssh tunnel :<port> → <remote>"
  bool activate = false;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;  // the connection current when the check started
};

struct runtimeSwitchResultMsg {
  std::string name;
  std::string apiBase, apiToken, socket;
  std::string note;
  std::shared_ptr<client::Transport> transport;  // the new connection, on success
  protocol::HelloResult hello;
  client::Config cfg;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;  // the connection it replaces
};

// Starts the profile's health check (nothing while busy); with `activate`
// a healthy profile goes on to the switch. A switch to a profile without a
// socket path of its own is refused, before anything is stored.
term::Cmd testRuntime(Model& m, std::string_view name, bool activate);
term::Cmd useRuntime(Model& m, std::string_view name);

// The check on its own task: tunnel or API base, then "/api/health".
term::Cmd runtimeHealthCmd(client::Runtime runtime, bool activate, std::shared_ptr<client::Transport> source);

// "Runtime check failed: ..." or the ready text; a healthy check made to
// switch stores the profile as active and starts the switch.
term::Cmd handleRuntimeHealthResult(Model& m, const runtimeHealthResultMsg& msg);

// Stores the checked profile (with the base probed) as the active one,
// points the attach settings at it and starts the switch; refused, with
// nothing stored, for a profile without a socket path.
term::Cmd finishUseRuntime(Model& m, std::string_view name, const std::string& apiBase, const std::string& note);

// The configuration the switch connects with: the current one with the
// profile's base, token (the current one when it has none) and socket
// (the default socket when neither has one); NoStart for a runtime that is
// not on this machine.
client::Config runtimeSwitchConfig(const Model& m, const client::Runtime& runtime, std::string_view apiBase);

// Connects with the configuration and says hello on the new connection.
// The connection it replaces is left open: the update loop closes it once
// the new one is installed, so nothing of the old one reaches the
// interface as if it were current.
term::Cmd runtimeSwitchCmd(const Model& m, const client::Runtime& runtime, std::string_view apiBase,
                           std::string note);

// Whether the API base names this machine ("127.0.0.1", "localhost" or
// "[::1]" anywhere in it).
bool isLoopbackAPIBase(std::string_view apiBase);

}  // namespace ozmira::tui
