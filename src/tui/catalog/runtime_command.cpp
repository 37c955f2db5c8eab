/*
 * Turns the text after "/runtime" into an open panel or form, a status message or a command to
 * run. handleRuntimeCommand splits off the first word and dispatches on it; the add and ssh
 * branches go through a parser that yields either a profile or an error. An error's message
 * becomes the status, and only a parsed profile reaches saveRuntimeEntry. Both parsers take two
 * positional words first and leave the rest to applyFlags.
 */
#include "tui/catalog/runtime_command.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/format.h"
#include "client/tunnel.h"
#include "tui/catalog/runtime_form.h"
#include "tui/catalog/runtime_panel.h"
#include "tui/catalog/runtime_store_use.h"
#include "tui/catalog/runtime_switch.h"

namespace ozmira::tui {
namespace {

constexpr std::string_view kAddUsage =
    "usage: /runtime add <name> <api_base> [--token ...] [--socket ...] [--ssh-host ...] [--ssh-user ...] "
    "[--ssh-port N] [--remote-port N] [--local-port N]";
constexpr std::string_view kSSHUsage =
    "usage: /runtime ssh <name> <user@host|host> [--token ...] [--remote-port N] [--local-port N] [--ssh-port N] "
    "[--socket ...]";

// The flags after the first two words, in pairs; `ssh` limits them to what
// an SSH profile takes.
base::Result<> applyFlags(client::Runtime& runtime, const std::vector<std::string_view>& words, bool ssh) {
  // Words are consumed in pairs, so the word after a flag is its value even if it starts with
  // dashes. An odd count leaves the last flag without one.
  for (size_t i = 2; i < words.size(); i += 2) {
    const std::string_view flag = words[i];
    const bool hasValue = i + 1 < words.size();
    const std::string value = hasValue ? std::string(words[i + 1]) : "";
    auto port = [&](int64_t& field, int64_t fallback) -> base::Result<> {
      auto parsed = parseOptionalPort(value, fallback);
      if (!parsed) return base::fail(parsed.error().message());
      field = *parsed;
      return {};
    };
    // Has to run before port: a missing value is an empty string here, and parseOptionalPort would
    // accept that as the fallback, turning a bare "--ssh-port" into 22.
    auto need = [&](std::string_view name) -> base::Result<> {
      if (!hasValue) return base::fail(std::string(name) + " requires a value");
      return {};
    };
    base::Result<> applied;
    if (flag == "-t" || flag == "--token") {
      // The assignment doubles as the test: the field is written only if a value is present, and a
      // failure stays in applied for the check after the chain.
      if (applied = need("--token"); applied) runtime.APIToken = value;
    } else if (flag == "-s" || flag == "--socket") {
      if (applied = need("--socket"); applied) runtime.SocketPath = value;
    } else if (!ssh && flag == "--ssh-host") {
      if (applied = need("--ssh-host"); applied) runtime.SSHHost = value;
    } else if (!ssh && flag == "--ssh-user") {
      if (applied = need("--ssh-user"); applied) runtime.SSHUser = value;
    } else if (flag == "--ssh-port") {
      if (applied = need("--ssh-port"); applied) applied = port(runtime.SSHPort, 22);
    } else if (flag == "--remote-port") {
      if (applied = need("--remote-port"); applied) applied = port(runtime.RemoteAPIPort, 8000);
    } else if (flag == "--local-port") {
      if (applied = need("--local-port"); applied) applied = port(runtime.LocalPort, 0);
    } else {
      // With ssh set, "--ssh-host" and "--ssh-user" end here too, because the target word already
      // supplies both.
      return base::fail("unknown flag " + std::string(flag));
    }
    if (!applied) return applied;
  }
  return {};
}

// Reloads the store before looking up the active name. An empty name and a name without an entry
// give the same message.
void showActiveRuntime(Model& m) {
  reloadRuntimeStore(m);
  const auto active = m.runtimeStore.Active.empty() ? std::nullopt : m.runtimeStore.Get(m.runtimeStore.Active);
  if (!active) {
    m.status = "No active runtime configured";
    return;
  }
  m.status = "Runtime " + active->Name + " · " + active->DisplayMeta();
  if (auto tunnel = client::DefaultTunnelManager().Status(active->Name)) {
    m.status += fmt::format(" · tunnel :{}", tunnel->LocalPort);
  }
}

term::Cmd addFromArguments(Model& m, const base::Result<client::Runtime>& parsed) {
  if (!parsed) {
    m.status = parsed.error().message();
    return {};
  }
  // The false saves the profile without switching to it.
  return saveRuntimeEntry(m, *parsed, false);
}

}  // namespace

base::Result<client::Runtime> parseRuntimeAddArgs(std::string_view text) {
  const std::vector<std::string_view> words = base::splitFields(text);
  if (words.size() < 2) return base::fail(std::string(kAddUsage));
  client::Runtime runtime;
  runtime.Name = std::string(words[0]);
  runtime.APIBase = std::string(words[1]);
  if (auto applied = applyFlags(runtime, words, false); !applied) return base::fail(applied.error());
  return runtime;
}

base::Result<client::Runtime> parseRuntimeSSHAddArgs(std::string_view text) {
  const std::vector<std::string_view> words = base::splitFields(text);
  if (words.size() < 2) return base::fail(std::string(kSSHUsage));
  client::Runtime runtime;
  runtime.Name = std::string(words[0]);
  const std::string_view target = words[1];
  if (const size_t at = target.find('@'); at != std::string_view::npos) {
    runtime.SSHUser = std::string(target.substr(0, at));
    runtime.SSHHost = std::string(target.substr(at + 1));
  } else {
    runtime.SSHHost = std::string(target);
  }
  if (auto applied = applyFlags(runtime, words, true); !applied) return base::fail(applied.error());
  runtime.APIBase = runtime.TunnelAPIBase();
  return runtime;
}

term::Cmd handleRuntimeCommand(Model& m, std::string_view argument) {
  const std::string_view trimmed = base::trimSpace(argument);
  if (trimmed.empty()) {
    openRuntimePanel(m);
    return {};
  }
  const std::vector<std::string_view> words = base::splitFields(trimmed);
  const std::string sub = base::toLower(words.front());
  // trimmed starts with the first word, so that word's length is where the remainder begins. Only
  // sub is lower-cased; the remainder keeps its case for names, addresses and tokens.
  const std::string rest(base::trimSpace(trimmed.substr(words.front().size())));
  if (sub == "ls" || sub == "list") {
    openRuntimePanel(m);
  } else if (sub == "show" || sub == "status" || sub == "current") {
    showActiveRuntime(m);
  } else if (sub == "add") {
    if (rest.empty()) {
      openRuntimeForm(m, "direct");
      return {};
    }
    return addFromArguments(m, parseRuntimeAddArgs(rest));
  } else if (sub == "ssh" || sub == "tunnel") {
    if (rest.empty()) {
      openRuntimeForm(m, "ssh");
      return {};
    }
    return addFromArguments(m, parseRuntimeSSHAddArgs(rest));
  } else if (sub == "test" || sub == "ping" || sub == "check") {
    std::string name = rest;
    // Falls back to the active profile of the copy already in the model, without a reload. If
    // nothing has been loaded yet, the name stays empty and the usage line appears.
    if (name.empty() && !m.runtimeStore.Active.empty()) {
      if (auto active = m.runtimeStore.Get(m.runtimeStore.Active)) name = active->Name;
    }
    if (name.empty()) {
      m.status = "Usage: /runtime test <name>";
      return {};
    }
    return testRuntime(m, name, false);
  } else if (sub == "use" || sub == "switch") {
    if (rest.empty()) {
      m.status = "Usage: /runtime use <name>";
      return {};
    }
    // The whole remainder is the name, so "use my box" looks for "my box".
    return useRuntime(m, rest);
  } else if (sub == "rm" || sub == "del" || sub == "delete" || sub == "remove") {
    if (rest.empty()) {
      m.status = "Usage: /runtime remove <name>";
      return {};
    }
    removeRuntime(m, rest);
  } else if (words.size() == 1) {
    // A single unknown word is taken as a profile name, in the case it was typed. Subcommands
    // match first, so a profile called "list" is reached only through "use list".
    return useRuntime(m, words.front());
  } else {
    m.status = "Usage: /runtime [show|add|ssh|test|use|remove|list]";
  }
  return {};
}

}  // namespace ozmira::tui
