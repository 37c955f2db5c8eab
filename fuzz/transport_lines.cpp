// The transport's line handling: bytes from the runtime, cut into reads of
// varying size, through the line scanner and the reply decoder. Every line
// handed out must be free of line feeds and within the limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/line_scanner.h"
#include "client/wire.h"

using ozmira::client::decodeResponseLine;
using ozmira::client::LineScanner;

namespace {

void check(std::string_view line, size_t limit) {
  if (line.find('\n') != std::string_view::npos || line.size() >= limit) __builtin_trap();
  (void)decodeResponseLine(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the read size and, with its top bit, a small limit
  // that short inputs can reach.
  const size_t readSize = data[0] % 64 + 1;
  const size_t limit = (data[0] & 0x80) ? 64 : LineScanner::kMaxLine;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  LineScanner scanner(limit);
  for (size_t at = 0; at < input.size() && !scanner.tooLong(); at += readSize) {
    scanner.feed(input.substr(at, readSize));
    while (auto line = scanner.next()) check(*line, limit);
  }
  if (auto last = scanner.finish()) check(*last, limit);
  return 0;
}
