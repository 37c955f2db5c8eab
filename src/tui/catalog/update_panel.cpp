/*
 * Keeps the panel's texts in the model and rebuilds its lines from them whenever they are needed,
 * for drawing and for scrolling alike. Opening the panel or pressing a key may start a check or an
 * apply, which marks both the shell and the panel busy. The finished command's message goes to one
 * of the two apply functions at the end, which store the report, clear the panel's flag and return
 * to the top. Scrolling and drawing share the same page size, so the offset limits match what is
 * visible.
 */
#include "tui/catalog/update_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/format.h"
#include "text/lines.h"
#include "tui/catalog/update_commands.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/state/panel_failure.h"

namespace ozmira::tui {
namespace {

// Worked out from the current window size at each call, so a resize changes the page at once.
int pageRows(const Model& m) {
  return updatePanelPageRows(modalGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height)).height);
}

void appendLines(std::vector<std::string>& lines, std::string_view text) {
  for (std::string_view line : text::splitLines(text)) lines.emplace_back(line);
}

// Starts a check or an apply unless one is running or the shell is busy.
term::Cmd startUpdateAction(Model& m, bool apply) {
  if (m.busy || m.updatePanelBusy) return {};
  // The shell's claim and the panel's own flag are set together; the result functions below clear
  // only the panel's, as the claim is released by their caller.
  claimBusy(m, apply ? busyAction::updateApply : busyAction::updateCheck);
  m.updatePanelBusy = true;
  m.status = apply ? "Applying update…" : "Checking updates…";
  return apply ? updateApplyCmd() : updateCheckCmd();
}

}  // namespace

term::Cmd openUpdatePanel(Model& m, std::string_view action) {
  m.mode = modeUpdatePanel;
  m.updatePanelOffset = 0;
  // The report is built once and reused on later openings; a finished check or apply replaces it.
  if (base::trimSpace(m.updatePanelVersion).empty()) m.updatePanelVersion = versionReport();
  // Cleared because startUpdateAction refuses while it is set. The shell's busy flag still keeps a
  // second action from starting.
  m.updatePanelBusy = false;
  const std::string chosen = base::toLower(base::trimSpace(action));
  if (chosen == "apply" || chosen == "check") {
    if (m.busy) return {};
    return startUpdateAction(m, chosen == "apply");
  }
  // Without an earlier check report there is nothing about updates to read, so the status names
  // the key that fetches one.
  m.status = m.updatePanelReport.empty() ? "Version panel open · press c to check updates" : "Version / update panel";
  return {};
}

term::Cmd handleUpdatePanelKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  const int64_t lines = static_cast<int64_t>(updatePanelLines(m).size());
  const int64_t page = pageRows(m);
  // The highest useful offset: 40 lines with a page of 21 give 19, and a text shorter than the
  // page gives 0.
  const int64_t last = std::max<int64_t>(0, lines - page);
  if (name == "k" || name == "up") {
    if (m.updatePanelOffset > 0) --m.updatePanelOffset;
  } else if (name == "j" || name == "down") {
    // Moves first and clamps afterwards, so pressing it at the end leaves the offset where it was.
    ++m.updatePanelOffset;
    clampUpdatePanelOffset(m);
  } else if (name == "pgup") {
    m.updatePanelOffset = std::max<int64_t>(m.updatePanelOffset - page, 0);
  } else if (name == "pgdown") {
    m.updatePanelOffset += page;
    clampUpdatePanelOffset(m);
  } else if (name == "home" || name == "ctrl+home") {
    m.updatePanelOffset = 0;
  } else if (name == "end" || name == "ctrl+end") {
    m.updatePanelOffset = last;
  } else if (name == "c" || name == "r") {
    // Both keys start the same check; while something is running they do nothing.
    return startUpdateAction(m, false);
  } else if (name == "a") {
    return startUpdateAction(m, true);
  } else if (name == "q" || name == "esc") {
    m.mode = modeMain;
  }
  return {};
}

// A panel 30 high gives 21 lines; one 12 high would give 3, so the minimum of 6 applies.
int updatePanelPageRows(int panelHeight) { return std::max(panelHeight - 9, 6); }

void clampUpdatePanelOffset(Model& m) {
  const int64_t lines = static_cast<int64_t>(updatePanelLines(m).size());
  m.updatePanelOffset = std::clamp<int64_t>(m.updatePanelOffset, 0, std::max<int64_t>(0, lines - pageRows(m)));
}

std::vector<std::string> updatePanelLines(const Model& m) {
  std::vector<std::string> lines;
  const std::string_view version = base::trimSpace(m.updatePanelVersion);
  // Falls back to a fresh report when none is stored, so the panel has text even if it was not
  // opened through openUpdatePanel.
  appendLines(lines, version.empty() ? versionReport() : std::string(version));
  // An earlier check report stays visible while a new check runs; the working lines appear only
  // when there is no report to show.
  if (const std::string_view check = base::trimSpace(m.updatePanelReport); !check.empty()) {
    lines.emplace_back();
    appendLines(lines, check);
  } else if (m.updatePanelBusy) {
    lines.insert(lines.end(), {"", "Update check", "  working…"});
  }
  if (const std::string_view apply = base::trimSpace(m.updatePanelApply); !apply.empty()) {
    lines.emplace_back();
    appendLines(lines, apply);
  }
  while (!lines.empty() && base::trimSpace(lines.back()).empty()) lines.pop_back();
  return lines;
}

std::string updatePanelModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = modalGeometryFor(width, height);
  const std::vector<std::string> lines = updatePanelLines(m);
  const int total = static_cast<int>(lines.size());
  const int page = updatePanelPageRows(rect.height);
  // Limited again here because the stored offset may be too large after a resize and the model is
  // const. With 40 lines, a page of 21 and an offset of 30, first becomes 19 and end 40.
  const int first = std::max(std::min(static_cast<int>(m.updatePanelOffset), std::max(0, total - page)), 0);
  const int end = std::min(total, first + page);

  std::vector<std::string> body;
  for (int i = first; i < end; ++i) {
    body.push_back(textStyle.render(clip(lines[static_cast<size_t>(i)], rect.width - 6)));
  }
  // Added below the page of text and not counted in total, so the spinner does not affect
  // scrolling or the position in the footer.
  if (m.updatePanelBusy) {
    body.emplace_back();
    body.push_back(text::Style().foreground(colorOrange).render(std::string(spinnerGlyph(m)) + " working…"));
  }

  std::string subtitle = m.updatePanelBusy ? "Working…" : "Build identity, install metadata, and registry updates";
  // An available update is tested before OK, so a result with both set reads as available rather
  // than up to date.
  if (m.updateHasResult && m.updateLastResult.UpdateAvailable) {
    subtitle = "Updates available · press a to apply";
  } else if (m.updateHasResult && m.updateLastResult.OK) {
    subtitle = "Up to date with registry";
  }
  std::string footer = "↑↓ scroll   c/r check   a apply   esc/q close";
  // The position appears only when the text does not fit. It counts from 1: first 19 and end 40 of
  // 40 lines show as 20–40/40.
  if (total > page) footer += fmt::format("   {}–{}/{}", first + 1, end, total);
  return renderModal(width, height, rect, "Version / Update", subtitle, text::joinLines(body), footer);
}

void applyUpdateCheckResult(Model& m, const updateCheckResultMsg& msg) {
  m.updatePanelBusy = false;
  m.updatePanelOffset = 0;
  m.updatePanelReport = msg.report;
  m.updateLastResult = msg.result;
  // Tells a stored result from the default one, so the subtitle makes no claim about the registry
  // before the first check has finished.
  m.updateHasResult = true;
  m.updatePanelVersion = versionReport();
  // The error comes first, so a failed check is not announced as an update or as up to date. The
  // status stays short because the details are in the report.
  if (msg.err) {
    reportFailure(m, "Update check failed", {modeUpdatePanel});
  } else if (msg.result.UpdateAvailable) {
    m.status = "Updates available";
  } else if (msg.result.OK) {
    m.status = "Up to date";
  } else {
    m.status = "Update check complete";
  }
}

void applyUpdateApplyResult(Model& m, const updateApplyResultMsg& msg) {
  m.updatePanelBusy = false;
  m.updatePanelOffset = 0;
  m.updatePanelApply = msg.report;
  // Built anew because an apply may have changed the install record that the report includes.
  m.updatePanelVersion = versionReport();
  // The report's wording counts as well as err: "failed" anywhere in it, in any case, makes the
  // outcome a failure even when no error was returned.
  if (msg.err || base::toLower(msg.report).find("failed") != std::string::npos) {
    reportFailure(m, "Update apply failed", {modeUpdatePanel});
  } else if (msg.result.RestartRequired) {
    // Tested before OK, so the need for a restart is not hidden behind the plain success text.
    m.status = "Update applied · restart required";
  } else if (msg.result.OK) {
    m.status = "Update applied";
  } else {
    m.status = "Update apply finished";
  }
}

}  // namespace ozmira::tui
