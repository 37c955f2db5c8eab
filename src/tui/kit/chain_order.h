#pragma once

// The chains of one session in tree order.

#include <cstddef>
#include <string_view>
#include <vector>

#include "protocol/records.h"

namespace ozmira::tui {

// The chains carrying `sessionID`, depth first and parents before children,
// as positions in `chains`. A chain is a root when it has no parent or its
// parent is not among them; siblings (and roots) are ordered by created_at
// when both carry it, else by id in byte order. A later chain with an id
// already seen replaces the earlier one. Chains whose parent links form a
// cycle are left out.
std::vector<size_t> orderedChains(const std::vector<protocol::Chain>& chains, std::string_view sessionID);

}  // namespace ozmira::tui
