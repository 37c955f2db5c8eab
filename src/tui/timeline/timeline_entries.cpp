#include "tui/timeline/timeline_entries.h"

#include "base/format.h"
#include "text/lines.h"
#include "text/wrap.h"
#include "tui/kit/display_text.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

// The node's display text, trimmed and wrapped to the width.
std::vector<std::string> wrappedText(const protocol::Node& node, int width) {
  const std::string body = expandTabs(base::trimSpace(timelineNodeText(node)));
  std::vector<std::string> out;
  if (body.empty()) return out;
  const std::string wrapped = text::wrap(body, width);
  for (std::string_view line : text::splitLines(wrapped)) out.emplace_back(line);
  return out;
}

}  // namespace

std::string systemTimelineKey(const protocol::Node& node) { return "system:" + activityNodeKey(node); }

std::vector<std::string> renderTimelineThoughts(const std::vector<protocol::Node>& thoughts, int width) {
  std::vector<std::string> out;
  for (const auto& node : thoughts) {
    for (auto& line : wrappedText(node, width)) out.push_back(std::move(line));
  }
  return out;
}

timelineLines renderTimelineSummaryNode(int width, const std::map<std::string, bool>&, std::string_view,
                                        const protocol::Node& node) {
  return {wrappedText(node, width), {}};
}

timelineLines renderSystemTimelineNode(int width, const std::map<std::string, bool>&, std::string_view,
                                       const protocol::Node& node) {
  return {wrappedText(node, width), {}};
}

std::vector<std::string> renderRegularTimelineNode(int width, const protocol::Node& node) {
  return wrappedText(node, width);
}

}  // namespace ozmira::tui
