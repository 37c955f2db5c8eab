/*
 * Builds the main screen as one string. mainView works out the geometry once and hands it to the
 * header and body, so the bands agree on their sizes; it then joins the bands with line breaks and
 * fits the result to the terminal. bodyView picks the empty card or the viewport, frames it and
 * puts the sidebar beside it.
 */
#include "tui/shell/main_view.h"

#include <algorithm>
#include <vector>

#include "text/layout.h"
#include "text/style.h"
#include "tui/shell/composer.h"
#include "tui/shell/footer.h"
#include "tui/shell/header.h"
#include "tui/kit/palette.h"
#include "tui/shell/sidebar.h"
#include "tui/kit/text_fit.h"

namespace ozmira::tui {

mainGeometry mainGeometryOf(const Model& m) {
  return mainGeometryFor(static_cast<int>(m.width), static_cast<int>(m.height),
                         static_cast<int>(composerExtraRows(m)));
}

std::string emptyState(const Model&, int width, int height) {
  const std::string card = text::joinVertical(
      text::Align::Center,
      {text::Style().bold(true).foreground(colorAccent).render("◇"), "",
       text::Style().bold(true).foreground(colorText).render("Ready when you are"), "",
       mutedStyle.render("Describe a change, paste a file, or ask Ozmira to explore the project."), "",
       dimStyle.render("/resume previous session   /model choose model   /setting configure ozmira")});
  return text::place(width, height, card);
}

std::string bodyView(const Model& m, const mainGeometry& g) {
  const auto it = m.nodes.find(m.chainID);
  // A chain without an entry and one with an empty list both count as empty.
  const bool empty = it == m.nodes.end() || it->second.empty();
  // The frame takes four columns and two rows from the content; the lower bound of 1 keeps tiny
  // terminals from giving zero or negative sizes. The viewport is drawn at the size it already
  // has.
  const std::string content = empty ? emptyState(m, std::max(g.mainWidth - 4, 1), std::max(g.bodyHeight - 2, 1))
                                    : m.viewport.view();
  const std::string frame = activityFrame(m, content, g.mainWidth, g.bodyHeight);
  if (g.sidebarWidth <= 0) return frame;

  std::string rule;
  // Breaks go only between rows, so the rule has exactly bodyHeight lines, like its neighbours.
  for (int r = 0; r < g.bodyHeight; ++r) rule += (r ? "\n" : "") + dimStyle.render("│");
  return text::joinHorizontal({sidebarView(m, g.sidebarWidth, g.bodyHeight), rule, frame});
}

std::string mainView(const Model& m) {
  const mainGeometry g = mainGeometryOf(m);
  std::string composer = composerView(m, g.mainWidth);
  if (g.sidebarWidth > 0) composer = indentBlock(composer, g.mainLeft);
  const std::string screen = headerView(m, g) + "\n" + bodyView(m, g) + "\n" + composer + "\n" + footerView(m);
  return fitScreen(screen, static_cast<int>(m.width), static_cast<int>(m.height));
}

}  // namespace ozmira::tui
