#pragma once

// What Ctrl+Y and "/copy" copy from a chain: the latest reply, the code of
// the latest reply that holds a closed code fence, or one node by its
// sequence number.

#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"

namespace ozmira::tui {

// A text to copy and the label the status line names it by; both empty
// when there is nothing.
struct copyChoice {
  std::string text;
  std::string label;

  bool operator==(const copyChoice&) const = default;
};

// The content of the text's last closed ``` fence, trimmed; empty when that
// block is empty or no block was closed. A block left open is ignored.
std::string lastFencedCode(std::string_view text);

// The copy target the argument (trimmed, any case) names among the nodes:
// "code" the newest reply's code block ("latest code block"), a decimal
// number the oldest node with that sequence ("node #N", even when its text
// is empty); anything else, and a number no node has, the newest reply with
// text ("latest response"), else the newest node with text ("node #N").
copyChoice copyTargetIn(const std::vector<protocol::Node>& nodes, std::string_view argument);

}  // namespace ozmira::tui
