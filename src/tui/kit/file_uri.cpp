/*
 * Takes a URI apart into scheme, host and path. parseURI first refuses raw control characters,
 * then cuts the fragment off the end, the scheme off the front, the query, and the authority; what
 * is left is the path. Host and path are percent-decoded only after these cuts, so an escaped "/",
 * "?" or "@" never acts as a separator. A helper that returns none makes the whole result none.
 */
#include "tui/kit/file_uri.h"

namespace ozmira::tui {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each "%XY" replaced by its byte; none when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: in "a%2" the escape starts at 1, and 1 + 2 reaches the
    // size 3.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Steps over the digits, so a decoded "%" is not read again: "%2520" gives "%20".
    i += 2;
  }
  return out;
}

// The scheme and what follows its colon; an empty scheme when the text does
// not begin with one; none for a colon in first place.
std::optional<std::pair<std::string, std::string_view>> splitScheme(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isAlpha(c)) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      // These may stand inside a scheme but not begin one: "1a:b" comes back whole, as a path.
      if (i == 0) return std::pair{std::string(), text};
      continue;
    }
    if (c == ':') {
      if (i == 0) return std::nullopt;
      std::string scheme(text.substr(0, i));
      for (char& s : scheme) s = static_cast<char>(s >= 'A' && s <= 'Z' ? s - 'A' + 'a' : s);
      return std::pair{std::move(scheme), text.substr(i + 1)};
    }
    break;
  }
  return std::pair{std::string(), text};
}

}  // namespace

std::optional<parsedURI> parseURI(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
  }
  std::string_view rest = text;
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    // Decoded only to check its escapes; the result is dropped.
    if (!percentDecode(rest.substr(hash + 1))) return std::nullopt;
    rest = rest.substr(0, hash);
  }
  auto split = splitScheme(rest);
  if (!split) return std::nullopt;
  parsedURI uri;
  uri.scheme = std::move(split->first);
  rest = split->second;
  rest = rest.substr(0, rest.find('?'));
  if (!rest.starts_with('/')) {
    if (!uri.scheme.empty()) return uri;  // opaque: no path of its own
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // The last "@" ends the user information; a port stays, so "user@box:22" leaves "box:22".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    auto host = percentDecode(authority);
    if (!host) return std::nullopt;
    uri.host = std::move(*host);
  }
  auto path = percentDecode(rest);
  if (!path) return std::nullopt;
  uri.path = std::move(*path);
  return uri;
}

}  // namespace ozmira::tui
