/*
 * Works out where a panel sits, draws it, and finds it again in the finished screen text.
 * renderModal uses only the rectangle's width and height and lets text::place do the centring, so
 * left and top hold only when they were computed by the same halving. withSubtitleNotice therefore
 * looks the frame up on the screen first, because a tall body moves it.
 */
#include "tui/kit/panel_frame.h"

#include <algorithm>
#include <vector>

#include "text/cellgrid.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {

modalRect modalGeometryFor(int screenWidth, int screenHeight) {
  // 72 columns give 54, raised to 66, and 200 give 182, cut to 116; 71 take the other branch and
  // give 67.
  const int width = screenWidth >= 72 ? std::clamp(screenWidth - 18, 66, 116) : std::max(screenWidth - 4, 34);
  // The outer min beats the floor of 18: a screen of 20 rows gives 18, then 16.
  const int height = std::min(std::max(screenHeight - 10, 18), screenHeight - 4);
  return centredModalRect(screenWidth, screenHeight, width, height);
}

modalRect centredModalRect(int screenWidth, int screenHeight, int width, int height) {
  return {std::max((screenWidth - width) / 2, 0), std::max((screenHeight - height) / 2, 0), width, height};
}

modalRect drawnModalFrame(std::string_view screen, const modalRect& rect) {
  const text::CellGrid grid = text::decodeCells(screen);
  int top = -1;
  for (int row = 0; row < grid.height(); ++row) {
    // Only the left edge's column is read, so corner glyphs inside the body aren't taken for the
    // border.
    const std::string& glyph = grid.at(row, rect.left).glyph;
    if (top < 0 && glyph == "╭") {
      top = row;
    } else if (top >= 0 && glyph == "╰") {
      return {rect.left, top, rect.width, row - top + 1};
    }
  }
  if (top < 0) return rect;
  return {rect.left, top, rect.width, grid.height() - top};
}

std::string renderModal(int screenWidth, int screenHeight, const modalRect& rect, std::string_view title,
                        std::string_view subtitle, std::string_view body, std::string_view footer) {
  const int w = rect.width, h = rect.height;
  // Two border cells and four of padding: a width of 82 leaves 76.
  const int contentWidth = w - 6;
  const std::string titleLine = text::Style().bold(true).foreground(colorText).render(expandTabs(title));
  const std::string subtitleLine = mutedStyle.render(expandTabs(subtitle));
  const std::string bodyBlock = text::Style().width(contentWidth).height(std::max(h - 8, 1)).render(expandTabs(body));
  // Clipped one cell short of contentWidth, so a long footer stays on one row and ends in a blank.
  const std::string footerLine = dimStyle.width(contentWidth).render(clip(footer, w - 7));

  const std::string content = titleLine + "\n" + subtitleLine + "\n\n" + bodyBlock + "\n" + footerLine;
  const std::string frame = panelStyle.padding(1, 2).width(w - 2).height(h - 2).render(content);
  return text::place(screenWidth, screenHeight, frame);
}

std::string withSubtitleNotice(std::string_view screen, const modalRect& rect, std::string_view notice,
                               bool failure) {
  const modalRect frame = drawnModalFrame(screen, rect);
  std::vector<std::string_view> lines = text::splitLines(screen);
  // Border, padding row and a title of one row come first.
  const auto row = static_cast<size_t>(frame.top + 3);
  if (row >= lines.size()) return std::string(screen);
  const int left = frame.left + 3, width = frame.width - 6;
  const std::string_view line = lines[row];
  const std::string oneRow = sanitizeLabelText(notice);
  // The mark and its blank take two cells, hence width - 2. Padding to the full width covers what
  // is left of the old subtitle.
  const std::string text =
      failure ? text::Style().foreground(colorRed).render(padRight("✗ " + clip(oneRow, width - 2), width))
              : mutedStyle.render(padRight(clip(oneRow, width), width));
  const std::string replaced =
      text::cut(line, 0, left) + text + text::cut(line, left + width, text::stringWidth(line));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += i == row ? std::string_view(replaced) : lines[i];
  }
  return out;
}

std::string verticalDivider(int height) {
  std::string lines;
  for (int i = 0; i < std::max(height, 1); ++i) {
    if (i > 0) lines.push_back('\n');
    lines.append(" │ ");
  }
  return dimStyle.render(lines);
}

}  // namespace ozmira::tui
