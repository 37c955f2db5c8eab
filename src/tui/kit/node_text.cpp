/*
 * Turns a node's JSON content into the text shown for it. rawNodeText chooses the keys by node
 * type; types it does not name go to nodeTextView and, if no text is held at all, are printed as
 * JSON. Thinking text passes through cleanThinkingText, which peels off wrapper tags and embedded
 * JSON. nodeTextFromNode and blankNodeText both start from rawNodeText, so the drawn text and the
 * blank test rest on the same source.
 */
#include "tui/kit/node_text.h"

#include <re2/re2.h>

#include "base/format.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"

namespace ozmira::tui {
namespace {

// nodeWrapper must match the whole text and captures its inside without the optional payload tags.
// wrapperTagLine ignores case and takes a tag only when it is alone on its line, leaving the lines
// between such tags.
struct ThinkingPatterns {
  RE2 nodeWrapper{R"((?s)^\s*<node\b[^>]*>\s*(?:<payload>)?\s*(.*?)\s*(?:</payload>)?\s*</node>\s*$)"};
  RE2 thinkingBlock{R"((?s)<thinking\b[^>]*>(.*?)</thinking>)"};
  RE2 toolCallBlock{R"((?s)<tool_call\b[^>]*>.*?</tool_call>)"};
  RE2 wrapperTagLine{
      R"((?mi)^[ \t]*</?(?:node|payload|assistant_turn|turn|tool_group|tool_calls?|function_calls?|thinking)\b[^>]*>[ \t]*$)"};
};

const ThinkingPatterns& thinkingPatterns() {
  static const ThinkingPatterns patterns;
  return patterns;
}

std::string trimmed(std::string_view text) { return std::string(base::trimSpace(text)); }

// Where nodeText looks for a message's text.
const std::initializer_list<std::string_view> kTextKeys = {"text",     "content", "message",
                                                           "response", "output",  "full_text"};
const std::initializer_list<std::string_view> kPayloadKeys = {"visible_payload", "payload", "raw_data"};
const std::initializer_list<std::string_view> kPayloadTextKeys = {"text", "content", "message"};

// Whether one of those places holds a text at all, blank ones included.
bool holdsText(const base::json::PackedMembers& content) {
  // Presence counts here, not content: {"text":""} holds a text, while {"count":1} does not and is
  // later printed as JSON.
  for (std::string_view key : kTextKeys) {
    if (content.text(key)) return true;
  }
  for (std::string_view key : kPayloadKeys) {
    const auto payload = content.object(key);
    if (!payload) continue;
    for (std::string_view inner : kPayloadTextKeys) {
      if (payload->text(inner)) return true;
    }
  }
  return false;
}

}  // namespace

// The result views either the node's content or built, so both must outlive it. built is written
// only where the text has to be composed, cleaned or printed.
std::string_view rawNodeText(const protocol::Node& node, std::string& built) {
  const base::json::PackedMembers c = node.Content.members();
  const std::string& type = node.NodeType;
  if (type == "system") {
    std::string_view text = firstTextView(
        c, {"message", "summary", "description", "result_summary", "purpose", "output_summary", "output", "command"});
    if (text.empty()) text = firstTextView(c, {"instructions", "event_type", "event"});
    return text;
  }
  if (type == "summary") return firstTextView(c, {"summary", "summary_text", "text", "content"});
  if (type == "thinking") return built = cleanThinkingText(firstTextView(c, {"full_text", "text", "content"}));
  const std::string toolName(firstTextView(c, {"tool_name", "name"}));
  if (type == "tool_call") {
    std::string args = compactJSON(c, "args");
    if (args.empty()) args = compactJSON(c, "arguments");
    // Trimming drops the joining blank when the name or the arguments are missing: grep with
    // {"q":"x"} gives grep {"q":"x"}, without arguments just grep.
    return built = trimmed(toolName + " " + args);
  }
  if (type == "tool_result") {
    std::string result(firstTextView(c, {"result", "output", "error"}));
    if (result.empty()) result = compactJSON(c, "data");
    return built = trimmed(toolName + "\n" + result);
  }
  const std::string_view text = nodeTextView(c);
  // Content without any text is shown as it came (no content at all as
  // nothing, as the record leaves empty content out when written); an
  // empty text is blank.
  if (text.empty() && !holdsText(c)) return built = c.empty() ? std::string() : compactJSON(c.toValue());
  return text;
}

std::string_view nodeTextView(const base::json::PackedMembers& content) {
  const std::string_view text = firstTextView(content, kTextKeys);
  if (!text.empty()) return text;
  for (std::string_view key : kPayloadKeys) {
    const auto payload = content.object(key);
    if (!payload) continue;
    if (const std::string_view inner = firstTextView(*payload, kPayloadTextKeys); !inner.empty()) return inner;
  }
  return {};
}

std::string cleanThinkingText(std::string_view input) {
  const ThinkingPatterns& p = thinkingPatterns();
  std::string text = trimmed(input);
  if (text.empty()) return text;

  std::string body;
  if (RE2::FullMatch(text, p.nodeWrapper, &body)) text = trimmed(body);

  std::string blocks;
  re2::StringPiece rest(text);
  std::string captured;
  // rest views text, so text must stay unchanged until the loop ends. Blocks a and b become a, an
  // empty line, b, and whatever stood outside the blocks is dropped.
  while (RE2::FindAndConsume(&rest, p.thinkingBlock, &captured)) {
    const std::string block = trimmed(captured);
    if (block.empty()) continue;
    if (!blocks.empty()) blocks.append("\n\n");
    blocks.append(block);
  }
  // When no block has text, the text goes on unchanged instead of becoming empty.
  if (!blocks.empty()) text = std::move(blocks);

  // Whole tool calls go before the single tag lines. In the other order, tags on their own lines
  // would be gone first and the arguments between them would stay as text.
  RE2::GlobalReplace(&text, p.toolCallBlock, "");
  RE2::GlobalReplace(&text, p.wrapperTagLine, "");
  text = trimmed(text);

  constexpr std::string_view open = "<payload>", close = "</payload>";
  // A pair is still here when it shares its line with text. The two tags cannot overlap, so
  // subtracting their sizes does not go below zero.
  if (text.starts_with(open) && text.ends_with(close)) {
    text = trimmed(std::string_view(text).substr(open.size(), text.size() - open.size() - close.size()));
  }

  // Only a text in braces is parsed; if parsing fails or no key gives text, it is returned as it
  // stands.
  if (text.starts_with('{') && text.ends_with('}')) {
    const base::Result<base::json::Value> parsed = base::json::parse(text);
    if (parsed && parsed->is_object()) {
      std::string inner = firstText(*parsed, {"text", "full_text", "content", "message"});
      if (!inner.empty()) return inner;
    }
  }
  return text;
}

std::string nodeTextFromNode(const protocol::Node& node) {
  // built must live until the sanitised copy is made, as the view may point into it.
  std::string built;
  return sanitizeDisplayText(rawNodeText(node, built));
}

bool blankNodeText(const protocol::Node& node) {
  std::string built;
  return blankDisplayText(rawNodeText(node, built));
}

}  // namespace ozmira::tui
