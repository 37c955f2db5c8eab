/*
 * Lists the chains that can be resumed, draws them and turns a choice into a resume request.
 * Drawing, clicks and search each rebuild the list through resumeChoices, so an index means the
 * same chain in all three while m.chains is unchanged. resumeIndex is stored as it comes and only
 * clamped when read. The view and the click handler take the same window from it, which keeps a
 * clicked row on the chain drawn there.
 */
#include "tui/shell/sessions_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/format.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "tui/kit/display_text.h"
#include "tui/kit/labels.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/shell/request_commands.h"
#include "tui/state/conversations.h"

namespace ozmira::tui {
namespace {

// Rows of choices the panel shows.
int choiceRows(const modalRect& rect) { return std::max(rect.height - 8, 4); }

// The selected choice: the list may have shrunk under it since it was made.
int selectedChoice(const Model& m, int count) {
  // Zero is handled apart because std::clamp is undefined when its upper bound, here -1, lies
  // below the lower one. Index 9 over 3 choices gives 2, and m.resumeIndex itself stays 9.
  return count == 0 ? 0 : static_cast<int>(std::clamp<int64_t>(m.resumeIndex, 0, count - 1));
}

// The line of one choice before the two-blank prefix, cut to `width` cells.
std::string choiceText(const Model& m, const protocol::Chain& chain, int width) {
  // Indentation past the line's width is cut anyway: a wild depth cannot
  // make the line large.
  const int64_t levels = std::clamp<int64_t>(chain.Depth - 1, 0, std::max(width, 0));
  // Depth 1 or less gives no indentation, and depth 3 gives two levels, so four blanks.
  std::string text = text::repeat("  ", static_cast<int>(levels)) + chainLabel(m, chain);
  if (chain.InCurrentCWD) text += "  ·  current project";
  return clip(text, width);
}

}  // namespace

std::vector<const protocol::Chain*> resumeChoices(const Model& m) {
  std::vector<const protocol::Chain*> out;
  for (const protocol::Chain& chain : m.chains) {
    if (!chain.SessionID.empty() && !chain.IsMain) out.push_back(&chain);
  }
  return out;
}

term::Cmd openResumePanel(Model& m) {
  m.mode = modeResume;
  m.resumeIndex = 0;
  return loadChainsCmd(m.transport, m.cwd);
}

term::Cmd startResume(Model& m, const protocol::Chain& chain) {
  // Busy is claimed before the command is handed back, so a second click is refused by
  // handleResumeMouse meanwhile.
  claimBusy(m, busyAction::resume);
  protocol::ResumeParams params;
  params.SessionID = chain.SessionID;
  params.ChainID = chain.ID;
  params.CWD = m.cwd;
  return resumeCmd(m.transport, std::move(params));
}

std::optional<protocol::Chain> findResumeChoice(const Model& m, std::string_view query) {
  const std::string q = base::toLower(base::trimSpace(query));
  for (const protocol::Chain* chain : resumeChoices(m)) {
    // The three tests run chain by chain, so an earlier chain matching by label wins over a later
    // one matching by id. A blank query matches the first choice.
    if (base::toLower(chain->ID).starts_with(q) || base::toLower(chain->SessionID).starts_with(q) ||
        base::toLower(chainLabel(m, *chain)).find(q) != std::string::npos) {
      return *chain;
    }
  }
  return std::nullopt;
}

term::Cmd handleResumeMouse(Model& m, const modalRect& rect, int row) {
  const std::vector<const protocol::Chain*> choices = resumeChoices(m);
  const int n = static_cast<int>(choices.size());
  if (row < 0 || row >= choiceRows(rect) || n == 0 || m.busy) return {};
  // With 30 choices, 22 rows and index 20 the window starts at 8, so row 3 is choice 11.
  const int clicked = visibleWindow(selectedChoice(m, n), n, choiceRows(rect)).start + row;
  if (clicked >= n) return {};
  m.resumeIndex = clicked;
  m.status = "Resuming...";
  return startResume(m, *choices[static_cast<size_t>(clicked)]);
}

std::string resumeModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = modalGeometryFor(width, height);
  const std::vector<const protocol::Chain*> choices = resumeChoices(m);
  const int n = static_cast<int>(choices.size());
  const int selected = selectedChoice(m, n);
  const listWindow window = visibleWindow(selected, n, choiceRows(rect));

  std::vector<std::string> lines;
  for (int i = window.start; i < window.end; ++i) {
    // Two blanks plus rect.width - 8 cells fill exactly the rect.width - 6 cells of the row.
    const std::string line = "  " + choiceText(m, *choices[static_cast<size_t>(i)], rect.width - 8);
    lines.push_back(selectedRow(line, rect.width - 6, i == selected));
  }
  if (lines.empty()) {
    const std::string_view empty = "No sessions yet. Send a message to create the first one.";
    lines.push_back(mutedStyle.render(clip(empty, rect.width - 6)));
  }
  // The gap is fixed, which puts the counter 74 cells in; a narrow panel cuts it off.
  const std::string footer = fmt::format("↑↓ choose   enter attach   esc close{}{}/{}", std::string(38, ' '),
                                         safePosition(selected, n), n);
  return renderModal(width, height, rect, "Sessions", "Current project sessions are shown first",
                     text::joinLines(lines), footer);
}

}  // namespace ozmira::tui
