/*
 * Carries what the transport's event channel delivers to the loop as messages, each holding the
 * transport it came from, which isCurrentTransport later compares with the one in the state. The
 * remaining functions read or fill the state directly.
 */
#include "tui/state/model.h"

#include <utility>

#include "base/context.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {

term::Cmd waitEventCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("waitEvent", [transport = std::move(transport)]() -> term::Msg {
    auto received = transport->Events().receive(base::Context::background());
    if (!received) return disconnectedMsg{transport};
    return pushedEventMsg(std::move(*received), transport);
  });
}

eventMsg pushedEventMsg(protocol::Response&& pushed, std::shared_ptr<client::Transport> source) {
  eventMsg msg{std::move(pushed.ID), std::move(pushed.Result), std::move(pushed.Error), pushed.Event, {},
               std::move(source)};
  // Decoding comes last because it consumes the response; Event was copied above, not moved, so it
  // is still there to decode by.
  msg.Data = client::decodeEvent(std::move(pushed));
  return msg;
}

std::string_view spinnerGlyph(const Model& m) {
  const int64_t n = static_cast<int64_t>(spinnerFrames.size());
  // The second remainder keeps a negative frame in range: with ten frames, -1 gives -1, then 9.
  return spinnerFrames[static_cast<size_t>(((m.spinnerFrame % n) + n) % n)];
}

bool isCurrentTransport(const Model& m, const std::shared_ptr<client::Transport>& source) {
  return source == m.transport;
}

void takeHelloLists(Model& m, const protocol::HelloResult& hello) {
  m.sessions = hello.Sessions;
  m.chains = hello.Chains;
  m.models = hello.Models;
  m.modelPurposes = hello.ModelPurposes;
  m.providers = hello.Providers;
  m.current = hello.CurrentModel;
  m.workspaceContext = hello.WorkspaceContext;
}

}  // namespace ozmira::tui
