#pragma once

// Byte counts as the panels show them.

#include <cstdint>
#include <string>

namespace ozmira::tui {

// A byte count in units of 1024: "0B", "1023B", "1.5KB", ... "1024.0TB";
// negative counts as 0.
std::string formatBytes(int64_t bytes);

}  // namespace ozmira::tui
