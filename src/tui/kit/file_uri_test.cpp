/*
 * Runs parseURI over a table of texts and compares scheme, host and path with the expected parts,
 * or expects none.
 */
#include "tui/kit/file_uri.h"

#include <gtest/gtest.h>

namespace ozmira::tui {
namespace {

TEST(ParseURI, PartsOfFileURIs) {
  struct Case {
    std::string text;
    std::optional<std::string> scheme, host, path;  // none: the text is not a URI
  };
  // Each row sets all three parts or none of them: the loop looks only at scheme to tell which,
  // and then reads host and path unchecked.
  const Case cases[] = {
      {"file:///home/a/b.txt", "file", "", "/home/a/b.txt"},
      {"FILE:///x", "file", "", "/x"},
      {"file:///a%20b", "file", "", "/a b"},
      {"file:///a%2520b", "file", "", "/a%20b"},  // decoded once
      {"file://localhost/x", "file", "localhost", "/x"},
      {"file://user@box:22/x", "file", "box:22", "/x"},
      {"file:/x", "file", "", "/x"},
      {"file:///x?query#frag", "file", "", "/x"},
      {"file://box", "file", "box", ""},
      {"mailto:someone", "mailto", "", ""},
      {"/plain/path", "", "", "/plain/path"},
      {"file:///bad%zzescape", std::nullopt, std::nullopt, std::nullopt},
      {"file:///cut%2", std::nullopt, std::nullopt, std::nullopt},
      {"file:///x#bad%", std::nullopt, std::nullopt, std::nullopt},
      {"://x", std::nullopt, std::nullopt, std::nullopt},
      {"file:///a\tb", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto uri = parseURI(c.text);
    // An assertion, not an expectation: the parts below may be read only when both sides agree
    // that there is a URI. A mismatch ends the test, later rows included.
    ASSERT_EQ(uri.has_value(), c.scheme.has_value()) << c.text;
    if (!uri) continue;
    EXPECT_EQ(uri->scheme, *c.scheme) << c.text;
    EXPECT_EQ(uri->host, *c.host) << c.text;
    EXPECT_EQ(uri->path, *c.path) << c.text;
  }
}

}  // namespace
}  // namespace ozmira::tui
