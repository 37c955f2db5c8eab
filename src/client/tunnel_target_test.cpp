/*
 * Pins down which ssh targets are accepted and the exact wording for those that are refused. Each
 * case builds a small profile with target() and hands it straight to checkSSHTarget without
 * normalising it, so stray characters reach the check unchanged.
 */
#include "client/tunnel_target.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::client {
namespace {

Runtime target(std::string host, std::string user = "") {
  Runtime runtime;
  runtime.Name = "remote";
  runtime.SSHHost = std::move(host);
  runtime.SSHUser = std::move(user);
  return runtime;
}

// These sit close to the rules without breaking them: dashes inside or at the end of a name, the
// colons of an IPv6 address, letters outside ASCII, and an empty user.
TEST(TunnelTarget, OrdinaryTargetsPass) {
  for (const Runtime& runtime : {target("example.org"), target("build-01.example.org", "deploy"),
                                 target("10.0.0.5", "first.last"), target("::1"), target("host-", "user-"),
                                 target("bücher.example", "jürgen"), target("alias", "")}) {
    EXPECT_TRUE(checkSSHTarget(runtime)) << runtime.SSHHost << " " << runtime.SSHUser;
  }
}

TEST(TunnelTarget, RefusedTargets) {
  struct Case {
    Runtime runtime;
    std::string error;
  };
  // The first case holds both a leading dash and spaces, and expects the dash to be named because
  // that check runs first. "example.org\t-oX" is refused for its tab, as its dash is not in front.
  // U+00A0 and U+2028 show that white space is judged by Unicode category, not just by ASCII.
  const Case cases[] = {
      {target("-oProxyCommand=sh -c id"),
       "ssh host \"-oProxyCommand=sh -c id\" is refused: it begins with \"-\""},
      {target("-V"), "ssh host \"-V\" is refused: it begins with \"-\""},
      {target("example.org", "-oProxyCommand=id"),
       "ssh user \"-oProxyCommand=id\" is refused: it begins with \"-\""},
      {target("exa mple.org"), "ssh host \"exa mple.org\" is refused: it holds white space or control characters"},
      {target("example.org\t-oX"),
       "ssh host \"example.org\\t-oX\" is refused: it holds white space or control characters"},
      {target("example.org\n"), "ssh host \"example.org\\n\" is refused: it holds white space or control characters"},
      {target("exam\x7fple"), "ssh host \"exam\\x7fple\" is refused: it holds white space or control characters"},
      {target("exam\x1b[2Jple"),
       "ssh host \"exam\\x1b[2Jple\" is refused: it holds white space or control characters"},
      {target("example\u00a0org"),
       "ssh host \"example\\u00a0org\" is refused: it holds white space or control characters"},
      {target("example\u2028org"),
       "ssh host \"example\\u2028org\" is refused: it holds white space or control characters"},
      {target("example.org", "de ploy"),
       "ssh user \"de ploy\" is refused: it holds white space or control characters"},
      {target("example.org", "deploy\r"),
       "ssh user \"deploy\\r\" is refused: it holds white space or control characters"},
  };
  for (const Case& c : cases) {
    auto checked = checkSSHTarget(c.runtime);
    // Stops at the first target that is wrongly accepted, since there would be no error to read on
    // the next line.
    ASSERT_FALSE(checked) << c.error;
    // Compares the whole message, so the escaping of control characters is checked too: a raw tab
    // has to appear as \t.
    EXPECT_EQ(checked.error().message(), c.error);
  }
}

}  // namespace
}  // namespace ozmira::client
