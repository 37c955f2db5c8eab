#include "tui/kit/styled_lines.h"

#include <algorithm>

#include "text/layout.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {

// A label wider than its column wraps inside it; the text stays beside the
// label's first line.
std::string fieldLine(std::string_view label, std::string_view value, int width) {
  const std::string labelCell = dimStyle.width(11).render(label);
  const std::string valueCell = textStyle.render(clip(value, std::max(width - 11, 4)));
  return text::joinHorizontal({labelCell, valueCell});
}

std::string commandLine(std::string_view command, std::string_view description) {
  const std::string commandCell = text::Style().bold(true).foreground(colorAccent).width(14).render(command);
  return text::joinHorizontal({commandCell, mutedStyle.render(description)});
}

}  // namespace ozmira::tui
