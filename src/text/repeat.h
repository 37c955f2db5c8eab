#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace ozmira::text {

// piece written `times` times over; empty for times of 0 or less.
inline std::string repeat(std::string_view piece, int times) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(std::max(times, 0)));
  for (int i = 0; i < times; ++i) out.append(piece);
  return out;
}

// n blanks; empty for n of 0 or less.
inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

}  // namespace ozmira::text
