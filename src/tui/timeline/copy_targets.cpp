/*
 * Picks the text to copy from a list of nodes that runs from oldest to newest. copyTargetIn reads
 * the argument as "code", then as a sequence number, and otherwise falls back to the latest text,
 * with nodes of type "transmission" tried before the rest. For "code" it relies on lastFencedCode,
 * whose empty result means that the search moves on to an older reply.
 */
#include "tui/timeline/copy_targets.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "base/format.h"
#include "text/lines.h"
#include "tui/kit/node_text.h"

namespace ozmira::tui {
namespace {

// A whole decimal integer with an optional sign; none for anything else,
// and for one past the 64-bit range.
std::optional<int64_t> decimal(std::string_view text) {
  // from_chars takes a minus sign but not a plus, so the plus is removed by hand.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The second test turns down a number with something after it, such as "3x", which from_chars
  // would otherwise read as 3.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string nodeLabel(int64_t sequence) { return "node #" + std::to_string(sequence); }

}  // namespace

std::string lastFencedCode(std::string_view text) {
  std::string unified;
  unified.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a carriage return right before a newline is dropped; a lone one stays in the text.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unified += text[i];
  }
  std::string last;
  std::string block;
  bool open = false;
  for (std::string_view line : text::splitLines(unified)) {
    // Opening and closing fences aren't told apart: a line that starts with three backticks, tag
    // or not, flips the state.
    if (base::trimSpace(line).starts_with("```")) {
      // An empty block also overwrites last, so earlier code isn't returned in its place. Trimming
      // works on the block as a whole: the first line loses its indentation, later lines keep
      // theirs.
      if (open) last = std::string(base::trimSpace(block));
      open = !open;
      block.clear();
      continue;
    }
    if (!open) continue;
    if (!block.empty()) block += '\n';
    block += line;
  }
  return last;
}

copyChoice copyTargetIn(const std::vector<protocol::Node>& nodes, std::string_view argument) {
  const std::string wanted = base::toLower(base::trimSpace(argument));
  if (wanted == "code") {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      if (it->NodeType != "transmission") continue;
      if (std::string code = lastFencedCode(nodeTextFromNode(*it)); !code.empty()) {
        return {std::move(code), "latest code block"};
      }
    }
    // A request for code never falls back to a reply's plain text.
    return {};
  }
  if (const auto sequence = decimal(wanted)) {
    for (const protocol::Node& node : nodes) {
      // The first match in list order wins, and its text is returned without a check for
      // emptiness, unlike in the loops below.
      if (node.Sequence == *sequence) return {nodeTextFromNode(node), nodeLabel(*sequence)};
    }
  }
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->NodeType != "transmission") continue;
    if (std::string text = nodeTextFromNode(*it); !text.empty()) return {std::move(text), "latest response"};
  }
  // Reached only when no reply has text, so this pass takes a node of any type.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (std::string text = nodeTextFromNode(*it); !text.empty()) return {std::move(text), nodeLabel(it->Sequence)};
  }
  return {};
}

}  // namespace ozmira::tui
