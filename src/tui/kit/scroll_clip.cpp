/*
 * Fits a title into its room in cells: whole if it fits, clipped when not scrolling, otherwise as
 * a window over a repeating loop.
 */
#include "tui/kit/scroll_clip.h"

#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/display_text.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {

std::string scrollClip(std::string_view input, int width, int offset) {
  if (width <= 0) return {};
  const std::string text = expandTabs(input);
  if (text::stringWidth(text) <= width) return text;
  if (offset <= 0) return clip(text, width);
  const std::string loop = text + "  ·  ";
  const int cells = text::stringWidth(loop);
  const int start = offset % cells;
  // Start is below cells and width is too, so the window ends inside the second copy.
  const std::string piece = text::cut(loop + loop, start, start + width);
  return text::truncate(padRight(piece, width), width);
}

}  // namespace ozmira::tui
