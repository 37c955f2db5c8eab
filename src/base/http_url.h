#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace ozmira::base {

struct Url {
  std::string scheme;  // lower-case
  std::string host;    // without the brackets of an IPv6 literal
  int port = 0;        // as written, else the scheme's default (0 when it has none)
  std::string path;    // as written, "/" when empty; no query or fragment
};

// Parses an absolute URL with an authority ("scheme://host..."). The error is
// the short reason ("bad hostname"); callers say which URL it was about.
Result<Url> parseUrl(std::string_view url);

// The URL with the password of its user information replaced by "xxxxx", as
// it may be shown in messages.
std::string redactUrl(std::string_view url);

// localhost, 127.0.0.0/8 and ::1 (also IPv4-mapped loopback); a literal
// IPv6 address may keep its brackets.
bool isLoopbackHost(std::string_view host);

}  // namespace ozmira::base
