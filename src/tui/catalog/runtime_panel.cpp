/*
 * Draws the saved profiles as a scrolling list and turns keys, presses and wheel steps into a new
 * selection or a call to the store, form or switch code. Everything works on m.runtimeStore and
 * m.runtimeIndex, which openRuntimePanel loads and resets first. The view and the mouse handler
 * derive the visible window the same way, so a press hits the profile drawn there. The layout of
 * two heading lines and two lines per profile is built into the window size, the mouse arithmetic
 * and the view, which must change together.
 */
#include "tui/catalog/runtime_panel.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "client/tunnel.h"
#include "text/layout.h"
#include "text/lines.h"
#include "text/truncate.h"
#include "tui/catalog/runtime_form.h"
#include "tui/catalog/runtime_store_use.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/kit/display_text.h"
#include "tui/kit/list_rows.h"
#include "tui/kit/list_rules.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {
namespace {

int runtimeCount(const Model& m) { return static_cast<int>(m.runtimeStore.Runtimes.size()); }

// The scroll position is not stored but worked out from the selection each time, so callers must
// pass the rectangle the panel is drawn in.
listWindow runtimeWindow(const Model& m, const modalRect& rect) {
  return visibleWindow(static_cast<int>(m.runtimeIndex), runtimeCount(m), runtimeWindowSize(rect.height));
}

term::Cmd useSelected(Model& m) {
  if (auto runtime = selectedRuntime(m)) return useRuntime(m, runtime->Name);
  return {};
}

// The active name is compared trimmed and in lower case, so "Work" matches " work ". Other rows
// get two spaces in place of the mark to keep the names aligned; a tunnel on local port 9000 adds
// "  :9000".
std::string rowLabel(const Model& m, const client::Runtime& runtime) {
  const bool active = base::toLower(base::trimSpace(runtime.Name)) == base::toLower(base::trimSpace(m.runtimeStore.Active));
  std::string label = (active ? "● " : "  ") + sanitizeLabelText(runtime.Name);
  if (!base::trimSpace(runtime.SSHHost).empty()) label += "  ssh";
  // The tunnel table's lock is taken here, on the loop's thread; a tunnel
  // start holds it for at most a few seconds.
  if (auto tunnel = client::DefaultTunnelManager().Status(runtime.Name)) label += fmt::format("  :{}", tunnel->LocalPort);
  return label;
}

}  // namespace

// The capped size is centred anew, because the position in base belongs to the uncapped size.
modalRect runtimeModalGeometryFor(int screenWidth, int screenHeight) {
  const modalRect base = modalGeometryFor(screenWidth, screenHeight);
  return centredModalRect(screenWidth, screenHeight, std::min(base.width, 96), std::min(base.height, 24));
}

// Takes 8 rows for the frame and 2 for the heading lines, then halves the rest: 24 gives 16, 14
// and so 7 profiles. A height of 9 comes to 0 and is raised to 1, so the window size is never
// zero.
int runtimeWindowSize(int height) { return std::max((std::max(height - 8, 1) - 2) / 2, 1); }

void openRuntimePanel(Model& m) {
  m.mode = modeRuntime;
  m.runtimeIndex = 0;
  // Clearing the inputs drops half-typed text, a token included.
  m.runtimeForm.clear();
  m.runtimeFormAt = 0;
  m.runtimeFormKind.clear();
  reloadRuntimeStore(m);
  clampRuntimeSelection(m);
}

term::Cmd handleRuntimeKey(Model& m, const term::KeyMsg& key) {
  const std::string& name = key.name;
  const int n = runtimeCount(m);
  if (name == "j" || name == "down") {
    m.runtimeIndex = wrapIndex(static_cast<int>(m.runtimeIndex), +1, n);
  } else if (name == "k" || name == "up") {
    m.runtimeIndex = wrapIndex(static_cast<int>(m.runtimeIndex), -1, n);
  } else if (name == "g" || name == "home") {
    m.runtimeIndex = 0;
  } else if (name == "G" || name == "end") {
    // An empty list gives 0 here, not -1.
    m.runtimeIndex = std::max(n - 1, 0);
  } else if (name == "a" || name == "n") {
    openRuntimeForm(m, "direct");
  } else if (name == "s") {
    openRuntimeForm(m, "ssh");
  } else if (name == "r") {
    reloadRuntimeStore(m);
    // The file may hold fewer profiles than before, so the index is brought back inside the list.
    clampRuntimeSelection(m);
    m.status = "Runtimes refreshed";
  } else if (name == "t") {
    if (auto runtime = selectedRuntime(m)) return testRuntime(m, runtime->Name, false);
  } else if (name == "enter" || name == " " || name == "u") {
    return useSelected(m);
  } else if (name == "d" || name == "x" || name == "delete" || name == "backspace") {
    // selectedRuntime returns a copy, which keeps this name valid while removeRuntime reloads the
    // store; a reference into the list would dangle there.
    if (auto runtime = selectedRuntime(m)) removeRuntime(m, runtime->Name);
  } else if (name == "q" || name == "esc") {
    m.mode = modeMain;
  }
  return {};
}

term::Cmd handleRuntimeMouse(Model& m, const modalRect& rect, int row) {
  if (row < 2 || runtimeCount(m) == 0) return {};
  // Rows 0 and 1 are the count and the blank. Each profile then owns two rows, so with the window
  // at 0, rows 4 and 5 both give index 1.
  const int index = runtimeWindow(m, rect).start + (row - 2) / 2;
  if (index < 0 || index >= runtimeCount(m)) return {};
  // Compared before the selection moves: the first press on a profile selects it, the next one
  // uses it, however much time lies between.
  if (index == m.runtimeIndex) return useSelected(m);
  m.runtimeIndex = index;
  return {};
}

void handleRuntimeWheel(Model& m, int step) {
  m.runtimeIndex = moveClamped(static_cast<int>(m.runtimeIndex), step, runtimeCount(m));
}

std::string runtimeModalView(const Model& m) {
  const int width = static_cast<int>(m.width);
  const int height = static_cast<int>(m.height);
  const modalRect rect = runtimeModalGeometryFor(width, height);
  const int bodyWidth = rect.width - 6;
  const int n = runtimeCount(m);
  // The empty list returns early with its own hint and footer, so the code below can rely on at
  // least one profile.
  if (n == 0) {
    const std::string empty = dimStyle.render("No runtimes yet · press n to add, s for SSH remote");
    return renderModal(width, height, rect, "Runtimes", "Local and remote Ozmira attach targets",
                       text::place(bodyWidth, std::max(rect.height - 9, 1), empty), "n add   s ssh add   esc close");
  }
  const std::string active = client::firstNonEmptyString({m.runtimeStore.Active, "(none)"});
  std::vector<std::string> lines = {mutedStyle.render(fmt::format("{} runtime(s) · active {}", n,
                                                                  sanitizeLabelText(active))),
                                    ""};
  const listWindow window = runtimeWindow(m, rect);
  for (int i = window.start; i < window.end; ++i) {
    const client::Runtime& runtime = m.runtimeStore.Runtimes[static_cast<size_t>(i)];
    // The name line gets a third of the body, at least 12 columns: 30 in a panel 96 wide. Text is
    // cut before it is styled, so the cut cannot fall inside a style code.
    lines.push_back(selectedRow(clip(rowLabel(m, runtime), std::max(bodyWidth / 3, 12)), bodyWidth,
                                i == m.runtimeIndex));
    // The limit is the body width less the 4 columns of indent: 96 - 10 is 86, and 86 + 4 fills
    // the body of 90.
    const std::string meta = text::truncate(sanitizeLabelText(runtime.DisplayMeta()), std::max(rect.width - 10, 12), "...");
    lines.push_back(mutedStyle.render("    " + meta));
  }
  const std::string footer =
      fmt::format("↑↓ select   enter use/test   n add   s ssh   t test   d delete   r refresh   esc close"
                  "                         {}/{}",
                  safePosition(static_cast<int>(m.runtimeIndex), n), n);
  return renderModal(width, height, rect, "Runtimes", "Local and remote Ozmira attach targets",
                     text::joinLines(lines), footer);
}

}  // namespace ozmira::tui
