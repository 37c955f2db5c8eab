#pragma once

// Who holds the shell's `busy` guard. An action that sends a request the
// shell waits for claims the guard under its own name; only the result of
// that request releases the claim. A result nobody claimed for (a list
// load, a status refresh) leaves the guard to the action that holds it, so
// a second Enter during a send is still refused.

#include <cstdint>

namespace ozmira::tui {

class Model;

enum class busyAction : uint8_t {
  send,
  resume,
  stop,
  shutdown,
  modelSelect,
  providerAdd,
  providerUpdate,
  providerSync,
  runtimeHealth,
  runtimeSwitch,
  updateCheck,
  updateApply,
  settingUpdate,
  authTokenStatus,
  authTokenRegenerate,
  pluginAction,
  skillAction,
  applicationAction,
};

// Sets `busy` on the action's behalf. An action started while another
// holds the guard holds it too: `busy` lasts until both have their results.
void claimBusy(Model& m, busyAction action);

// The action's result has come: its claim ends, and `busy` with it once no
// other action holds one. Nothing when the action holds no claim.
void releaseBusy(Model& m, busyAction action);

}  // namespace ozmira::tui
