#pragma once

#include <cstddef>
#include <vector>

namespace ozmira::term {

// Copies the first line of src[0, n) (the bytes before the first '\n', or
// all n when there is none) to dst and returns its length. Finding the line
// end and copying happen in one pass over the bytes. dst must have room for
// all n bytes: the bytes after the line may be written too.
using LineCopy = std::size_t (*)(char* dst, const char* src, std::size_t n);

// The fastest way this processor has, chosen when the program loads.
extern const LineCopy copyLine;

// Every way this processor can run, fastest first.
std::vector<LineCopy> supportedLineCopies();

}  // namespace ozmira::term
