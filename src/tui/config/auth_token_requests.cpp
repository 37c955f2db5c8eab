/*
 * Wraps the two token calls as commands that report success or failure in a single message.
 * Command and message share ownership of the transport, so it stays alive during the call and the
 * receiver can tell which connection answered.
 */
#include "tui/config/auth_token_requests.h"

#include <utility>

#include "base/context.h"
#include "client/methods.h"

namespace ozmira::tui {
namespace {

// Each method's deadline counts from the call, made when the command runs.
const base::Context& authTokenCallContext() {
  // Initialised once, even if commands first run on several threads, and alive for every later
  // call that holds the reference.
  static const base::Context background = base::Context::background();
  return background;
}

}  // namespace

term::Cmd loadAuthTokenStatusCmd(std::shared_ptr<client::Transport> transport, authTokenStatusAsked asked) {
  return term::Cmd("loadAuthTokenStatus", [transport = std::move(transport), asked]() -> term::Msg {
    auto status = client::loadAuthTokenStatus(transport.get(), authTokenCallContext());
    // The status is left default-constructed here, so a receiver has to look at err first.
    if (!status) return authTokenStatusResultMsg{{}, status.error(), transport, asked};
    return authTokenStatusResultMsg{std::move(*status), std::nullopt, transport, asked};
  });
}

term::Cmd regenerateAuthTokenCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("regenerateAuthToken", [transport = std::move(transport)]() -> term::Msg {
    auto result = client::regenerateAuthToken(transport.get(), authTokenCallContext());
    if (!result) return authTokenRegenerateResultMsg{{}, result.error(), transport};
    return authTokenRegenerateResultMsg{std::move(*result), std::nullopt, transport};
  });
}

}  // namespace ozmira::tui
