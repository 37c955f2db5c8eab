/*
 * Runs the configuration parser against JSON files in a temporary home, an injected environment
 * map and an injected current directory, and compares the outcome with a complete Config or an
 * exact error text. The fixture holds the inputs as members: a test changes them, parse() turns
 * their present state into a ConfigSources, and parsed() additionally expects success. Expected
 * values start from defaults(), so a table case states just what its input changes. The last test
 * calls ParseConfig instead and so depends on the real process environment and directory.
 */
#include "client/config.h"

#include "base/files.h"
#include "base/scoped_env_for_tests.h"
#include "base/temp_dir_for_tests.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include <fmt/format.h>

namespace ozmira::client {
namespace {

// No test creates this directory; the expected working directories are worked out from it as text.
constexpr std::string_view kCurrentDir = "/srv/project";

// A temporary home, an injected environment and a fixed current directory.
class ParseConfigTest : public ::testing::Test {
 protected:
  // Writes text to a file under the home's data directory.
  void writeData(const std::string& relative, std::string_view text) const {
    std::filesystem::path file = data(relative);
    // An output stream does not create missing parents, and "code/client.json" needs both the data
    // directory and "code" in it.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the next parse. Opening it also truncates, so writing the same name again replaces
    // the earlier contents.
    std::ofstream(file, std::ios::binary) << text;
  }
  // An empty relative gives the data directory itself, which some tests use to remove it whole.
  std::string data(std::string_view relative) const { return home_ / (".ozmira/" + std::string(relative)); }

  // The sources are built anew from the fixture's members on each call, so a test can change
  // files, env_ or currentDir_ between two calls.
  std::expected<Config, ConfigError> parse(std::vector<std::string> args) const {
    ConfigSources sources;
    sources.args = std::move(args);
    // The map is copied into the function. A name that is not in it gives an empty string, which
    // is how ConfigSources::env reports an unset variable.
    sources.env = [env = env_](const std::string& name) {
      auto it = env.find(name);
      return it == env.end() ? std::string() : it->second;
    };
    sources.home = home_.path();
    sources.currentDir = currentDir_;
    return parseConfigFrom(sources);
  }
  Config parsed(std::vector<std::string> args) const {
    auto config = parse(std::move(args));
    // The streamed message is evaluated only when the check fails, so error() is not called on a
    // result that holds a value.
    EXPECT_TRUE(config.has_value()) << config.error().error.message();
    // The failure above does not end the test; an empty Config is handed back so that the caller's
    // comparison still has something to work on.
    return config.value_or(Config{});
  }

  // The result expected with no files, variables or flags. It is spelled out rather than taken
  // from defaultConfig, so a changed default makes the comparisons fail. APIToken and
  // DaemonWorkdir stay empty and NoStart stays false.
  Config defaults() const {
    Config c;
    c.SocketPath = data("run/ozmira-code.sock");
    c.APIBase = "http://127.0.0.1:8000";
    c.DaemonBinary = data("bin/ozmirad");
    c.DaemonConfig = data("config.yaml");
    c.DaemonLog = data("logs/ozmira-code-daemon.log");
    c.AutoStart = true;
    c.CWD = kCurrentDir;
    // No profile file: the settings are those of the profile the interface
    // seeds from them.
    c.RuntimeProfile = "local";
    return c;
  }

  base::TempDirForTests home_{"ozmira-config-"};
  // Empty unless a test fills it, so variables of the real process do not reach parse().
  std::map<std::string, std::string> env_;
  // A test can replace this function to make the lookup of the current directory fail.
  std::function<base::Result<std::string>()> currentDir_ = [] { return std::string(kCurrentDir); };
};

TEST_F(ParseConfigTest, NothingGivenIsTheDefaults) { EXPECT_EQ(parsed({}), defaults()); }

// With no home the paths begin at ".ozmira" itself, without a leading slash.
TEST(DefaultConfig, IsRelativeWithoutAHome) {
  Config c = defaultConfig("");
  EXPECT_EQ(c.SocketPath, ".ozmira/run/ozmira-code.sock");
  EXPECT_EQ(c.DaemonBinary, ".ozmira/bin/ozmirad");
  EXPECT_EQ(c.DaemonConfig, ".ozmira/config.yaml");
  EXPECT_EQ(c.DaemonLog, ".ozmira/logs/ozmira-code-daemon.log");
}

// Each source is laid over the one before: file, profile, environment, flags.
struct LayerCase {
  std::string name;
  std::string clientJson;    // code/client.json; empty: absent
  std::string runtimesJson;  // code/runtimes.json; empty: absent
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
  std::function<void(Config&)> want;  // applied to the defaults
};

// The whole Config is compared, so a case also fails when a source alters a field it should have
// left alone.
TEST_F(ParseConfigTest, EachSourceWinsOverTheOneBefore) {
  // Besides the stored settings this holds "cwd" and "no_start", which a file may not set:
  // "/ignored" must not turn up in any result.
  const std::string fullFile = R"({"socket_path":"/f/sock","api_base":"http://file","api_token":"file-token",
    "daemon_bin":"/f/bin","daemon_config":"/f/conf","daemon_workdir":"/f/work","daemon_log":"/f/log",
    "auto_start":false,"cwd":"/ignored","no_start":false})";
  // This profile has both a token and a socket, so it replaces three of the file's values and
  // leaves the daemon settings alone.
  const std::string profile =
      R"({"active":"r","runtimes":[{"name":"r","api_base":"http://profile","api_token":"profile-token",
      "socket_path":"/p/sock"}]})";
  // There is no entry here for the log or for automatic starting, so those two keep what the
  // earlier sources gave them.
  const std::map<std::string, std::string> fullEnv = {
      {"OZMIRA_CODE_SOCKET", "/e/sock"},   {"OZMIRA_DAEMON_BIN", "/e/bin"},   {"OZMIRA_DAEMON_CONFIG", "/e/conf"},
      {"OZMIRA_DAEMON_WORKDIR", "/e/work"}, {"OZMIRA_API_BASE", "http://env"}, {"OZMIRA_API_TOKEN", "env-token"},
  };
  // CWD is left out because the file's "cwd" has no effect.
  auto fileValues = [](Config& c) {
    c.SocketPath = "/f/sock";
    c.APIBase = "http://file";
    c.APIToken = "file-token";
    c.DaemonBinary = "/f/bin";
    c.DaemonConfig = "/f/conf";
    c.DaemonWorkdir = "/f/work";
    c.DaemonLog = "/f/log";
    c.AutoStart = false;
    // Follows from "auto_start" being false; the file's own "no_start":false does not count.
    c.NoStart = true;
  };
  auto envValues = [](Config& c) {
    c.SocketPath = "/e/sock";
    c.DaemonBinary = "/e/bin";
    c.DaemonConfig = "/e/conf";
    c.DaemonWorkdir = "/e/work";
    c.APIBase = "http://env";
    c.APIToken = "env-token";
  };

  const LayerCase cases[] = {
      {"file over defaults", fullFile, "", {}, {}, fileValues},
      {"profile over file", fullFile, profile, {}, {},
       [&](Config& c) {
         // The wanted values are laid on in the same order as the sources: the file's first, then
         // the profile's over them.
         fileValues(c);
         c.APIBase = "http://profile";
         c.APIToken = "profile-token";
         c.SocketPath = "/p/sock";
         c.RuntimeProfile = "r";
       }},
      {"a profile without token or socket clears the token and keeps the socket", fullFile,
       R"({"runtimes":[{"name":"r","api_base":"http://profile"}]})", {}, {},
       [&](Config& c) {
         // No "active" is given, yet the single profile is used. Its missing token replaces
         // "file-token" with an empty one, while its missing socket leaves "/f/sock" in place.
         fileValues(c);
         c.APIBase = "http://profile";
         c.APIToken = "";
         c.RuntimeProfile = "r";
       }},
      {"environment over profile", fullFile, profile, fullEnv, {},
       [&](Config& c) {
         fileValues(c);
         envValues(c);
         c.RuntimeProfile = "";  // the connection leads elsewhere
       }},
      {"a token from the environment still reaches the profile's runtime", "", profile,
       {{"OZMIRA_API_TOKEN", "env-token"}}, {},
       [](Config& c) {
         // The API base is still the profile's, so its name stays although the token now comes
         // from elsewhere.
         c.APIBase = "http://profile";
         c.APIToken = "env-token";
         c.SocketPath = "/p/sock";
         c.RuntimeProfile = "r";
       }},
      {"a socket flag keeps the profile whose API it still reaches", "", profile, {}, {"-socket", "/other.sock"},
       [](Config& c) {
         // The profile's name depends on the API base and not on the socket, so "r" is kept.
         c.APIBase = "http://profile";
         c.APIToken = "profile-token";
         c.SocketPath = "/other.sock";
         c.RuntimeProfile = "r";
       }},
      {"an API base flag leads away from the profile", "", profile, {}, {"-api-base", "http://flag"},
       [](Config& c) {
         // Only the base changes; the profile's token and socket stay in force, but the settings
         // no longer count as that profile's.
         c.APIBase = "http://flag";
         c.APIToken = "profile-token";
         c.SocketPath = "/p/sock";
         c.RuntimeProfile = "";
       }},
      {"an empty variable is not set", "", profile, {{"OZMIRA_API_TOKEN", ""}, {"OZMIRA_API_BASE", ""}}, {},
       [](Config& c) {
         // Were an empty variable taken as a value, it would wipe the profile's token and base.
         c.APIBase = "http://profile";
         c.APIToken = "profile-token";
         c.SocketPath = "/p/sock";
         c.RuntimeProfile = "r";
       }},
      {"flags over environment", fullFile, profile, fullEnv,
       {"-socket", "/a/sock", "--daemon=/a/bin", "-config", "/a/conf", "-api-base=http://flag", "--api-token",
        "flag-token", "-cwd", "/a/cwd", "-no-start"},
       [&](Config& c) {
         // The arguments mix one and two dashes, and values after "=" or as the next argument;
         // they are read alike. DaemonWorkdir remains "/e/work" and DaemonLog "/f/log", since no
         // argument here sets them.
         fileValues(c);
         envValues(c);
         c.SocketPath = "/a/sock";
         c.DaemonBinary = "/a/bin";
         c.DaemonConfig = "/a/conf";
         c.APIBase = "http://flag";
         c.APIToken = "flag-token";
         c.CWD = "/a/cwd";
         c.RuntimeProfile = "";
       }},
      {"no-start by flag alone", "", "", {}, {"-no-start=true"}, [](Config& c) { c.NoStart = true; }},
      {"no-start=false cannot undo auto_start false", R"({"auto_start":false})", "", {}, {"-no-start=false"},
       [](Config& c) {
         // NoStart ends up true when either the flag or a false "auto_start" asks for it, so a
         // false flag alone does not allow launching.
         c.AutoStart = false;
         c.NoStart = true;
       }},
      {"arguments after a non-flag are ignored", "", "", {}, {"-api-token", "t", "chat", "-bogus", "-cwd", "/x"},
       [](Config& c) { c.APIToken = "t"; }},
      {"arguments after -- are ignored", "", "", {}, {"--", "-bogus"}, [](Config&) {}},
      {"a broken profile file is ignored", "", R"({"runtimes":)", {}, {},
       [](Config& c) { c.RuntimeProfile = ""; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the preceding case would otherwise still be read: a case without a client file that
    // follows one with fullFile would get "/f/log" instead of the default log.
    std::filesystem::remove_all(home_ / ".ozmira");
    if (!c.clientJson.empty()) writeData("code/client.json", c.clientJson);
    if (!c.runtimesJson.empty()) writeData("code/runtimes.json", c.runtimesJson);
    env_ = c.env;
    Config want = defaults();
    c.want(want);
    EXPECT_EQ(parsed(c.args), want);
  }
}

// A client file's text and what it changes. Unlike in LayerCase, an empty text is still written,
// giving a file that exists with no bytes in it.
struct FileCase {
  std::string name;
  std::string text;
  std::function<void(Config&)> want;
};

// A value of the wrong type costs only its own key: with "socket_path":5 beside a proper
// "daemon_bin", the socket stays the default and the binary becomes "/bin/d". Text that is not a
// JSON object as a whole changes nothing and is no error either.
TEST_F(ParseConfigTest, AKeyOfTheWrongTypeIsSkippedWhileTheRestApplies) {
  const FileCase cases[] = {
      {"auto_start as text", R"({"auto_start":"no","api_base":"http://file"})",
       [](Config& c) { c.APIBase = "http://file"; }},
      {"texts of the wrong type", R"({"socket_path":5,"daemon_log":["x"],"api_token":{},"daemon_bin":"/bin/d"})",
       [](Config& c) { c.DaemonBinary = "/bin/d"; }},
      {"null keeps the value", R"({"socket_path":null,"auto_start":null})", [](Config&) {}},
      {"invalid JSON changes nothing", R"({"api_base":"http://file",)", [](Config&) {}},
      {"a list changes nothing", R"([{"api_base":"http://file"}])", [](Config&) {}},
      {"an empty file changes nothing", "", [](Config&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the preceding case's file, so nothing has to be removed between cases.
    writeData("code/client.json", c.text);
    Config want = defaults();
    c.want(want);
    EXPECT_EQ(parsed({}), want);
  }
}

// The older file name is a fallback, read when "code/client.json" is absent; the two are not
// merged.
TEST_F(ParseConfigTest, OnlyTheFirstConfigurationFileThatExistsIsRead) {
  writeData("ozmira-code.json", R"({"api_base":"http://legacy","api_token":"legacy"})");
  EXPECT_EQ(parsed({}).APIBase, "http://legacy");

  writeData("code/client.json", R"({"api_token":"new"})");
  Config both = parsed({});
  EXPECT_EQ(both.APIToken, "new");
  EXPECT_EQ(both.APIBase, "http://127.0.0.1:8000");
}

TEST_F(ParseConfigTest, OnlyAMissingFileCountsAsAbsent) {
  // A directory in the first candidate's place is a read error, even with
  // the second candidate present.
  std::filesystem::create_directories(data("code/client.json"));
  // Well-formed, so falling back to it would make the parse succeed and the next assertion fail.
  writeData("ozmira-code.json", R"({"api_base":"http://legacy"})");
  auto first = parse({});
  ASSERT_FALSE(first.has_value());
  EXPECT_EQ(first.error().error.message(), "read " + data("code/client.json") + ": Is a directory");
  // With no flag output, the program has only the error's own text to print.
  EXPECT_FALSE(first.error().fromFlagParser());

  // Removes the first candidate as well, so that the search gets as far as the second.
  std::filesystem::remove_all(data(""));
  std::filesystem::create_directories(data("ozmira-code.json"));
  auto second = parse({});
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().error.message(), "read " + data("ozmira-code.json") + ": Is a directory");

  // A file where the data directory should be hides both candidates behind
  // a read error that is not "missing".
  std::filesystem::remove_all(data(""));
  // The path now fails while being opened, because a parent is a regular file; hence "open" in the
  // message, where a directory gave "read".
  std::ofstream(home_ / ".ozmira") << "x";
  auto notDir = parse({});
  ASSERT_FALSE(notDir.has_value());
  EXPECT_EQ(notDir.error().error.message(), "open " + data("code/client.json") + ": Not a directory");
}

TEST_F(ParseConfigTest, PathsAreTrimmedAndExpanded) {
  // Blanks around a path are dropped, then a leading "~" is replaced by the home when it stands
  // alone or before a slash or backslash, and the result is cleaned: " ~/bin/../tools/ozmirad "
  // becomes "tools/ozmirad" under the home. "~other/conf" fits neither form and stays. The doubled
  // backslash is JSON's escape for a single one.
  writeData("code/client.json", R"({"daemon_log":"~","daemon_bin":" ~/bin/../tools/ozmirad ",
    "daemon_config":"~other/conf","daemon_workdir":"~\\work","api_base":" ~/base ","api_token":" tok "})");
  // Blanks are not an empty value, so the variable counts as set and beats the default socket;
  // trimming then leaves an empty path.
  env_ = {{"OZMIRA_CODE_SOCKET", "   "}};
  Config c = parsed({"-cwd", "~/proj"});
  EXPECT_EQ(c.DaemonLog, home_.path());
  EXPECT_EQ(c.DaemonBinary, home_ / "tools/ozmirad");
  EXPECT_EQ(c.DaemonConfig, "~other/conf");
  EXPECT_EQ(c.DaemonWorkdir, home_ / "work");
  EXPECT_EQ(c.SocketPath, "");
  EXPECT_EQ(c.CWD, home_ / "proj");
  // The API base and token are taken as they stand.
  EXPECT_EQ(c.APIBase, " ~/base ");
  EXPECT_EQ(c.APIToken, " tok ");
}

// A relative value is joined to the current directory and cleaned, so "../up" under "/srv/project"
// gives "/srv/up". A value that is blank after trimming gives the current directory itself.
TEST_F(ParseConfigTest, TheWorkingDirectoryIsMadeAbsolute) {
  const struct {
    std::string flag;
    std::string want;
  } cases[] = {
      {"rel/dir", "/srv/project/rel/dir"},
      {"../up", "/srv/up"},
      {"/abs/./x/..", "/abs"},
      {"  /spaced  ", "/spaced"},
      {"  ", "/srv/project"},
      {".", "/srv/project"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    EXPECT_EQ(parsed({"-cwd=" + c.flag}).CWD, c.want);
  }
}

// The lookup's error fails the parse only when the current directory is needed. With a relative
// -cwd the parse succeeds, and the value is trimmed but not cleaned: " rel/./dir " keeps its
// "/./".
TEST_F(ParseConfigTest, AnUnknownCurrentDirectory) {
  currentDir_ = [] { return base::Result<std::string>(base::fail("getwd: No such file or directory")); };
  auto unknown = parse({});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().error.message(), "getwd: No such file or directory");
  EXPECT_FALSE(unknown.error().fromFlagParser());

  // A given relative directory then stays relative.
  EXPECT_EQ(parsed({"-cwd", " rel/./dir "}).CWD, "rel/./dir");
}

// The complete usage text, with flags in alphabetical order. The token, -cwd and -no-start lines
// show no default, so a token that is set leaves no trace here.
std::string usageFor(std::string_view home, std::string_view apiBase, std::string_view socket) {
  // The numbered placeholders let home stand in two lines while being passed once.
  return fmt::format(
      "Usage of ozmira:\n"
      "  -api-base string\n"
      "    \tOzmira API base (loopback, or remote with --api-token) (default \"{1}\")\n"
      "  -api-token string\n"
      "    \tOzmira management API token\n"
      "  -config string\n"
      "    \tOzmira daemon config (default \"{0}/.ozmira/config.yaml\")\n"
      "  -cwd string\n"
      "    \tworking directory\n"
      "  -daemon string\n"
      "    \tOzmira daemon binary (default \"{0}/.ozmira/bin/ozmirad\")\n"
      "  -no-start\n"
      "    \tdo not start Ozmira when unavailable\n"
      "  -socket string\n"
      "    \tOzmira Rude plugin socket (default \"{2}\")\n",
      home, apiBase, socket);
}

TEST_F(ParseConfigTest, HelpPrintsTheUsageWithTheLayeredDefaults) {
  for (const char* help : {"-h", "--help"}) {
    SCOPED_TRACE(help);
    auto result = parse({help});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().error.message(), "flag: help requested");
    EXPECT_TRUE(result.error().fromFlagParser());
    // For help the output is the usage alone; the error's message is not put before it.
    EXPECT_EQ(result.error().flagOutput, usageFor(home_.path(), "http://127.0.0.1:8000", data("run/ozmira-code.sock")));
  }

  // The defaults are the values before the flags; a token never shows,
  // whichever source it came from.
  writeData("code/client.json", R"({"api_token":"file-secret"})");
  // Supplies the API base that the usage must show as its default, along with the second of four
  // tokens.
  writeData("code/runtimes.json",
            R"({"runtimes":[{"name":"r","api_base":"http://profile","api_token":"profile-secret"}]})");
  env_ = {{"OZMIRA_CODE_SOCKET", "/env.sock"}, {"OZMIRA_API_TOKEN", "env-secret"}};
  // The token flag is read before -h stops the parser, so this covers a flag's value leaking into
  // the usage too.
  auto layered = parse({"-api-token", "flag-secret", "-h"});
  ASSERT_FALSE(layered.has_value());
  EXPECT_EQ(layered.error().flagOutput, usageFor(home_.path(), "http://profile", "/env.sock"));
  // The four tokens share the word "secret", so one search covers whichever of them might show.
  EXPECT_EQ(layered.error().flagOutput.find("secret"), std::string::npos);
}

// The parser names a flag with one dash however it was typed, so "--socket" is reported as
// "-socket"; a malformed argument such as "---cwd" is quoted as it was given.
TEST_F(ParseConfigTest, AFlagErrorCarriesTheMessageAndTheUsage) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-verbose"}, "flag provided but not defined: -verbose"},
      {{"--socket"}, "flag needs an argument: -socket"},
      {{"-no-start=maybe"}, R"(invalid boolean value "maybe" for -no-start: parse error)"},
      {{"---cwd"}, "bad flag syntax: ---cwd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto result = parse(c.args);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().error.message(), c.message);
    // The message comes first here, on a line of its own, and is followed by the same usage that
    // help prints.
    EXPECT_EQ(result.error().flagOutput,
              c.message + "\n" + usageFor(home_.path(), "http://127.0.0.1:8000", data("run/ozmira-code.sock")));
  }
}

TEST_F(ParseConfigTest, ParseConfigReadsTheProcessHomeEnvironmentAndDirectory) {
  // HOME leads to the temporary directory, so the files written below are the ones ParseConfig
  // finds.
  base::ScopedEnvForTests home("HOME", home_.path()), token("OZMIRA_API_TOKEN", "process-token");
  writeData("code/client.json", R"({"daemon_log":"~/log"})");
  // ParseConfig takes a span, which owns nothing, so the arguments live in a vector that outlasts
  // the call.
  std::vector<std::string> args = {"-cwd", "/"};
  auto config = ParseConfig(args);
  // Must stop the test on failure, because the lines below dereference the result.
  ASSERT_TRUE(config.has_value()) << config.error().error.message();
  EXPECT_EQ(config->DaemonBinary, data("bin/ozmirad"));
  EXPECT_EQ(config->DaemonLog, home_ / "log");
  EXPECT_EQ(config->APIToken, "process-token");
  EXPECT_EQ(config->CWD, "/");

  std::vector<std::string> none;
  // Without -cwd the process's own current directory is taken.
  EXPECT_EQ(ParseConfig(none)->CWD, std::filesystem::current_path().lexically_normal().string());
}

}  // namespace
}  // namespace ozmira::client
