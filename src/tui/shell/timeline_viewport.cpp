#include "tui/shell/timeline_viewport.h"

#include <algorithm>

#include "tui/shell/composer.h"
#include "tui/kit/layout.h"
#include "tui/kit/palette.h"
#include "tui/timeline/timeline.h"

namespace ozmira::tui {

void resize(Model& m) {
  if (m.width <= 0 || m.height <= 0) return;
  const mainGeometry g =
      mainGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height), static_cast<int>(composerExtraRows(m)));
  m.input.setWidth(std::max(g.mainWidth - 4, 20));
  const int viewportWidth = std::max(g.mainWidth - 4, 8);
  const int viewportHeight = std::max(g.bodyHeight - 2, 1);
  if (m.ready) {
    m.viewport.setWidth(viewportWidth);
    m.viewport.setHeight(viewportHeight);
  } else {
    m.viewport = widgets::Viewport(viewportWidth, viewportHeight);
    m.ready = true;
  }
}

void refreshViewport(Model& m) {
  if (!m.ready) return;
  const int offset = m.viewport.yOffset();
  static const std::vector<protocol::Node> none;
  const auto stored = m.nodes.find(m.chainID);
  const auto& nodes = stored == m.nodes.end() ? none : stored->second;

  timelineRender rendered = renderTimelineStateMode(nodes, m.viewport.width(), m.toolExpanded, m.toolFocusKey,
                                                    spinnerGlyph(m), m.timelineView);
  const auto complete = m.historyComplete.find(m.chainID);
  if (!m.chainID.empty() && !nodes.empty() && (complete == m.historyComplete.end() || !complete->second)) {
    const auto loading = m.historyOlderLoading.find(m.chainID);
    const std::string hint = loading != m.historyOlderLoading.end() && loading->second
                                 ? mutedStyle.render(std::string(spinnerGlyph(m)) + " loading earlier history...")
                                 : dimStyle.render("··· scroll up to load earlier history ···");
    rendered.text = hint + "\n" + rendered.text;
    for (auto& hit : rendered.hits) {
      ++hit.StartLine;
      ++hit.EndLine;
    }
  }

  m.timelineHits = std::move(rendered.hits);
  m.timelineLines = static_cast<int64_t>(std::count(rendered.text.begin(), rendered.text.end(), '\n')) + 1;
  m.viewport.setContent(rendered.text);
  if (m.followTail) {
    m.viewport.gotoBottom();
    m.unread.erase(m.chainID);
  } else {
    m.viewport.setYOffset(offset);
  }
}

}  // namespace ozmira::tui
