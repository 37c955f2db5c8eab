#pragma once

// Sessions and chains for tests of focus, the sidebar and the keys.

#include <optional>
#include <string>

#include "protocol/records.h"

namespace ozmira::tui::testing_conversation {

inline protocol::Session session(std::string id, std::string rootChain, std::string title) {
  protocol::Session s;
  s.ID = std::move(id);
  s.ChainID = std::move(rootChain);
  s.CWD = "/work/project";
  s.Title = std::move(title);
  return s;
}

// A chain of a session; a child when parent is given. Siblings are ordered
// by id, so tests name them in the order they want.
inline protocol::Chain chain(std::string id, std::string sessionID, std::optional<std::string> parent = std::nullopt) {
  protocol::Chain c;
  c.ID = std::move(id);
  c.SessionID = std::move(sessionID);
  c.Depth = parent ? 2 : 1;
  c.ParentChainID = std::move(parent);
  c.Purpose = "work on " + c.ID;
  return c;
}

}  // namespace ozmira::tui::testing_conversation
