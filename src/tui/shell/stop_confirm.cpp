#include "tui/shell/stop_confirm.h"

#include "tui/shell/request_commands.h"

namespace ozmira::tui {

term::Cmd handleWorkingChainEsc(Model& m) {
  const auto now = m.now();
  const bool armed = m.stopConfirmUntil != std::chrono::steady_clock::time_point{};
  if (armed && now < m.stopConfirmUntil) {
    m.stopConfirmUntil = {};
    return stopFocusedChain(m);
  }
  m.stopConfirmUntil = now + kStopConfirmWindow;
  m.status = "Press Esc again to stop this chain · Esc within 2s confirms";
  return {};
}

term::Cmd stopFocusedChain(Model& m) {
  claimBusy(m, busyAction::stop);
  m.status = "Stopping current chain...";
  protocol::StopChainParams params;
  params.ChainID = m.chainID;
  params.CWD = m.cwd;
  return stopChainCmd(m.transport, std::move(params));
}

}  // namespace ozmira::tui
