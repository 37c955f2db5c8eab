#include "tui/shell/timeline_viewport.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "tui/shell/composer.h"
#include "tui/kit/layout.h"
#include "tui/kit/palette.h"
#include "tui/timeline/timeline_cache.h"

namespace ozmira::tui {
namespace {

// One line above the timeline's document.
class hintedLines final : public widgets::LineSource {
 public:
  hintedLines(std::string hint, std::shared_ptr<const widgets::LineSource> below)
      : hint_(std::move(hint)), below_(std::move(below)) {}
  size_t lineCount() const override { return below_->lineCount() + 1; }
  std::string_view line(size_t index) const override { return index == 0 ? hint_ : below_->line(index - 1); }

 private:
  std::string hint_;
  std::shared_ptr<const widgets::LineSource> below_;
};

}  // namespace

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
    if (m.followTail) m.viewport.gotoBottom();
  } else {
    m.viewport = widgets::Viewport(viewportWidth, viewportHeight);
    m.ready = true;
  }
}

void refreshViewport(Model& m) {
  if (!m.ready) return;
  const int offset = m.viewport.yOffset();
  static const nodeList none;
  const auto stored = m.nodes.find(m.chainID);
  const nodeList& nodes = stored == m.nodes.end() ? none : stored->second;

  auto document = m.timelineCache.render(nodes.list(), nodes.stamps(), m.viewport.width(), m.toolExpanded,
                                         m.toolFocusKey, spinnerGlyph(m), m.timelineView);
  int64_t shift = 0;
  std::shared_ptr<const widgets::LineSource> content = document;
  const auto complete = m.historyComplete.find(m.chainID);
  if (!m.chainID.empty() && !nodes.empty() && (complete == m.historyComplete.end() || !complete->second)) {
    const auto loading = m.historyOlderLoading.find(m.chainID);
    std::string hint = loading != m.historyOlderLoading.end() && loading->second
                           ? mutedStyle.render(std::string(spinnerGlyph(m)) + " loading earlier history...")
                           : dimStyle.render("··· scroll up to load earlier history ···");
    content = std::make_shared<hintedLines>(std::move(hint), document);
    shift = 1;
  }

  m.timelineHits = timelineHitList(std::move(document), shift);
  m.timelineLines = static_cast<int64_t>(content->lineCount());
  m.viewport.setContent(std::move(content));
  if (m.followTail) {
    m.viewport.gotoBottom();
    m.unread.erase(m.chainID);
  } else {
    m.viewport.setYOffset(offset);
  }
}

}  // namespace ozmira::tui
