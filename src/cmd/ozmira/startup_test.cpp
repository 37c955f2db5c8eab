#include "cmd/ozmira/startup.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"
#include "runtime/harness.h"

namespace ozmira::cmd {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

// HOME is listed too, so that its value is saved before SetUp points it at the test's home.
constexpr const char* kVariables[] = {"HOME",
                                      "OZMIRA_CODE_SOCKET",
                                      "OZMIRA_DAEMON_BIN",
                                      "OZMIRA_DAEMON_CONFIG",
                                      "OZMIRA_DAEMON_WORKDIR",
                                      "OZMIRA_API_BASE",
                                      "OZMIRA_API_TOKEN"};

// Runs start-up in a home of its own, with none of the client's variables
// set; the process's environment is restored afterwards.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // Copied before the unset, because getenv's pointer need not outlive a change to the
      // environment. nullopt keeps a variable that was not set apart from one set to an empty
      // string.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", home_.path().c_str(), 1);
  }

  // Also undoes a HOME that a test set for itself, since HOME is among the saved names.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

  // Runs start-up; the interface, when reached, records what it was given.
  int run(std::vector<std::string> args, base::Result<> interfaceOutcome = {}) {
    // The lambda may capture by reference, as runStartup calls it before returning and does not
    // keep it.
    return runStartup(args, err_, [&](const std::shared_ptr<client::Transport>& transport,
                                      const client::Config& config, const protocol::HelloResult& hello) {
      EXPECT_NE(transport, nullptr);
      interfaceConfig_ = config;
      interfaceHello_ = hello;
      return interfaceOutcome;
    });
  }

  // Flags that keep the connection step off every real runtime: nothing
  // answers on the socket or the API.
  std::vector<std::string> unreachable(std::vector<std::string> more) {
    // The caller's flags come last, so a second --socket among them takes the place of this one;
    // the dial error case below relies on that.
    std::vector<std::string> args{"--socket", missingSocket(), "--api-base", "http://127.0.0.1:1"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  std::string missingSocket() const { return home_ / "none.sock"; }

  // Socket paths are built under this directory and must fit the short, fixed-size path field of a
  // Unix socket address.
  base::TempDirForTests home_{"ozmira-startup-", base::TempDirForTests::kShortParent};
  // Gathers the output of successive runs; a test that runs start-up more than once has to empty
  // it in between.
  std::ostringstream err_;
  std::optional<client::Config> interfaceConfig_;
  std::optional<protocol::HelloResult> interfaceHello_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StartupTest, HelpPrintsUsageAndTheErrorWithStatusTwo) {
  EXPECT_EQ(run({"-h"}), 2);
  EXPECT_THAT(err_.str(), StartsWith("Usage of ozmira:\n"));
  // The leading line feed in the expected ending shows that the error has a line of its own after
  // the usage.
  EXPECT_THAT(err_.str(), EndsWith("\nflag: help requested\n"));
  EXPECT_FALSE(interfaceConfig_);
}

TEST_F(StartupTest, FlagErrorPrintsTheParserMessageUsageAndError) {
  EXPECT_EQ(run({"--bogus"}), 2);
  // The message is expected twice: at the head of the flag parser's output, and again as the error
  // line that runStartup prints after it.
  EXPECT_THAT(err_.str(), StartsWith("flag provided but not defined: -bogus\nUsage of ozmira:\n"));
  EXPECT_THAT(err_.str(), EndsWith("\nflag provided but not defined: -bogus\n"));
}

TEST_F(StartupTest, UnreadableConfigurationFileIsItsTextAloneWithStatusTwo) {
  // A directory at the file's path makes reading it fail even for root, whom permission bits would
  // not stop.
  std::filesystem::create_directories(home_ / ".ozmira/code/client.json");
  EXPECT_EQ(run({}), 2);
  std::string printed = err_.str();
  EXPECT_THAT(printed, StartsWith("read " + home_ / ".ozmira/code/client.json" + ": "));
  // A single line feed means that no usage text and no hint came with the error.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

// What stands at the daemon's path when the connection fails, and whether the hint then names the
// log or the installation.
struct HintCase {
  const char* name;
  const char* daemon;  // relative to home; "" for none at all
  bool makeFile;
  bool makeDirectory;
  bool logHint;
};

class StartupHintTest : public StartupTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(StartupHintTest, FailedConnectionPrintsTheDialErrorAndOneHint) {
  const HintCase& c = GetParam();
  std::string daemon = home_ / c.daemon;
  // An empty file without execute permission is enough for the log hint, because connectionHint
  // only asks whether the path exists and is not a directory.
  if (c.makeFile) std::ofstream(daemon) << "";
  if (c.makeDirectory) std::filesystem::create_directories(daemon);

  // With --no-start a failed dial is final, so the error holds the dial's text alone and nothing
  // about a launch.
  EXPECT_EQ(run(unreachable({"--daemon", daemon, "--no-start"})), 1);
  std::string hint = c.logHint ? "Ozmira daemon log: " + home_ / ".ozmira/logs/ozmira-code-daemon.log"
                               : std::string(kInstallHint);
  EXPECT_EQ(err_.str(), "ozmira: dial unix " + missingSocket() + ": No such file or directory\n" + hint + "\n");
  EXPECT_FALSE(interfaceConfig_);
}

INSTANTIATE_TEST_SUITE_P(Hints, StartupHintTest,
                         ::testing::Values(HintCase{"missing", "ozmirad", false, false, false},
                                           HintCase{"directory", "bin", false, true, false},
                                           HintCase{"existing", "ozmirad", true, false, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StartupTest, TheMakeHintFollowsAFailedLaunchOfAMissingDaemon) {
  // The bin directory is never created. Without --no-start the failed dial leads on to a launch,
  // whose stat of this path fails too, so the message joins both errors.
  std::string daemon = home_ / "bin/ozmirad";
  EXPECT_EQ(run(unreachable({"--daemon", daemon})), 1);
  EXPECT_EQ(err_.str(), "ozmira: connect plugin: dial unix " + missingSocket() +
                            ": No such file or directory; start Ozmira: daemon binary " + daemon + ": stat " + daemon +
                            ": No such file or directory\n" + std::string(kInstallHint) + "\n");
}

TEST_F(StartupTest, HandshakeErrorIsTheRepliesMessageWithStatusOne) {
  auto runtime = testruntime::TestRuntime::start(
      {{"methods", {{"hello", {{"error", {{"code", "refused"}, {"message", "plugin is shutting down"}}}}}}}});
  ASSERT_TRUE(runtime) << runtime.error();
  EXPECT_EQ(run({"--socket", (*runtime)->socketPath(), "--no-start"}), 1);
  // Only the reply's message is shown, not its code, and no hint follows, since that belongs to a
  // failed connection.
  EXPECT_EQ(err_.str(), "ozmira: plugin handshake: plugin is shutting down\n");
  EXPECT_FALSE(interfaceConfig_);
}

// Sequences that retitle the window, clear the screen, write the clipboard
// and change colours, and a C1 control.
const std::string kHostile = "\x1b]0;owned\a\x1b[2J\x1b]52;c;aGk\x1b\\\x1b[31m\u009b0m";
// A raw string, so each backslash here is a printed one. The lone backslash that ends the
// clipboard sequence is printable and stays as it is, which is why two backslashes meet before the
// second x1b of that stretch.
const std::string kHostileShown = R"(\x1b]0;owned\a\x1b[2J\x1b]52;c;aGk\x1b\\x1b[31m\u009b0m)";

// Whether text holds a byte a terminal acts on: a C0 control but line feed
// and tab, DEL, or a C1 control (raw or as UTF-8).
bool holdsControls(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The range 0x80 to 0x9f also matches later bytes of longer characters, such as the 9C in ✓
    // (E2 9C 93). Text checked here must therefore hold no such characters; the test that prints
    // some compares the whole output instead.
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f || (byte >= 0x80 && byte <= 0x9f)) return true;
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) return true;
  }
  return false;
}

TEST_F(StartupTest, HandshakeErrorIsShownWithItsControlsEscaped) {
  // The tick and the Japanese text show that printable characters beyond ASCII are not escaped.
  auto runtime = testruntime::TestRuntime::start(
      {{"methods", {{"hello", {{"error", {{"code", "refused"}, {"message", "bad " + kHostile + " ✓ 日本"}}}}}}}});
  ASSERT_TRUE(runtime) << runtime.error();
  EXPECT_EQ(run({"--socket", (*runtime)->socketPath(), "--no-start"}), 1);
  EXPECT_EQ(err_.str(), "ozmira: plugin handshake: bad " + kHostileShown + " ✓ 日本\n");
}

TEST_F(StartupTest, EveryMessageShowsOutsideTextWithItsControlsEscaped) {
  // kHostile holds neither a slash nor a NUL, so it can be part of a single directory name.
  const std::string hostileHome = home_ / ("home" + kHostile);
  std::filesystem::create_directories(hostileHome);
  const std::string daemon = home_ / "ozmirad";
  // The daemon has to exist for the log hint to be chosen; the log's path then carries the hostile
  // HOME into the message.
  std::ofstream(daemon) << "";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string home;
    base::Result<> interfaceOutcome;
    int status;
  };
  auto runtime = testruntime::TestRuntime::start(nlohmann::json::object());
  ASSERT_TRUE(runtime) << runtime.error();
  // Each case brings the hostile text in by another way: a flag's name, a malformed flag, the
  // socket path, HOME, and the interface's error.
  const Case cases[] = {
      {"unknown flag", {"--" + kHostile}, home_.path(), {}, 2},
      {"bad flag syntax", {"-=" + kHostile}, home_.path(), {}, 2},
      {"dial error", unreachable({"--no-start", "--socket", home_ / kHostile}), home_.path(), {}, 1},
      {"daemon log hint", unreachable({"--no-start", "--daemon", daemon}), hostileHome, {}, 1},
      {"interface error",
       {"--socket", (*runtime)->socketPath(), "--no-start"},
       home_.path(),
       base::fail("program was killed: " + kHostile),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    err_.str("");
    ::setenv("HOME", c.home.c_str(), 1);
    EXPECT_EQ(run(c.args, c.interfaceOutcome), c.status);
    // Both checks are needed: a message that merely dropped the hostile text would pass the first
    // but not the second.
    EXPECT_FALSE(holdsControls(err_.str())) << err_.str();
    EXPECT_NE(err_.str().find(kHostileShown), std::string::npos) << err_.str();
  }
}

TEST_F(StartupTest, SuccessfulHandshakeRunsTheInterfaceAndEndsWithStatusZero) {
  auto runtime = testruntime::TestRuntime::start({{"hello", {{"version", 1}, {"plugin_id", "ozmira-code"}}}});
  ASSERT_TRUE(runtime) << runtime.error();
  std::string cwd = home_ / "project";
  EXPECT_EQ(run({"--socket", (*runtime)->socketPath(), "--cwd", cwd, "--no-start"}), 0);
  EXPECT_EQ(err_.str(), "");
  ASSERT_TRUE(interfaceHello_);
  EXPECT_EQ(interfaceHello_->PluginID, "ozmira-code");
  // The reply set up above names no directory, yet the hello handed on holds the one the request
  // sent.
  EXPECT_EQ(interfaceHello_->CWD, cwd);
  EXPECT_EQ(interfaceConfig_->CWD, cwd);
  auto requests = (*runtime)->requests();
  // Connecting sends no request of its own, so hello is the only one.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "hello");
  EXPECT_EQ(requests[0]["params"], nlohmann::json({{"cwd", cwd}}));
}

TEST_F(StartupTest, InterfaceErrorIsPrintedAfterTheProgramNameWithStatusOne) {
  // With nothing overridden, the test runtime's own hello reply lets the handshake succeed, so the
  // outcome given to run is what fails.
  auto runtime = testruntime::TestRuntime::start(nlohmann::json::object());
  ASSERT_TRUE(runtime) << runtime.error();
  EXPECT_EQ(run({"--socket", (*runtime)->socketPath(), "--no-start"},
                base::fail("program was killed: program was interrupted")),
            1);
  EXPECT_EQ(err_.str(), "ozmira: program was killed: program was interrupted\n");
}

}  // namespace
}  // namespace ozmira::cmd
