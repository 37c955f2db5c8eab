#include "tui/shell/sidebar.h"

#include <algorithm>

#include "base/format.h"
#include "text/lines.h"
#include "text/repeat.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/shell/header.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"
#include "tui/state/conversations.h"

namespace ozmira::tui {
namespace {

// The sidebar's row of the first chain, under the headings.
constexpr int kFirstChainRow = 5;

std::string frameBadge(const Model& m) {
  const auto it = m.nodes.find(m.chainID);
  if (it == m.nodes.end() || it->second.empty()) return " ready ";
  if (m.followTail) return " live ";
  return " " + std::to_string(static_cast<int>(m.viewport.scrollPercent() * 100 + 0.5)) + "% ";
}

}  // namespace

std::string chainStatusMarker(bool working, const protocol::Chain& chain) {
  if (working) return "●";
  std::string status(base::trimSpace(chain.Status));
  std::transform(status.begin(), status.end(), status.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
  if (status == "done" || status == "success" || status == "finished" || status == "completed") return "✓";
  if (status == "error" || status == "failed") return "!";
  if (status == "closed" || status == "archived" || status == "canceled" || status == "cancelled") return "-";
  return "○";
}

std::string sidebarView(const Model& m, int width, int height) {
  const int offset = static_cast<int>(m.sidebarTitleOffset);
  std::vector<std::string> rows;
  rows.push_back(text::Style().bold(true).foreground(colorMuted).render("  CONVERSATIONS"));
  rows.emplace_back();
  rows.push_back(selectedRowWithBadge("＋  New session", "", width, !m.session && m.sidebarPreviewIndex <= 0, 0));
  rows.emplace_back();
  rows.push_back(dimStyle.render(m.session ? "  ACTIVE SESSION" : "  RECENT"));

  const auto glyph = [&](const protocol::Chain& chain, std::string idle) {
    return chainWorking(m, chain.ID) ? std::string(spinnerGlyph(m)) : idle;
  };
  // Only the rows that fit are built: the list may hold every session.
  const chainList list = m.session ? currentSessionChains(m) : resumeRootChoices(m);
  const size_t shown = std::min(list.size(), static_cast<size_t>(std::max(height - kFirstChainRow, 0)));
  for (size_t i = 0; i < shown; ++i) {
    const protocol::Chain& chain = list[i];
    const std::string label = chainLabel(m, chain);
    const std::string badge = unreadBadge(unreadCount(m, chain.ID));
    if (m.session) {
      const std::string prefix = "  " + text::repeat("  ", static_cast<int>(std::max<int64_t>(chain.Depth - 1, 0))) +
                                 glyph(chain, chainStatusMarker(false, chain)) + "  ";
      rows.push_back(selectedRowWithBadgeParts(prefix, label, badge, width, chain.ID == m.chainID, offset));
    } else {
      const std::string prefix = " " + glyph(chain, chain.InCurrentCWD ? "●" : " ") + " ";
      rows.push_back(selectedRowWithBadgeParts(prefix, label, badge, width,
                                               m.sidebarPreviewIndex == static_cast<int64_t>(i) + 1, offset));
    }
  }
  rows.resize(static_cast<size_t>(std::max(height, 0)));

  return fitScreen(text::joinLines(rows), width, height);
}

std::string activityFrame(const Model& m, std::string_view content, int width, int height) {
  const int w = std::max(width, 4);
  const int rows = std::max(height, 3);
  const int inner = std::max(w - 4, 1);
  const std::string badge = frameBadge(m);
  const int fill = std::max(w - 10 - text::stringWidth(badge) - 4, 0);

  std::string out = dimStyle.render("╭─") + text::Style().bold(true).foreground(colorMuted).render(" Activity ") +
                    dimStyle.render(text::repeat("─", fill) + badge + "─╮");
  std::vector<std::string_view> lines = text::splitLines(content);
  lines.resize(static_cast<size_t>(rows - 2));
  const std::string side = dimStyle.render("│");
  for (std::string_view line : lines) {
    out += "\n" + side + " " + padRight(text::truncate(line, inner), inner) + " " + side;
  }
  return out + "\n" + dimStyle.render("╰" + text::repeat("─", w - 2) + "╯");
}

}  // namespace ozmira::tui
