/*
 * Turns a byte count into short text, whole below 1024 and with one decimal above.
 */
#include "tui/kit/byte_size.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

namespace ozmira::tui {

std::string formatBytes(int64_t bytes) {
  static constexpr std::array<std::string_view, 5> units{"B", "KB", "MB", "GB", "TB"};
  if (bytes < 1024) return fmt::format("{}B", std::max<int64_t>(bytes, 0));
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  // The second condition stops at the last unit, so 2^50 gives 1024.0TB instead of indexing past
  // the array.
  while (value >= 1024 && unit + 1 < units.size()) {
    value /= 1024;
    ++unit;
  }
  return fmt::format("{:.1f}{}", value, units[unit]);
}

}  // namespace ozmira::tui
