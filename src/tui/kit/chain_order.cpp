#include "tui/kit/chain_order.h"

#include <map>
#include <string>

namespace ozmira::tui {
namespace {

bool carriesTime(const protocol::Chain& chain) { return chain.CreatedAt && !chain.CreatedAt->isZero(); }

bool before(const protocol::Chain& a, const protocol::Chain& b) {
  if (carriesTime(a) && carriesTime(b) && *a.CreatedAt != *b.CreatedAt) return *a.CreatedAt < *b.CreatedAt;
  return a.ID < b.ID;
}

// A stable insertion sort: the order above is not transitive when only some
// chains carry a time, which the standard sorts do not allow; this one gives
// a fixed result for any comparison. Sibling lists are short and usually
// arrive in order already.
void sortSiblings(std::vector<const protocol::Chain*>& chains) {
  for (std::size_t i = 1; i < chains.size(); ++i) {
    const protocol::Chain* chain = chains[i];
    std::size_t j = i;
    while (j > 0 && before(*chain, *chains[j - 1])) {
      chains[j] = chains[j - 1];
      --j;
    }
    chains[j] = chain;
  }
}

}  // namespace

std::vector<size_t> orderedChains(const std::vector<protocol::Chain>& chains, std::string_view sessionID) {
  std::map<std::string, const protocol::Chain*, std::less<>> byID;
  for (const protocol::Chain& chain : chains) {
    if (chain.SessionID == sessionID) byID[chain.ID] = &chain;
  }

  std::vector<const protocol::Chain*> roots;
  std::map<std::string_view, std::vector<const protocol::Chain*>> children;
  for (const auto& [id, chain] : byID) {
    const std::string parent = chain->ParentChainID.value_or("");
    if (parent.empty() || !byID.contains(parent)) {
      roots.push_back(chain);
    } else {
      children[byID.find(parent)->first].push_back(chain);
    }
  }
  sortSiblings(roots);
  for (auto& [parent, list] : children) sortSiblings(list);

  // Pre-order walk with an explicit stack, so a deep tree cannot exhaust
  // the call stack.
  std::vector<size_t> ordered;
  std::vector<const protocol::Chain*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const protocol::Chain* chain = stack.back();
    stack.pop_back();
    ordered.push_back(static_cast<size_t>(chain - chains.data()));
    const auto it = children.find(chain->ID);
    if (it != children.end()) stack.insert(stack.end(), it->second.rbegin(), it->second.rend());
  }
  return ordered;
}

}  // namespace ozmira::tui
