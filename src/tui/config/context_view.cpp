/*
 * Draws the project-context panel from the model alone: the contract and field lines, the window
 * of rule files around the selection, and a line that compares the session's snapshot with the
 * current rules. Nothing here changes the model. Body lines are clipped or cut to the panel's
 * inner width, so one entry stays one row, which the click handling in context_panel.cpp depends
 * on. Paths, field values and fingerprints pass through sanitizeLabelText before they are drawn.
 */
#include "tui/config/context_view.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/config/context_panel.h"
#include "tui/kit/byte_size.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {
namespace {

std::string colored(text::Color color, std::string_view text) { return text::Style().foreground(color).render(text); }

std::string ruleFileLine(const protocol::InstructionSource& file, int panelWidth, bool selected) {
  const std::string size = instructionSourceSize(file);
  const int sizeWidth = text::stringWidth(size);
  // The path gives way to the size. At panel width 102 with a size 6 columns wide the clip is 85,
  // so the longest path takes 87 with its indent and the gap is 3: 87 + 3 + 6 fills the 96 columns
  // of the row. The clip limit never drops below 10, and on a narrow panel the gap can then fall
  // to its floor of 1.
  const std::string path = "  " + clip(sanitizeLabelText(file.Path), std::max(panelWidth - sizeWidth - 11, 10));
  int gap = panelWidth - text::stringWidth(path) - sizeWidth - 6;
  if (gap <= 0) gap = 1;
  return selectedRow(path + std::string(static_cast<size_t>(gap), ' ') + size, panelWidth - 6, selected);
}

std::vector<std::string> ruleFileRows(const Model& m, int panelWidth, int rows) {
  const auto& files = m.workspaceContext.InstructionFiles;
  const int n = static_cast<int>(files.size());
  std::vector<std::string> lines;
  if (n == 0) {
    lines.push_back(mutedStyle.render("No AGENTS.md, CLAUDE.md, GEMINI.md, Copilot, or .ozmira-code.md rules found."));
  }
  const listWindow window = visibleWindow(static_cast<int>(m.contextIndex), n, rows);
  for (int i = window.start; i < window.end; ++i) {
    lines.push_back(ruleFileLine(files[static_cast<size_t>(i)], panelWidth, i == m.contextIndex));
  }
  while (static_cast<int>(lines.size()) < rows) lines.emplace_back();
  // Padding to the full count keeps the snapshot line in its place however few files there are.
  return lines;
}

}  // namespace

std::string contextFieldLine(std::string_view label, std::string_view value, int width) {
  // A quarter of the width, held between 10 and 14: 96 gives 14, 44 gives 11 and 20 gives 10.
  const int labelWidth = std::clamp(width / 4, 10, 14);
  // Cut rather than wrapped: a second line would move every row below it.
  return dimStyle.width(labelWidth).render(text::truncate(label, labelWidth)) +
         textStyle.render(clip(sanitizeLabelText(value), std::max(width - labelWidth, 4)));
}

std::string instructionSourceSize(const protocol::InstructionSource& file) {
  if (!file.Truncated) return formatBytes(file.SizeBytes);
  return formatBytes(file.IncludedBytes) + " / " + formatBytes(file.SizeBytes) + "  truncated";
}

std::string shortFingerprint(std::string_view fingerprint) {
  return clip(sanitizeLabelText(firstNonEmpty({fingerprint, "none"})), 8);
}

std::optional<protocol::WorkspaceContext> selectedSessionWorkspaceContext(const Model& m) {
  if (!m.session) return std::nullopt;
  const auto& sessions = std::as_const(m.sessions);
  const auto listed = std::find_if(sessions.begin(), sessions.end(),
                                   [&](const protocol::Session& s) { return s.ID == m.session->ID; });
  // A listed entry wins over the attached record, and its context is returned as it is, with no
  // second look at the attached record when it is missing.
  if (listed != sessions.end()) return listed->WorkspaceContext;
  return m.session->WorkspaceContext;
}

bool workspaceContextsEqual(const protocol::WorkspaceContext& a, const protocol::WorkspaceContext& b) {
  // The records' equality compares the six fields and each file's four.
  return a == b;
}

std::string sessionSnapshotLine(const Model& m, int width) {
  // Tested first because selectedSessionWorkspaceContext returns nothing both without a session
  // and for a session without a snapshot.
  if (!m.session) return mutedStyle.render(clip("Next session  ·  first message captures the current rules", width));
  const std::optional<protocol::WorkspaceContext> snapshot = selectedSessionWorkspaceContext(m);
  if (!snapshot) {
    return colored(colorOrange, clip("△  Snapshot unavailable  ·  legacy or recovered session", width));
  }
  const std::string taken = shortFingerprint(snapshot->InstructionFingerprint);
  // The whole records are compared, not just the fingerprints, so a different directory or file
  // size also counts as a change.
  if (workspaceContextsEqual(*snapshot, m.workspaceContext)) {
    return colored(colorGreen, clip("✓  Snapshot  " + taken + "  ·  matches current rules", width));
  }
  const std::string live = shortFingerprint(m.workspaceContext.InstructionFingerprint);
  return colored(colorOrange, clip("△  Snapshot changed  " + taken + " → " + live + "  ·  /new refreshes", width));
}

std::string workspaceContextModalView(const Model& m) {
  const int screenWidth = static_cast<int>(m.width), screenHeight = static_cast<int>(m.height);
  const modalRect rect = modalGeometryFor(screenWidth, screenHeight);
  const int width = rect.width - 6;
  const protocol::WorkspaceContext& context = m.workspaceContext;
  const std::string workspace = firstNonEmpty({context.CWD, m.cwd, "unknown"});
  // Workspace already ends in a fallback, so without a project root this line repeats the
  // workspace.
  const std::string root = firstNonEmpty({context.ProjectRoot, workspace, "unknown"});
  const std::string fingerprint = firstNonEmpty({context.InstructionFingerprint, "none"});
  const int files = static_cast<int>(context.InstructionFiles.size());
  std::string rules = fmt::format("{} files · {} · fingerprint {}{}", files, formatBytes(context.InstructionBytes),
                                  fingerprint, m.contextLoading ? "  ·  refreshing" : "");
  if (context.InstructionsTruncated) rules += " · truncated";

  // Six entries come before the file rows, so the first file is body row 6. Adding or removing one
  // has to go with kFirstFileRow in context_panel.cpp, or clicks select the wrong file.
  std::vector<std::string> lines = {
      colored(colorGreen, "●") + textStyle.render("  Built-in coding contract") + mutedStyle.render("  Active"),
      contextFieldLine("Workspace", workspace, width),
      contextFieldLine("Project root", root, width),
      contextFieldLine("Current rules", rules, width),
      "",
      dimStyle.render("RULE FILES  ·  broad to specific"),
  };
  for (std::string& row : ruleFileRows(m, rect.width, contextPageRows(rect.height))) lines.push_back(std::move(row));
  lines.emplace_back();
  lines.push_back(sessionSnapshotLine(m, width));

  const std::string footer = fmt::format("↑↓ inspect   r refresh   enter / esc close   {}/{}",
                                         safePosition(static_cast<int>(m.contextIndex), files), files);
  return renderModal(screenWidth, screenHeight, rect, "Project Context",
                     "Rules are snapshotted when a session is created", cutLines(text::joinLines(lines), width), footer);
}

}  // namespace ozmira::tui
