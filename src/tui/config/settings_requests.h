#pragma once

// The settings requests ("config.schema" and "config.update"), shared by
// the settings and memory panels, and what they report back.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"

namespace ozmira::tui {

struct settingsSchemaResultMsg {
  std::vector<protocol::ConfigModule> modules;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// `value` is the value that was sent, not the reply's.
struct settingUpdateResultMsg {
  std::string key;
  base::json::Value value;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// "config.schema": settingsSchemaResultMsg.
term::Cmd loadSettingsCmd(std::shared_ptr<client::Transport> transport);

// "config.update" of one field: settingUpdateResultMsg.
term::Cmd updateSettingCmd(std::shared_ptr<client::Transport> transport, std::string key, base::json::Value value);

}  // namespace ozmira::tui
