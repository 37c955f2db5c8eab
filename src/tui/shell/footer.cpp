/*
 * Composes the footer from a status on the left and key hints on the right. The hints are chosen
 * first, because their width decides how many cells the status may take. The status then gets its
 * colour and leading glyph from its own words and from the model's activity.
 */
#include "tui/shell/footer.h"

#include <fmt/format.h>

#include <algorithm>

#include "text/style.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/shell/header.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {
namespace {

std::string keyHints(const Model& m) {
  // The label names the view that ^T switches to, not the one shown.
  const std::string view = m.timelineView == timelineViewCompact ? "^T full" : "^T compact";
  const bool wide = m.width >= 112;
  const bool medium = !wide && m.width >= 84;
  if (!m.session) {
    if (wide) return "↑↓ preview sessions   enter open   type to start new";
    if (medium) return "↑↓ preview   enter open   type to start";
    return "↑↓ preview   enter open";
  }
  if (chainWorking(m, m.chainID)) {
    if (wide) return "esc stop   tab chain   ^O tools   " + view + "   ⌥↑ history   /activity";
    if (medium) return "esc stop   ^O tools   " + view + "   tab chain";
    return "esc stop   " + view + "   /activity";
  }
  if (wide) return "tab chain   ^O tools   " + view + "   pgup/pgdn timeline   ⌥↑ history   /help";
  if (medium) return "^O tools   " + view + "   pgup/pgdn   /help";
  return view + "   ^O tools   /help";
}

}  // namespace

bool statusIndicatesFailure(std::string_view status) {
  std::string lower(status);
  // Only ASCII letters are folded; the bytes of multi-byte characters pass through unchanged.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
  return lower.find("failed") != std::string::npos || lower.find("error") != std::string::npos ||
         lower.find("refus") != std::string::npos;
}

std::string footerView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const std::string hints = keyHints(m);
  const int64_t unread = unreadCount(m, m.chainID);
  const std::string status =
      unread > 0 && !m.followTail ? fmt::format("{} new update(s) · Ctrl+End follows latest", unread)
                                  : std::string(m.status);
  // The 4 cells are the two blanks before the status and the two after the hints. Hints of 23
  // cells at width 40 leave 13; below 39 columns the floor of 12 holds.
  const int room = std::max(width - text::stringWidth(hints) - 4, 12);
  const std::string cut = clip(status, room);

  std::string left;
  // Failure is tested before activity, so a failed status stays red while the model is busy.
  if (statusIndicatesFailure(cut)) {
    left = text::Style().foreground(colorRed).render("  ✗ " + clip(cut, room - 2));
  } else if (m.busy || chainWorking(m, m.chainID)) {
    left = text::Style().foreground(colorOrange).render("  " + std::string(spinnerGlyph(m)) + " ") +
           mutedStyle.render(clip(cut, room - 2));
  } else {
    left = text::Style().foreground(colorAccent).render("  " + cut);
  }
  return joinEdges(left, dimStyle.render(hints) + "  ", width);
}

}  // namespace ozmira::tui
