#pragma once

// Nodes and events for tests of the node store and the timeline.

#include <string>

#include "base/json.h"
#include "base/record.h"
#include "protocol/records.h"
#include "tui/state/model.h"

namespace ozmira::tui::testing_node {

inline protocol::Node node(std::string chain, std::string id, int64_t sequence, std::string type = "transmission",
                           base::json::Object content = {{"text", "some text"}}) {
  protocol::Node n;
  n.ChainID = std::move(chain);
  n.ID = std::move(id);
  n.Sequence = sequence;
  n.NodeType = std::move(type);
  n.Content = std::move(content);
  return n;
}

// The node.appended event of a node, as the transport delivers it.
inline eventMsg appended(const protocol::Node& n, std::shared_ptr<client::Transport> source) {
  protocol::Response pushed;
  pushed.Event = "node.appended";
  pushed.Data = *base::json::parse(base::json::encode(n));
  return pushedEventMsg(std::move(pushed), std::move(source));
}

}  // namespace ozmira::tui::testing_node
