/*
 * Vets the host and user of an ssh target before they are put on a command line. checkSSHTarget
 * passes each text to checkPart, which looks at the first character and then walks the text as
 * UTF-8 for white space and control characters. The first problem found becomes the error, with
 * the host checked before the user.
 */
#include "client/tunnel_target.h"

#include <utf8proc.h>

#include <fmt/format.h>

#include <string_view>

#include "base/format.h"

namespace ozmira::client {

namespace {

bool isSpaceOrControl(utf8proc_int32_t rune) {
  switch (utf8proc_category(rune)) {
    case UTF8PROC_CATEGORY_CC:  // C0, DEL and C1, tab and line feed among them
    case UTF8PROC_CATEGORY_ZS:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      return true;
    default:
      return false;
  }
}

bool holdsSpaceOrControl(std::string_view text) {
  auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t rune = 0;
    utf8proc_ssize_t n = utf8proc_iterate(bytes, left, &rune);
    if (n <= 0) {
      // The decoder gives an error code instead of a length here; stepping one byte keeps the walk
      // moving forward and inside the text.
      n = 1;  // a byte that is not UTF-8 is neither
    } else if (isSpaceOrControl(rune)) {
      return true;
    }
    bytes += n;
    left -= n;
  }
  return false;
}

base::Result<> checkPart(std::string_view what, std::string_view text) {
  // Only a leading dash counts, so "build-01" passes. An empty text passes both checks, which lets
  // a profile leave out its user.
  if (text.starts_with('-')) {
    return base::fail(fmt::format("ssh {} {} is refused: it begins with \"-\"", what, base::quote(text)));
  }
  if (holdsSpaceOrControl(text)) {
    return base::fail(
        fmt::format("ssh {} {} is refused: it holds white space or control characters", what, base::quote(text)));
  }
  return {};
}

}  // namespace

base::Result<> checkSSHTarget(const Runtime& runtime) {
  if (auto host = checkPart("host", runtime.SSHHost); !host) return host;
  return checkPart("user", runtime.SSHUser);
}

}  // namespace ozmira::client
