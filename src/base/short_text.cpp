/*
 * Picks where a text lives: up to 30 bytes go in place, 31 or more on the heap.
 */
#include "base/short_text.h"

#include <cstring>

namespace ozmira::base {

void ShortText::assign(std::string_view text) {
  if (text.size() > kInline) {
    apart_ = std::make_unique<std::string>(text);
    size_ = 0;
    return;
  }
  apart_.reset();
  std::memcpy(inline_, text.data(), text.size());
  size_ = static_cast<uint8_t>(text.size());
}

}  // namespace ozmira::base
