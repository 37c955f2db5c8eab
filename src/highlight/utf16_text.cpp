/*
 * Decodes UTF-8 into UTF-16 and records, for each unit, the byte where its code point began; pure
 * ASCII skips the table because positions agree.
 */
#include "highlight/utf16_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace ozmira::highlight {

Utf16Text::Utf16Text(std::string_view utf8) {
  ascii_ = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii_) {
    text_ = QString::fromLatin1(utf8.data(), static_cast<int>(utf8.size()));
    return;
  }
  std::vector<char16_t> units;
  units.reserve(utf8.size());
  bytes_.reserve(utf8.size() + 1);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const text::Decoded decoded = text::decodeUtf8(utf8, pos);
    const char32_t cp = decoded.codePoint;
    // U+1F600 leaves 0xF600 after the subtraction, giving the pair 0xD83D, 0xDE00; both units map
    // to the same byte.
    if (cp >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      bytes_.insert(bytes_.end(), 2, static_cast<std::uint32_t>(pos));
    } else {
      units.push_back(static_cast<char16_t>(cp));
      bytes_.push_back(static_cast<std::uint32_t>(pos));
    }
    pos += static_cast<std::size_t>(decoded.length);
  }
  // Lets byteAt answer for the end position, so a piece reaching the end can be cut.
  bytes_.push_back(static_cast<std::uint32_t>(utf8.size()));
  text_ = QString(reinterpret_cast<const QChar*>(units.data()), static_cast<int>(units.size()));
}

}  // namespace ozmira::highlight
