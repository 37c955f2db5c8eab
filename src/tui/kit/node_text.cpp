#include "tui/kit/node_text.h"

#include <re2/re2.h>

#include "base/format.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"

namespace ozmira::tui {
namespace {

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
bool holdsText(const base::json::Object& content) {
  for (std::string_view key : kTextKeys) {
    if (valueAt(content, key).is_string()) return true;
  }
  for (std::string_view key : kPayloadKeys) {
    const base::json::Value& payload = valueAt(content, key);
    if (!payload.is_object()) continue;
    for (std::string_view inner : kPayloadTextKeys) {
      if (const auto it = payload.find(inner); it != payload.end() && it->is_string()) return true;
    }
  }
  return false;
}

// The node's content as one JSON value; an empty object counts as no
// content, as the record leaves empty content out when written.
base::json::Value contentValue(const base::json::Object& content) {
  if (content.empty()) return nullptr;
  return base::json::Value(content);
}

}  // namespace

std::string_view rawNodeText(const protocol::Node& node, std::string& built) {
  const base::json::Object& c = node.Content;
  const std::string& type = node.NodeType;
  if (type == "system") {
    std::string_view text = firstTextView(
        c, {"message", "summary", "description", "result_summary", "purpose", "output_summary", "output", "command"});
    if (text.empty()) text = firstTextView(c, {"instructions", "event_type", "event"});
    return text;
  }
  if (type == "summary") return firstTextView(c, {"summary", "summary_text", "text", "content"});
  if (type == "thinking") return built = cleanThinkingText(firstTextView(c, {"full_text", "text", "content"}));
  const std::string toolName = firstText(c, {"tool_name", "name"});
  if (type == "tool_call") {
    std::string args = compactJSON(valueAt(c, "args"));
    if (args.empty()) args = compactJSON(valueAt(c, "arguments"));
    return built = trimmed(toolName + " " + args);
  }
  if (type == "tool_result") {
    std::string result = firstText(c, {"result", "output", "error"});
    if (result.empty()) result = compactJSON(valueAt(c, "data"));
    return built = trimmed(toolName + "\n" + result);
  }
  const std::string_view text = nodeTextView(c);
  // Content without any text is shown as it came; an empty text is blank.
  if (text.empty() && !holdsText(c)) return built = compactJSON(contentValue(c));
  return text;
}

std::string_view nodeTextView(const base::json::Object& content) {
  const std::string_view text = firstTextView(content, kTextKeys);
  if (!text.empty()) return text;
  for (std::string_view key : kPayloadKeys) {
    const base::json::Value& value = valueAt(content, key);
    if (!value.is_object()) continue;
    if (const std::string_view inner = firstTextView(value, kPayloadTextKeys); !inner.empty()) return inner;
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
  while (RE2::FindAndConsume(&rest, p.thinkingBlock, &captured)) {
    const std::string block = trimmed(captured);
    if (block.empty()) continue;
    if (!blocks.empty()) blocks.append("\n\n");
    blocks.append(block);
  }
  if (!blocks.empty()) text = std::move(blocks);

  RE2::GlobalReplace(&text, p.toolCallBlock, "");
  RE2::GlobalReplace(&text, p.wrapperTagLine, "");
  text = trimmed(text);

  constexpr std::string_view open = "<payload>", close = "</payload>";
  if (text.starts_with(open) && text.ends_with(close)) {
    text = trimmed(std::string_view(text).substr(open.size(), text.size() - open.size() - close.size()));
  }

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
  std::string built;
  return sanitizeDisplayText(rawNodeText(node, built));
}

bool blankNodeText(const protocol::Node& node) {
  std::string built;
  return blankDisplayText(rawNodeText(node, built));
}

}  // namespace ozmira::tui
