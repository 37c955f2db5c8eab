#include "tui/config/memory_mouse.h"

#include <optional>

#include "tui/config/memory_geometry.h"
#include "tui/config/memory_keys.h"
#include "tui/config/memory_rows.h"
#include "tui/kit/list_rules.h"

namespace ozmira::tui {
namespace {

// The rows start under the setup line and a blank.
constexpr int kFirstMemoryRowLine = 2;

// The row drawn on body line y: the lines under the selected row (its text,
// and the edit line while editing) push the rows below it down.
std::optional<int> memoryRowAtLine(const Model& m, int rows, int total, int y) {
  const listWindow window = visibleWindow(static_cast<int>(m.memoryIndex), total, rows);
  int line = kFirstMemoryRowLine;
  for (int i = window.start; i < window.end; ++i) {
    if (y == line) return i;
    line += 1;
    if (i == m.memoryIndex) line += m.memoryEditing ? 2 : 1;
  }
  return std::nullopt;
}

}  // namespace

term::Cmd handleMemoryMouse(Model& m, const modalRect& rect, int y) {
  if (memoryShowsLoading(m)) return {};
  const int total = static_cast<int>(memoryEntries(m).size());
  const std::optional<int> at = memoryRowAtLine(m, memoryWindowRows(rect.height), total, y);
  if (!at) return {};
  if (*at == m.memoryIndex && !m.memoryEditing) return beginMemoryEdit(m);
  endMemoryEdit(m);
  m.memoryIndex = *at;
  return {};
}

void handleMemoryWheel(Model& m, int delta) {
  m.memoryIndex = moveClamped(static_cast<int>(m.memoryIndex), delta, static_cast<int>(memoryEntries(m).size()));
  endMemoryEdit(m);
}

}  // namespace ozmira::tui
