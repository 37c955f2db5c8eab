#pragma once

// Reading a folder for the "/attach" palette. A folder of a hundred
// thousand entries takes tens of milliseconds to read and index, so it is
// read by a command on a worker, never on the loop's thread.

#include <cstdint>
#include <string>

#include "term/cmd.h"

namespace ozmira::tui {

// Lists the folder: folderListingMsg carrying `request` and the folder's
// entries (none when it cannot be read).
term::Cmd listFolderCmd(std::string folder, uint64_t request);

}  // namespace ozmira::tui
