#include "tui/shell/shutdown_panel.h"

#include <algorithm>
#include <vector>

#include "text/layout.h"
#include "text/lines.h"
#include "text/style.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/word_wrap.h"

namespace ozmira::tui {

modalRect shutdownModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect rect = modalGeometryFor(screenWidth, screenHeight);
  return centredModalRect(screenWidth, screenHeight, std::min(rect.width, 70), std::min(rect.height, 18));
}

std::string shutdownModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = shutdownModalGeometryFor(width, height);
  // The explanation is wider than the body of even the largest panel: it
  // is wrapped at words, and the buttons cut, to the body's width, so every
  // line is centred whole.
  const int room = std::max(rect.width - 6, 1);
  // Dark on red, as light text on it reads below 3:1 once reduced to 256 colours.
  const text::Style button = text::Style().padding(0, 2);
  const std::string buttons =
      button.foreground(colorDarkBackground).background(colorRed).render("Enter  Shut Down") + "   " +
      button.foreground(colorText).background(colorSelectionBackground).render("Esc  Cancel");

  std::vector<std::string> lines = {text::Style().bold(true).foreground(colorRed).render("Shut down Ozmira?"), ""};
  const std::string explanation =
      wrapText("This stops the shared Ozmira daemon and disconnects every attached TUI.", room, 4);
  for (std::string_view line : text::splitLines(explanation)) lines.push_back(mutedStyle.render(line));
  lines.emplace_back();
  lines.push_back(text::truncate(buttons, room));
  return renderModal(width, height, rect, "System", "Explicit confirmation is required",
                     text::joinVertical(text::Align::Center, lines), "y / enter confirm   n / esc cancel");
}

}  // namespace ozmira::tui
