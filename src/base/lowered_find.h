#pragma once

// Finding a lower-cased query in text without lower-casing a copy of it: a
// search over megabytes costs one pass over their bytes and no allocation,
// and a query that occurs early stops there.

#include <cstddef>
#include <span>
#include <string_view>

namespace ozmira::base {

// Where the pieces, each lower-cased as toLower does it and joined, first
// hold `lowered`, among the matches that start in a character at or after
// offset `from` (0, or an offset this function gave) of the pieces joined
// as given. The answer is the offset of the character the match starts in,
// so a query that extends this one can go on from there; npos when there
// is none. An empty `lowered` is found at `from`.
//   findLowered({"Tool", " ", "BASH"}, "l b") == 3
size_t findLowered(std::span<const std::string_view> pieces, std::string_view lowered, size_t from = 0);

}  // namespace ozmira::base
