// Escape-aware text functions on arbitrary bytes: sequence lengths, strip,
// width, truncate, cut and the cell decoder must neither crash nor break
// their promises.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/truncate.h"
#include "text/width.h"
#include "text/wrap.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

int signedByte(std::uint8_t b) { return static_cast<int>(b) - 16; }  // also tries negative widths

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  using namespace ozmira::text;
  const int a = signedByte(data[0]), b = signedByte(data[1]);
  const std::string_view tails[] = {"", "...", "…", "日"};
  const std::string_view tail = tails[data[2] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

  // Every sequence, in either form, ends inside the text.
  for (std::size_t pos = 0; pos < text.size();) {
    if (!escapeStartsAt(text, pos)) {
      ++pos;
      continue;
    }
    const std::size_t length = escapeLength(text, pos);
    check(length >= 1 && length <= text.size() - pos);
    pos += length;
  }

  const std::string stripped = strip(text);
  check(stripped.find('\x1b') == std::string::npos);
  check(strip(stripped) == stripped);
  check(stripped.size() <= text.size());

  const int width = stringWidth(text);
  check(width >= 0);
  check(blockWidth(text) >= 0);  // lines split at every '\n', even inside an escape

  const std::string truncated = truncate(text, a, tail);
  check(stringWidth(truncated) <= (a < 0 ? 0 : a));
  if (width <= a) check(truncated == text);

  const std::string piece = cut(text, a, b);
  const int range = b - (a < 0 ? 0 : a);
  check(stringWidth(piece) <= (range < 0 ? 0 : range));

  if (a > 1) {
    for (const std::string& line : wrapLine(text, a)) check(stringWidth(line) <= a);
  }
  const CellGrid grid = decodeCells(text);
  check(grid.height() >= 1);
  return 0;
}
