#pragma once

// Reading the URIs that file managers, drag and drop and clipboards use to
// name files ("file:///home/a%20b.txt").

#include <optional>
#include <string>
#include <string_view>

namespace ozmira::tui {

struct parsedURI {
  std::string scheme;  // lower-case; empty when the text has none
  std::string host;    // the authority without user information; empty without one
  std::string path;    // percent-decoded once; empty for an opaque URI ("mailto:x")
};

// The parts of a URI by the generic syntax, or none for text that is not
// one: a control character, a scheme that is empty ("://x"), or a percent
// sign not followed by two hexadecimal digits. A query and a fragment are
// dropped.
//   parseURI("file://localhost/a%2520b") == {"file", "localhost", "/a%20b"}
std::optional<parsedURI> parseURI(std::string_view text);

}  // namespace ozmira::tui
