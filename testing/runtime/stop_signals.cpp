/*
 * Keeps stop requests pending until a thread waits for them, and turns writes to a closed peer
 * into plain errors.
 */
#include "runtime/stop_signals.h"

#include <pthread.h>

namespace ozmira::testruntime {

sigset_t blockStopSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  return stopSignals;
}

}  // namespace ozmira::testruntime
