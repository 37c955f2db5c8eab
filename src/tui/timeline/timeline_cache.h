#pragma once

// The timeline of the chain in view, rendered again after every change but
// without redoing what the change did not touch.
//
// What each node means to the grouping (its kind, tool name, call id,
// hidden or blank) is worked out once per node version (its stamp); the
// units are then planned again in one pass over those facts, which copies
// no node. A unit's lines are kept by what they depend on: the stamps of
// the unit's nodes in their roles (message, thoughts, calls and results,
// system nodes), the width and the view mode (a change of either starts
// afresh), the expansion and focus of the keys the unit draws (its hits),
// and the spinner glyph when it drew a running tool. Only units whose key
// changed are rendered; the document shares its untouched blocks with the
// one before. Groups and runs of thoughts render again only the members
// that changed (timeline_member_rows.h).
//
// No render waits on the conversation's size. When more than a few units
// must be rendered at once (a width change, a view change, a chain newly
// in view, a page of older nodes), a render renders only the units that
// cover the window it is given: the last lines of the document while the
// view follows the end, else the lines from the window's top. The others
// wait, each counted in the document as an estimate of its lines: its line
// count at the last width when only the width changed (the units stay as
// planned), else a bound from its number of nodes. renderPending then
// renders the waiting units in slices until a deadline, those from the
// window down to the end first, then those above it upwards; the program
// calls it between messages, so keys, events and ticks go first. Each
// slice's document corrects the estimates of what it rendered; the caller
// keeps the unit at the top of its view where it stood (timelineDocument's
// unitAtLine and unitTop), so what is on screen never moves while the
// lines above it settle. What is drawn is always rendered, so the hits of
// every line on screen are exact; the hits of waiting units appear as they
// are rendered. Every change of width or view drops what waited for the
// one before: a burst of resizes renders the window once per size and the
// rest only for the last; the lines it drew before, and the blocks of the
// document that held them, are freed in slices too, each block merged by
// the allocator as it is freed (base/allocator.h) so no later allocation
// pays for them all. Once nothing waits, the document is the one a full
// render gives. A unit's lines are kept packed in buffers that later
// renders share (packed_lines.h).
//
// One huge message waits no more than many small ones: a message of more
// than twice kLinesPerPiece lines is cut, once per node version, into
// pieces that each start a markdown block (markdown_pieces.h), and planned
// as one unit per piece, joined in the document without the empty line
// between units. Its pieces then render like any units: those in view
// first, the rest in slices, each counted meanwhile by its source lines
// (a share of a long line by the rows its bytes fill).
// A piece of a long code block is drawn only once the pieces before it in
// the block are highlighted, and a piece of a long line of inline markup
// once the line is styled and the pieces before it wrapped at the width;
// the slices do that work in order, as they come to a piece that waits for
// it. Until it can be drawn such a piece counts as no lines, so the block
// or line grows from its top as its pieces come in.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/records.h"
#include "tui/timeline/markdown_pieces.h"
#include "tui/timeline/timeline_document.h"
#include "tui/timeline/timeline_member_rows.h"
#include "tui/timeline/timeline_units.h"
#include "tui/timeline/view_mode.h"

namespace ozmira::tui {

// The lines of the document a render must have rendered.
struct timelineWindow {
  int64_t top = 0;  // ignored at the end
  int64_t height = 0;
  bool atEnd = true;  // the last `height` lines
};

class timelineRenderCache {
 public:
  using clock = std::chrono::steady_clock;

  // A message whose text holds twice `linesPerPiece` lines or more is
  // planned as pieces of about that many source lines, each a unit.
  static constexpr size_t kLinesPerPiece = 1024;
  explicit timelineRenderCache(size_t linesPerPiece = kLinesPerPiece) : linesPerPiece_(linesPerPiece) {}

  // The document of nodes, one stamp per node; once nothing waits, the same
  // text and hits as renderTimelineStateMode gives for them. The window's
  // lines are rendered; with an empty window, every unit is.
  std::shared_ptr<const timelineDocument> render(const std::vector<protocol::Node>& nodes,
                                                 const std::vector<uint64_t>& stamps, int width,
                                                 const std::map<std::string, bool>& expanded,
                                                 std::string_view focusKey, std::string_view spinner,
                                                 timelineViewMode view, const timelineWindow& window = {});

  // Whether units wait to be rendered, or lines of another width or view
  // to be freed.
  bool pending() const { return waiting_ > 0 || !retired_.empty() || !retiredBlocks_.empty(); }
  // Renders waiting units until `deadline`, at least one, for the nodes of
  // the last render (nothing when they are others: the next render comes
  // first); then frees lines of another width or view until the deadline.
  std::shared_ptr<const timelineDocument> renderPending(const std::vector<protocol::Node>& nodes,
                                                        const std::vector<uint64_t>& stamps,
                                                        clock::time_point deadline);

  // chainHasRunningTool of the nodes, from the kept facts.
  bool hasRunningTool(const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps);

 private:
  // One allocation a unit: its signature stands in signatures_, and the
  // document holds its lines through the entry.
  struct entry {
    packedTimelineLines lines;
    bool running = false;  // drew the spinner glyph
    // What each member drew, for a unit drawn member by member.
    std::shared_ptr<const timelineMemberRows> rows;
  };
  // The entry's lines as the document holds them; null when it drew none.
  static std::shared_ptr<const packedTimelineLines> linesOf(const std::shared_ptr<const entry>& e);

  // Brings the facts up to the nodes; false when nothing changed. Facts
  // changed other than by nodes added at the end leave the plan to be made
  // afresh.
  bool refreshFacts(const std::vector<protocol::Node>& nodes, const std::vector<uint64_t>& stamps);
  // The pieces of node `node` when its message is cut, else null.
  const markdownPieces* piecesOfNode(int32_t node) const;
  void signatureOf(const timelineUnitPlan::unit& unit, std::vector<uint64_t>& out) const;
  // Whether unit i is a piece of a message that cannot be drawn before the
  // pieces ahead of it in its block are worked through. While it waits it
  // is counted as no lines, so no window holds it.
  bool blocked(size_t i) const;
  bool unitRunning(const timelineUnitPlan::unit& unit) const;
  // Whether the entry's lines still hold for the current expansion, focus
  // and glyph.
  bool current(const entry& e) const;
  // `previous` (may be null) is what the last render drew in the unit's
  // place, whose members' rows may be kept.
  std::shared_ptr<const entry> renderEntry(const timelineUnitPlan::unit& unit, const std::vector<protocol::Node>& nodes,
                                           int width,
                                           const std::map<std::string, bool>& expanded, std::string_view focusKey,
                                           std::string_view glyph, const entry* previous) const;
  // Keeps the entries' lines for the slices to free.
  void retire(std::vector<std::shared_ptr<const entry>>& entries);
  // Drops the document, its blocks kept to be freed in slices.
  void retireDocument();
  // The document's unit i with these lines or this estimate.
  timelineDocument::unit documentUnit(size_t i, std::shared_ptr<const packedTimelineLines> lines, size_t estimate) const;
  // Renders waiting unit i with the last render's expansion, focus and glyph.
  void renderWaiting(size_t i, const std::vector<protocol::Node>& nodes);
  // Renders the waiting units the window covers until none is left there.
  void renderWindow(const std::vector<protocol::Node>& nodes, const timelineWindow& window);

  // Facts, by node stamp, and the pieces of each message cut into pieces.
  size_t linesPerPiece_;
  timelineInterner interner_;
  std::vector<uint64_t> stamps_;
  std::vector<timelineNodeFacts> facts_;
  std::unordered_map<uint64_t, std::shared_ptr<const markdownPieces>> pieces_;  // by stamp, of cut messages only

  // The last render.
  int width_ = 0;
  timelineViewMode view_ = timelineViewFull;
  std::string glyph_;
  std::map<std::string, bool> expanded_;
  std::string focus_;
  std::vector<std::string> changedKeys_;  // keys whose expansion or focus changed, this render
  bool glyphChanged_ = false;
  timelineUnitPlan plan_;
  std::vector<std::shared_ptr<const entry>> entries_;
  // The entries' signatures and running marks side by side, so the units
  // that stand as they were are found without visiting each entry.
  std::vector<uint64_t> signatures_;
  std::vector<uint32_t> signatureEnds_;
  std::vector<char> running_;
  timelineDocument::unitList units_;
  std::shared_ptr<const timelineDocument> document_;
  // Units waiting to be rendered (a null entry), and where the slices look
  // for them: from `below_` to the end, then from `above_` upwards.
  size_t waiting_ = 0;
  size_t below_ = 0;
  size_t above_ = 0;
  std::vector<std::shared_ptr<const entry>> retired_;
  // The blocks of the documents of widths and views left, freed in slices
  // as well: a document holds one for every 64 units.
  std::vector<std::shared_ptr<const void>> retiredBlocks_;
  // During a render, what the render before drew in the place of each unit
  // from drawnFrom_ on.
  size_t drawnFrom_ = 0;
  std::vector<std::shared_ptr<const entry>> drawnBefore_;
  std::vector<int32_t> scratch_;
  // Facts changed since the plan, or since the running-tool answer.
  bool planStale_ = true;
  // Whether the plan is of the full view and the facts changed since only
  // by nodes added after the planned ones, so the plan may be extended.
  bool planExtends_ = false;
  bool runningStale_ = true;
  bool runningAnswer_ = false;
};

}  // namespace ozmira::tui
