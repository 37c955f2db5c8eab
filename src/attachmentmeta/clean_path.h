#pragma once

#include <string>
#include <string_view>

namespace ozmira::attachmentmeta {

// The shortest path naming the same file by lexical processing alone: runs
// of "/" become one, "." elements go, each ".." removes the element before
// it (or, at the root, itself), and no trailing "/" is left except for the
// root. An empty or fully cancelled relative path is ".".
std::string cleanPath(std::string_view path);

}  // namespace ozmira::attachmentmeta
