#pragma once

// Counting bytes through texts of megabytes, 64 bytes at a time: a search
// call per byte found costs more than the bytes between on short lines.

#include <cstddef>
#include <string_view>

namespace ozmira::text {

// Where the n-th byte equal to `a` or `b` lies in text[from, limit), n
// counted down by those found before it; npos when there are fewer (n then
// holds how many more were wanted).
std::size_t nthByteOf(std::string_view text, std::size_t from, std::size_t limit, char a, char b, std::size_t& n);

}  // namespace ozmira::text
