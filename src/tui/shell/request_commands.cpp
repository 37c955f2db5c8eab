/*
 * Wraps client calls in commands whose closures own the transport pointer and the parameters, so a
 * command can outlive the caller that built it. When it runs, the closure makes its call, errorOf
 * and valueOf split the outcome into an optional error and a plain value, and both go into one
 * message. The reader of that message has to look at the error first, because a failed call still
 * carries a default value. The shutdown tick at the end makes no call and holds no transport.
 */
#include "tui/shell/request_commands.h"

#include <utility>

#include "base/context.h"
#include "client/methods.h"
#include "tui/state/model.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

// Each method's deadline counts from the call, made when the command runs.
const base::Context& unbounded() {
  // Built on first use and shared from then on; the language initialises a local static once even
  // if several threads arrive together.
  static const base::Context background = base::Context::background();
  return background;
}

template <typename T>
std::optional<base::Error> errorOf(const base::Result<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

// Gives a default T on failure, so an empty list alone does not tell a failed load from an empty
// one. Callers take errorOf first, before the result is given up here.
template <typename T>
T valueOf(base::Result<T>&& result) {
  return result ? std::move(*result) : T{};
}

}  // namespace

term::Cmd loadChainsCmd(std::shared_ptr<client::Transport> transport, std::string cwd) {
  return term::Cmd("loadChains", [transport = std::move(transport), cwd = std::move(cwd)]() -> term::Msg {
    auto chains = client::listChains(transport.get(), unbounded(), cwd);
    auto err = errorOf(chains);
    // The closure is not mutable, so its captured transport is const and is copied into the
    // message, sharing ownership.
    return chainsResultMsg{valueOf(std::move(chains)), std::move(err), transport};
  });
}

term::Cmd loadHistoryCmd(std::shared_ptr<client::Transport> transport, std::string chainID) {
  return term::Cmd("loadHistory", [transport = std::move(transport), chainID = std::move(chainID)]() -> term::Msg {
    auto nodes = client::loadHistory(transport.get(), unbounded(), chainID);
    auto err = errorOf(nodes);
    return historyResultMsg{chainID, valueOf(std::move(nodes)), std::move(err), transport};
  });
}

term::Cmd loadOlderHistoryCmd(std::shared_ptr<client::Transport> transport, std::string chainID, int64_t beforeSeq) {
  return term::Cmd("loadOlderHistory",
                   [transport = std::move(transport), chainID = std::move(chainID), beforeSeq]() -> term::Msg {
                     auto page = client::loadOlderHistory(transport.get(), unbounded(), chainID, beforeSeq);
                     auto err = errorOf(page);
                     // Unpacked first because the message takes two of its fields; after a failure
                     // the page is a default one.
                     protocol::NodesPageResult result = valueOf(std::move(page));
                     return olderHistoryResultMsg{chainID, std::move(result.Nodes), result.ReachedStart,
                                                  std::move(err), transport};
                   });
}

term::Cmd sendMessageCmd(std::shared_ptr<client::Transport> transport, protocol::SendMessageParams params) {
  return term::Cmd("sendMessage", [transport = std::move(transport), params = std::move(params)]() -> term::Msg {
    auto sent = client::sendMessage(transport.get(), unbounded(), params);
    auto err = errorOf(sent);
    return sendResultMsg{valueOf(std::move(sent)), std::move(err), transport};
  });
}

term::Cmd resumeCmd(std::shared_ptr<client::Transport> transport, protocol::ResumeParams params) {
  return term::Cmd("resume", [transport = std::move(transport), params = std::move(params)]() -> term::Msg {
    auto resumed = client::resumeSession(transport.get(), unbounded(), params);
    auto err = errorOf(resumed);
    return resumeResultMsg{valueOf(std::move(resumed)), std::move(err), transport};
  });
}

term::Cmd stopChainCmd(std::shared_ptr<client::Transport> transport, protocol::StopChainParams params) {
  return term::Cmd("stopChain", [transport = std::move(transport), params = std::move(params)]() -> term::Msg {
    auto stopped = client::stopChain(transport.get(), unbounded(), params);
    auto err = errorOf(stopped);
    return stopResultMsg{valueOf(std::move(stopped)), std::move(err), transport};
  });
}

term::Cmd shutdownCmd(std::shared_ptr<client::Transport> transport) {
  return term::Cmd("shutdown", [transport = std::move(transport)]() -> term::Msg {
    // No value is passed on, so success is simply a message without an error.
    return shutdownResultMsg{errorOf(client::shutdownDaemon(transport.get(), unbounded())), transport};
  });
}

term::Cmd shutdownQuitCmd() {
  return term::Tick(kShutdownQuitDelay, [](auto) { return term::Msg(shutdownQuitMsg{}); }, "shutdownQuit");
}

}  // namespace ozmira::tui
