#pragma once

#include "base/error.h"
#include "client/runtime_store.h"

namespace ozmira::client {

// Refuses an SSH host or user that ssh could read as something other than a
// destination: one that begins with "-" (it would be taken for an option,
// and options can run commands) or holds white space or control characters.
// The runtime's texts are taken as they stand, so call it on a normalised
// profile.
base::Result<> checkSSHTarget(const Runtime& runtime);

}  // namespace ozmira::client
