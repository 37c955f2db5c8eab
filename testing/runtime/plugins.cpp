/*
 * Keeps the plugin records in memory and answers requests that list or change them. fromJson
 * checks and stores the records, answer picks the method, and act edits the matching record in
 * place, so a later list shows the change. Both paths hold mu_ while they use the records.
 */
#include "runtime/plugins.h"

#include <fmt/format.h>

#include "runtime/params.h"

namespace ozmira::testruntime {

Expected<std::shared_ptr<Plugins>> Plugins::fromJson(const json& spec) {
  auto records = namedRecords(spec, "plugins", "id");
  if (!records) return std::unexpected(records.error());
  auto plugins = std::make_shared<Plugins>();
  plugins->plugins_ = std::move(*records);
  return plugins;
}

std::optional<Reply> Plugins::answer(std::string_view method, const json& params) {
  if (method == "plugins.list") {
    std::lock_guard guard(mu_);
    return resultReply(plugins_);
  }
  for (std::string_view action : {"enable", "disable", "reload"}) {
    if (method == fmt::format("plugins.{}", action)) return act(action, params);
  }
  return std::nullopt;
}

Reply Plugins::act(std::string_view action, const json& params) {
  auto id = textParam(params, "id");
  if (!id) return errorReply("invalid_params", fmt::format("plugins.{} needs id (text)", action));
  std::lock_guard guard(mu_);
  for (auto& plugin : plugins_) {
    // Ids are not checked for duplicates; the first match is the one changed.
    if (plugin["id"] != *id) continue;
    // A record without "is_enabled" counts as disabled here.
    if (action == "reload" && !isTrue(plugin, "is_enabled")) {
      return errorReply("invalid_state", fmt::format("plugin {} is disabled; enable it before reloading", *id));
    }
    // A reload ends in the same state as an enable: is_enabled true and status "running".
    const bool enabled = action != "disable";
    plugin["is_enabled"] = enabled;
    plugin["status"] = enabled ? "running" : "stopped";
    // Any action that succeeds, disable included, clears the record's earlier error.
    plugin.erase("error_msg");
    return resultReply({{"status", plugin["status"]}, {"id", *id}});
  }
  return errorReply("not_found", fmt::format("plugin {:?} not found", *id));
}

}  // namespace ozmira::testruntime
