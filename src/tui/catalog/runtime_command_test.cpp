/*
 * Checks the "/runtime" parsers on their own, then the command dispatcher on a model, then the
 * suggestion rows for it. The parser tests compare exact error texts and the resulting fields. The
 * dispatcher tests compare mode, status and the labels of the returned command, which is how they
 * tell a started request from a plain message.
 */
#include "tui/catalog/runtime_command.h"

#include <gtest/gtest.h>

#include "tui/catalog/runtime_test_support.h"
#include "tui/state/model_test_support.h"
#include "tui/state/runtime_suggestions.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

TEST(ParseRuntimeAddArgs, FlagsAndTheirErrors) {
  struct Case {
    const char* text;
    const char* error;  // "" when it parses
  };
  // Each failing row stops at a different point: one word is too few, "--token" has no word after
  // it, "--port" matches no branch, and 70000 is a valid number above the 65535 limit.
  const Case cases[] = {
      {"work", "usage: /runtime add <name> <api_base> [--token ...] [--socket ...] [--ssh-host ...] [--ssh-user ...] "
               "[--ssh-port N] [--remote-port N] [--local-port N]"},
      {"work http://w --token", "--token requires a value"},
      {"work http://w --port 80", "unknown flag --port"},
      {"work http://w --ssh-port 70000", "must be 0-65535"},
      {"work http://w -t a --token b -s /s --ssh-host h --ssh-user u --ssh-port 2 --remote-port 3 --local-port 4", ""},
  };
  for (const Case& c : cases) {
    auto parsed = parseRuntimeAddArgs(c.text);
    // Tests the first character, so an empty string means the row must parse.
    if (*c.error) {
      ASSERT_FALSE(parsed) << c.text;
      EXPECT_EQ(parsed.error().message(), c.error) << c.text;
    } else {
      ASSERT_TRUE(parsed) << parsed.error().message();
    }
  }
  // The same text as the table's last row, which was asserted to parse, so the result can be
  // dereferenced without another check.
  auto full = parseRuntimeAddArgs(
      "work http://w -t a --token b -s /s --ssh-host h --ssh-user u --ssh-port 2 --remote-port 3 --local-port 4");
  EXPECT_EQ(full->APIToken, "b");  // a later flag wins
  EXPECT_EQ(full->APIBase, "http://w");  // kept beside an SSH host
  EXPECT_EQ(full->SSHHost, "h");
  EXPECT_EQ(full->LocalPort, 4);
  EXPECT_EQ(parseRuntimeAddArgs("w http://w --token --socket")->APIToken, "--socket");  // the next word, always
}

TEST(ParseRuntimeSSHAddArgs, TargetAndTunnelBase) {
  auto parsed = parseRuntimeSSHAddArgs("box me@host.test --local-port 9100");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->SSHUser, "me");
  EXPECT_EQ(parsed->SSHHost, "host.test");
  EXPECT_EQ(parsed->APIBase, "http://127.0.0.1:9100");
  // A target ending in '@' parses with an empty host. No local port is given here, and the base
  // address then uses 8000.
  auto bare = parseRuntimeSSHAddArgs("box me@");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->SSHHost, "");
  EXPECT_EQ(bare->APIBase, "http://127.0.0.1:8000");
  EXPECT_EQ(parseRuntimeSSHAddArgs("box host --ssh-host x").error().message(), "unknown flag --ssh-host");
  EXPECT_EQ(parseRuntimeSSHAddArgs("box").error().message(),
            "usage: /runtime ssh <name> <user@host|host> [--token ...] [--remote-port N] [--local-port N] "
            "[--ssh-port N] [--socket ...]");
}

// run feeds one argument to the dispatcher and reduces the command to its labels. The home is
// constructed before the model and destroyed after it.
class RuntimeCommandTest : public ::testing::Test {
 protected:
  Labels run(std::string_view argument) { return labels(handleRuntimeCommand(m, argument)); }

  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(RuntimeCommandTest, SubCommandsAndTheirUsage) {
  struct Case {
    const char* argument;
    tui::mode mode;
    const char* status;
    Labels cmd;
  };
  // The unknown word "work" is tried as a profile name when alone, but with a second word it gets
  // the general usage line. "use my box" shows that a name may contain spaces.
  const Case cases[] = {
      {"", modeRuntime, "", {}},
      {"LIST", modeRuntime, "", {}},
      {"test", modeMain, "Usage: /runtime test <name>", {}},  // nothing loaded yet
      {"use", modeMain, "Usage: /runtime use <name>", {}},
      {"remove", modeMain, "Usage: /runtime remove <name>", {}},
      {"work now", modeMain, "Usage: /runtime [show|add|ssh|test|use|remove|list]", {}},
      {"work", modeMain, "runtime \"work\" not found", {}},
      {"use my box", modeMain, "runtime \"my box\" not found", {}},
      {"add", modeRuntimeForm, "", {}},
      {"tunnel", modeRuntimeForm, "", {}},
      {"add work", modeMain, "usage: /runtime add <name> <api_base> [--token ...] [--socket ...] [--ssh-host ...] "
                             "[--ssh-user ...] [--ssh-port N] [--remote-port N] [--local-port N]", {}},
      {"show", modeMain, "Runtime local · ", {}},
  };
  for (const Case& c : cases) {
    m.mode = modeMain;
    m.status = "";
    // Drops any loaded copy of the store. Otherwise an active profile left by an earlier row would
    // make "test" start a check instead of showing its usage.
    m.runtimeStore = {};
    EXPECT_EQ(run(c.argument), c.cmd) << c.argument;
    EXPECT_EQ(m.mode, c.mode) << c.argument;
    // Compares only the expected prefix, as the text after "Runtime local · " is left open. An
    // empty expected status therefore accepts whatever the status holds.
    EXPECT_EQ(m.status.substr(0, std::string(c.status).size()), c.status) << c.argument;
  }
}

TEST_F(RuntimeCommandTest, AddingShowsTheProfileWithoutUsingIt) {
  // The later steps build on this one: saving also loads the store into the model, which the bare
  // "test" below needs to find a name.
  EXPECT_EQ(run("add work http://w.test:8000 --token secret"), Labels{});
  EXPECT_EQ(m.mode, modeRuntime);
  EXPECT_EQ(m.status.rfind("Added runtime work · ", 0), 0u) << m.status;
  // The status describes the new profile, and the token given on the line must not appear in it.
  EXPECT_EQ(m.status.find("secret"), std::string::npos);
  EXPECT_EQ(m.runtimeStore.Active, "local");  // "local" came first and stays active
  EXPECT_EQ(run("test"), Labels{"runtimeHealth"});  // the active profile, now that the copy is loaded
  EXPECT_EQ(m.status, "Testing runtime local...");
}

TEST(RuntimeCommandSuggestions, RowsForTheQuery) {
  EXPECT_EQ(runtimeCommandSuggestions("").size(), 7u);
  EXPECT_EQ(runtimeCommandSuggestions(" RUN ").size(), 7u);  // every label holds "/runtime"
  // The ssh row's text ends in a space, ready for arguments, while the list row gives a bare
  // "/runtime", which the dispatcher answers by opening the panel just as it does for "list".
  const auto ssh = runtimeCommandSuggestions("ssh");
  ASSERT_EQ(ssh.size(), 1u);
  EXPECT_EQ(ssh[0].Execute, "/runtime ssh ");
  EXPECT_EQ(runtimeCommandSuggestions("list")[0].Execute, "/runtime");
}

}  // namespace
}  // namespace ozmira::tui
