/*
 * Takes the client from one runtime to another in two background tasks, with the model updated
 * between them. testRuntime looks the profile up and starts the health task; its result goes to
 * handleRuntimeHealthResult, which for an activating check calls finishUseRuntime to save the
 * profile and start the connect task. The tasks work on captured copies and answer with a message,
 * so the model changes only in the functions that take it by non-const reference. Busy is claimed
 * before each task is handed out, and the health claim is released before the switch makes its
 * own.
 */
#include "tui/catalog/runtime_switch.h"

#include <fmt/format.h>

#include "base/context.h"
#include "base/format.h"
#include "client/connect.h"
#include "client/methods.h"
#include "client/runtime_health.h"
#include "client/tunnel.h"
#include "tui/catalog/runtime_store_use.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {
namespace {

// One budget for the whole check: preparing the connection and probing share a context, so 12
// seconds spent on a tunnel leave 8 for the probe.
constexpr auto kHealthDeadline = std::chrono::seconds(20);
constexpr auto kConnectDeadline = std::chrono::seconds(35);
// Counted from the end of the connect, not from its start, so the two limits of a switch add up to
// 65 seconds.
constexpr auto kHelloDeadline = std::chrono::seconds(30);

// The name is trimmed before quoting: " ghost " gives: runtime "ghost" not found.
std::string notFound(std::string_view name) {
  return "runtime " + base::quote(base::trimSpace(name)) + " not found";
}

// Begins with a space because it is appended directly to the profile's name.
constexpr char kNoSocketPath[] = " has no socket path · add it again with -s <socket> to reach its runtime";

// The switch dials the profile's own socket: with none, it would dial the
// current connection's and report the profile active while talking to
// another runtime.
bool refuseWithoutSocket(Model& m, const client::Runtime& runtime) {
  // A path made only of blanks counts as none.
  if (!base::trimSpace(runtime.SocketPath).empty()) return false;
  reportFailure(m, "Runtime " + runtime.Name + kNoSocketPath, {modeRuntime, modeRuntimeForm});
  return true;
}

bool runtimePanelOpen(const Model& m) { return m.mode == modeRuntime || m.mode == modeRuntimeForm; }

// Empty for a profile without an SSH host. Otherwise the port and the remote end come from the
// tunnel manager's status for this name, and the plain ready text stands in when it has no status
// to give.
std::string tunnelNote(const client::Runtime& runtime) {
  if (base::trimSpace(runtime.SSHHost).empty()) return "";
  if (auto tunnel = client::DefaultTunnelManager().Status(runtime.Name)) {
    return fmt::format(" · ssh tunnel :{} → {}", tunnel->LocalPort, tunnel->Remote);
  }
  return " · ssh tunnel ready";
}

}  // namespace

bool isLoopbackAPIBase(std::string_view apiBase) {
  const std::string base = base::toLower(base::trimSpace(apiBase));
  return base.find("127.0.0.1") != std::string::npos || base.find("localhost") != std::string::npos ||
         base.find("[::1]") != std::string::npos;
}

term::Cmd testRuntime(Model& m, std::string_view name, bool activate) {
  if (m.busy) return {};
  // Read anew so that the lookup sees the profile file as it is now. This comes after the busy
  // test, so a refused call touches neither the store nor the status.
  reloadRuntimeStore(m);
  const auto runtime = m.runtimeStore.Get(name);
  if (!runtime) {
    m.status = notFound(name);
    return {};
  }
  // Only a switch needs the socket; a plain test talks to the API base alone and may go on without
  // one.
  if (activate && refuseWithoutSocket(m, *runtime)) return {};
  claimBusy(m, busyAction::runtimeHealth);
  m.status = (activate ? "Connecting runtime " : "Testing runtime ") + runtime->Name + "...";
  return runtimeHealthCmd(*runtime, activate, m.transport);
}

term::Cmd useRuntime(Model& m, std::string_view name) { return testRuntime(m, name, true); }

// The profile is taken by value and moved into the task, so later reloads of the model's store
// cannot change what is being checked.
term::Cmd runtimeHealthCmd(client::Runtime runtime, bool activate, std::shared_ptr<client::Transport> source) {
  return term::Cmd("runtimeHealth", [runtime = std::move(runtime), activate, source = std::move(source)]() -> term::Msg {
    runtimeHealthResultMsg msg;
    msg.name = runtime.Name;
    msg.activate = activate;
    msg.source = source;
    const base::Context ctx = base::Context::background().withTimeout(kHealthDeadline);
    auto prepared = client::PrepareRuntimeConnection(ctx, &client::DefaultTunnelManager(), runtime);
    if (!prepared) {
      msg.err = prepared.error();
      return msg;
    }
    // Set before the probe, so a failed health check still carries the base it tried; only a
    // failed preparation leaves it empty.
    msg.apiBase = *prepared;
    const client::RuntimeHealth health = client::ProbeRuntimeHealth(ctx, *prepared, runtime.APIToken);
    if (!health.OK) {
      const std::string message = base::trimSpace(health.Message).empty() ? "health check failed" : health.Message;
      msg.err = base::Error(fmt::format("{} ({})", message, *prepared));
      return msg;
    }
    msg.note = tunnelNote(runtime);
    msg.status = fmt::format("Runtime {} healthy · {} · {}{}", runtime.Name, *prepared, health.Message, msg.note);
    return msg;
  });
}

term::Cmd handleRuntimeHealthResult(Model& m, const runtimeHealthResultMsg& msg) {
  // Released before the outcome is looked at: a failure must not leave the model busy, and
  // finishUseRuntime claims busy again for the switch.
  releaseBusy(m, busyAction::runtimeHealth);
  if (msg.err) {
    reportFailure(m, "Runtime check failed: " + msg.err->message(), {modeRuntime, modeRuntimeForm});
    return {};
  }
  m.status = msg.status;
  if (!msg.apiBase.empty()) m.attachAPIBase = msg.apiBase;
  if (msg.activate && !msg.name.empty()) return finishUseRuntime(m, msg.name, msg.apiBase, msg.note);
  return {};
}

term::Cmd finishUseRuntime(Model& m, std::string_view name, const std::string& apiBase, const std::string& note) {
  // The check ran in the background, so the profile may have been removed or edited since it
  // started. The lookup and the socket test are therefore repeated on fresh data.
  reloadRuntimeStore(m);
  auto runtime = m.runtimeStore.Get(name);
  if (!runtime) {
    m.status = notFound(name);
    return {};
  }
  if (refuseWithoutSocket(m, *runtime)) return {};
  // The base that answered the probe replaces the stored one; a blank base leaves the profile as
  // it was.
  if (!base::trimSpace(apiBase).empty()) {
    runtime->APIBase = apiBase;
    if (auto added = m.runtimeStore.Add(*runtime); !added) {
      reportFailure(m, added.error().message(), {modeRuntime, modeRuntimeForm});
      return {};
    }
  }
  // Marking active and saving come before the token and socket settings change, so a failure in
  // either returns without starting a switch.
  if (auto active = m.runtimeStore.SetActive(runtime->Name); !active) {
    reportFailure(m, active.error().message(), {modeRuntime, modeRuntimeForm});
    return {};
  }
  if (auto saved = client::SaveRuntimeStore(client::DefaultRuntimesPath(), m.runtimeStore); !saved) {
    reportFailure(m, "Save failed: " + saved.error().message(), {modeRuntime, modeRuntimeForm});
    return {};
  }
  const client::Runtime active = m.runtimeStore.ActiveRuntime().value_or(*runtime);
  m.attachAPIBase = client::firstNonEmptyString({apiBase, active.APIBase});
  m.attachAPIToken = active.APIToken;
  if (!base::trimSpace(active.SocketPath).empty()) {
    m.attachSocket = active.SocketPath;
  } else if (base::trimSpace(m.attachSocket).empty()) {
    m.attachSocket = m.attachConfig.SocketPath;
  }
  m.status = "Switching to runtime " + active.Name + " · " + m.attachAPIBase + note + "...";
  // A switch started from the form ends in modeRuntime too; with neither mode open, the mode stays
  // as it is.
  if (runtimePanelOpen(m)) {
    m.mode = modeRuntime;
    clampRuntimeSelection(m);
  }
  claimBusy(m, busyAction::runtimeSwitch);
  return runtimeSwitchCmd(m, active, m.attachAPIBase, note);
}

client::Config runtimeSwitchConfig(const Model& m, const client::Runtime& runtime, std::string_view apiBase) {
  // Starts from a copy of the current configuration, so settings the profile says nothing about
  // carry over, NoStart included: once true, it is not reset here.
  client::Config cfg = m.attachConfig;
  cfg.APIBase = client::firstNonEmptyString({apiBase, runtime.APIBase, cfg.APIBase});
  cfg.APIToken = client::firstNonEmptyString({runtime.APIToken, cfg.APIToken});
  if (!base::trimSpace(runtime.SocketPath).empty()) cfg.SocketPath = runtime.SocketPath;
  if (base::trimSpace(cfg.SocketPath).empty()) cfg.SocketPath = defaultOzmiraCodeSocket();
  if (base::trimSpace(cfg.CWD).empty()) cfg.CWD = m.cwd;
  cfg.RuntimeProfile = runtime.Name;
  if (!isLoopbackAPIBase(cfg.APIBase) || !base::trimSpace(runtime.SSHHost).empty()) cfg.NoStart = true;
  return cfg;
}

term::Cmd runtimeSwitchCmd(const Model& m, const client::Runtime& runtime, std::string_view apiBase,
                           std::string note) {
  client::Config cfg = runtimeSwitchConfig(m, runtime, apiBase);
  // The configuration is resolved before the task exists and captured by value, so the task does
  // not read the model while the interface keeps using it.
  return term::Cmd("runtimeSwitch", [cfg = std::move(cfg), name = runtime.Name, note = std::move(note),
                                     old = m.transport]() -> term::Msg {
    runtimeSwitchResultMsg msg;
    msg.name = name;
    msg.apiBase = cfg.APIBase;
    msg.note = note;
    msg.source = old;
    auto connected = client::Connect(base::Context::background().withTimeout(kConnectDeadline), cfg);
    if (!connected) {
      msg.err = connected.error();
      return msg;
    }
    auto hello = client::hello(connected->get(), base::Context::background().withTimeout(kHelloDeadline), cfg.CWD);
    // The new connection is closed here because the failure message carries no transport, which
    // leaves the receiver nothing to close.
    if (!hello) {
      (void)(*connected)->Close();
      msg.err = hello.error();
      return msg;
    }
    msg.apiToken = cfg.APIToken;
    msg.socket = cfg.SocketPath;
    msg.transport = std::move(*connected);
    msg.hello = std::move(*hello);
    msg.cfg = cfg;
    return msg;
  });
}

}  // namespace ozmira::tui
