#include "tui/shell/timeline_viewport.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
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

namespace {

const nodeList& nodesInView(const Model& m) {
  static const nodeList none;
  const auto stored = m.nodes.find(m.chainID);
  return stored == m.nodes.end() ? none : stored->second;
}

// The line above the timeline while older history is missing, or nothing.
std::optional<std::string> historyHint(const Model& m, const nodeList& nodes) {
  const auto complete = m.historyComplete.find(m.chainID);
  if (m.chainID.empty() || nodes.empty() || (complete != m.historyComplete.end() && complete->second)) {
    return std::nullopt;
  }
  const auto loading = m.historyOlderLoading.find(m.chainID);
  return loading != m.historyOlderLoading.end() && loading->second
             ? mutedStyle.render(std::string(spinnerGlyph(m)) + " loading earlier history...")
             : dimStyle.render("··· scroll up to load earlier history ···");
}

// The document's lines the viewport shows, below `shift` lines of its own.
timelineWindow windowOf(const Model& m, int64_t shift) {
  return {m.viewport.yOffset() - shift, m.viewport.height(), m.followTail};
}

// Puts the document in the viewport, with the hint line above it; the
// view at its end while following, else with its top at `top`.
void show(Model& m, std::shared_ptr<const timelineDocument> document, std::optional<std::string> hint, int top) {
  std::shared_ptr<const widgets::LineSource> content = document;
  const int64_t shift = hint ? 1 : 0;
  if (hint) content = std::make_shared<hintedLines>(std::move(*hint), document);
  m.timelineHits = timelineHitList(std::move(document), shift);
  m.timelineLines = static_cast<int64_t>(content->lineCount());
  m.viewport.setContent(std::move(content));
  if (m.followTail) {
    m.viewport.gotoBottom();
    m.unread.erase(m.chainID);
  } else {
    m.viewport.setYOffset(top);
  }
}

}  // namespace

void refreshViewport(Model& m) {
  if (!m.ready) return;
  const nodeList& nodes = nodesInView(m);
  auto hint = historyHint(m, nodes);
  auto document = m.timelineCache.render(nodes.list(), nodes.stamps(), m.viewport.width(), m.toolExpanded,
                                         m.toolFocusKey, spinnerGlyph(m), m.timelineView, windowOf(m, hint ? 1 : 0));
  show(m, std::move(document), std::move(hint), m.viewport.yOffset());
}

namespace {

// Whether lines in view wait to be rendered.
bool viewWaits(const Model& m) {
  const auto& document = m.timelineHits.document();
  if (!m.ready || !document || !document->anyPending()) return false;
  const int64_t lines = static_cast<int64_t>(document->lineCount());
  const timelineWindow window = windowOf(m, m.timelineHits.shift());
  const int64_t top = window.atEnd ? lines - window.height : window.top;
  return !document->pendingIn(static_cast<size_t>(std::max<int64_t>(top, 0)), static_cast<size_t>(window.height))
              .empty();
}

// The bottom row of the view as a line of a unit, that unit counted back
// from the document's last: older nodes put in above leave both as they
// were, while line counts above it (and estimates below) may change.
struct viewBottom {
  size_t unitsFromLast = 0;
  int64_t within = 0;  // from the unit's first line; -1 is the empty line above it
};

std::optional<viewBottom> viewBottomOf(const Model& m) {
  const auto& document = m.timelineHits.document();
  if (!document) return std::nullopt;
  const auto lines = static_cast<int64_t>(document->lineCount());
  const int64_t row = std::min<int64_t>(m.viewport.yOffset() - m.timelineHits.shift() + m.viewport.height() - 1,
                                        lines - 1);
  const auto unit = document->unitAtLine(static_cast<size_t>(std::max<int64_t>(row, 0)));
  const auto last = document->unitAtLine(static_cast<size_t>(lines - 1));
  if (!unit || !last || *unit > *last) return std::nullopt;
  return viewBottom{*last - *unit, row - document->unitTop(*unit)};
}

void placeViewBottom(Model& m, const viewBottom& bottom) {
  const auto& document = m.timelineHits.document();
  const auto last = document->unitAtLine(document->lineCount() - 1);
  if (!last) return;
  const size_t unit = *last >= bottom.unitsFromLast ? *last - bottom.unitsFromLast : 0;
  const int64_t row = document->unitTop(unit) + bottom.within;
  m.viewport.setYOffset(static_cast<int>(row + m.timelineHits.shift() - (m.viewport.height() - 1)));
}

}  // namespace

void settleTimelineView(Model& m) {
  if (viewWaits(m)) refreshViewport(m);
}

void refreshViewportBelowOlderNodes(Model& m) {
  const auto bottom = m.ready && !m.followTail ? viewBottomOf(m) : std::nullopt;
  refreshViewport(m);
  if (!bottom) return;
  // What comes into view above the bottom row is rendered, which may
  // change the line counts above it: the row is placed again each time.
  for (;;) {
    placeViewBottom(m, *bottom);
    if (!viewWaits(m)) return;
    refreshViewport(m);
  }
}

void renderTimelineSlice(Model& m, std::chrono::steady_clock::time_point deadline) {
  if (!m.ready || !m.timelineCache.pending()) return;
  refreshViewport(m);  // the cache brought up to the nodes first
  const auto before = m.timelineHits.document();
  if (!before || !m.timelineCache.pending()) return;
  // The unit at the top of the view stays where it stood while the
  // estimates above it become line counts.
  const int64_t shift = m.timelineHits.shift();
  const int64_t top = m.viewport.yOffset() - shift;
  const size_t anchor = before->unitAtLine(static_cast<size_t>(std::max<int64_t>(top, 0))).value_or(0);
  const int64_t within = top - before->unitTop(anchor);
  const nodeList& nodes = nodesInView(m);
  auto document = m.timelineCache.renderPending(nodes.list(), nodes.stamps(), deadline);
  const int64_t newTop = document->unitTop(anchor) + within + shift;
  show(m, std::move(document), historyHint(m, nodes), static_cast<int>(newTop));
}

}  // namespace ozmira::tui
