#pragma once

// The API token's two requests ("auth.token.status", always asking for the
// token itself, and "auth.token.regenerate") and what they report back.

#include <memory>
#include <optional>

#include "base/error.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"

namespace ozmira::tui {

struct authTokenStatusResultMsg {
  protocol::AuthTokenStatus status;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

struct authTokenRegenerateResultMsg {
  protocol::AuthTokenRegenerateResult result;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// "auth.token.status" with the token revealed: authTokenStatusResultMsg.
term::Cmd loadAuthTokenStatusCmd(std::shared_ptr<client::Transport> transport);

// "auth.token.regenerate": authTokenRegenerateResultMsg.
term::Cmd regenerateAuthTokenCmd(std::shared_ptr<client::Transport> transport);

}  // namespace ozmira::tui
