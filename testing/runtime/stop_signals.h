#pragma once

#include <csignal>

namespace ozmira::testruntime {

// Ignores SIGPIPE and blocks SIGTERM and SIGINT. Called on the main thread
// before any other starts, so every thread inherits the mask and only the
// main thread takes the signals, by sigwait on the set returned.
sigset_t blockStopSignals();

}  // namespace ozmira::testruntime
