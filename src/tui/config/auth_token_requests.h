#pragma once

// The API token's two requests ("auth.token.status", always asking for the
// token itself, and "auth.token.regenerate") and what they report back.

#include <cstdint>
#include <memory>
#include <optional>

#include "base/error.h"
#include "client/transport.h"
#include "protocol/records.h"
#include "term/cmd.h"

namespace ozmira::tui {

// Who asked for a token status: the shell on its own behalf (opening the
// settings panel, a schema load, the panel's reload), or a key of the token
// row, which holds `busy` until the answer.
enum class authTokenStatusAsked : uint8_t { inBackground, byUser };

struct authTokenStatusResultMsg {
  protocol::AuthTokenStatus status;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
  authTokenStatusAsked asked = authTokenStatusAsked::inBackground;
};

struct authTokenRegenerateResultMsg {
  protocol::AuthTokenRegenerateResult result;
  std::optional<base::Error> err;
  std::shared_ptr<client::Transport> source;
};

// "auth.token.status" with the token revealed: authTokenStatusResultMsg,
// which names who asked.
term::Cmd loadAuthTokenStatusCmd(std::shared_ptr<client::Transport> transport,
                                 authTokenStatusAsked asked = authTokenStatusAsked::inBackground);

// "auth.token.regenerate": authTokenRegenerateResultMsg.
term::Cmd regenerateAuthTokenCmd(std::shared_ptr<client::Transport> transport);

}  // namespace ozmira::tui
