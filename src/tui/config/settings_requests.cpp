/*
 * Wraps the two settings requests as commands that make the client call when they run and report
 * success or failure in one message type each. Each lambda holds a share of the transport, which
 * keeps it alive until the command is gone, and hands it back as the message's source.
 */
#include "tui/config/settings_requests.h"

#include <utility>

#include "base/context.h"
#include "client/methods.h"

namespace ozmira::tui {
namespace {

// Each method's deadline counts from the call, made when the command runs.
const base::Context& settingsCallContext() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const base::Context background = base::Context::background();
  return background;
}

}  // namespace

term::Cmd loadSettingsCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("loadSettings", [transport = std::move(transport)]() -> term::Msg {
    auto schema = client::loadConfigSchema(transport.get(), settingsCallContext());
    if (!schema) return settingsSchemaResultMsg{{}, schema.error(), transport};
    return settingsSchemaResultMsg{std::move(schema->Modules), std::nullopt, transport};
  });
}

term::Cmd updateSettingCmd(std::shared_ptr<client::Transport> transport, std::string key, base::json::Value value) {
  return term::Cmd("updateSetting",
                   [transport = std::move(transport), key = std::move(key), value = std::move(value)]() -> term::Msg {
                     // The lambda isn't mutable, so its captures are const and can't be moved
                     // from. The request and the message each get their own copy of the value.
                     protocol::ConfigUpdateParams params{key, base::json::deepCopy(value)};
                     auto updated = client::updateConfig(transport.get(), settingsCallContext(), params);
                     std::optional<base::Error> err;
                     if (!updated) err = updated.error();
                     return settingUpdateResultMsg{key, base::json::deepCopy(value), std::move(err), transport};
                   });
}

}  // namespace ozmira::tui
