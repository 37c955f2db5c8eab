#include "tui/state/busy.h"

#include "tui/state/model.h"

namespace ozmira::tui {

void claimBusy(Model& m, busyAction action) {
  if (!m.busy) m.busyHolders.clear();  // claims of a guard since dropped (a lost connection) are void
  m.busyHolders.insert(action);
  m.busy = true;
}

void releaseBusy(Model& m, busyAction action) {
  if (!m.busy || m.busyHolders.erase(action) == 0) return;
  m.busy = !m.busyHolders.empty();
}

}  // namespace ozmira::tui
