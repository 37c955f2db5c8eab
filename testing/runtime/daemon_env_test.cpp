/*
 * Checks how a command line, an environment and a configuration file become daemon settings,
 * without starting a daemon or opening a socket. The fixture's read builds all three inputs:
 * arguments in memory, a map that stands for the environment, and a file in a temporary folder.
 * The process's own environment therefore has no influence on the results. The tests cover the
 * command line form, the fields filled from each source, the defaults, and the error texts.
 */
#include "runtime/daemon_env.h"

#include <map>

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"

namespace ozmira::testruntime {
namespace {

class DaemonEnvTest : public ::testing::Test {
 protected:
  // An empty config means no "-config" at all, so readDaemonSettings sees argc 1; any other text
  // is written to a file and gives argc 3.
  Expected<DaemonSettings> read(const std::map<std::string, std::string>& env, const std::string& config = "") {
    std::vector<std::string> args{"ozmira-test-runtime"};
    if (!config.empty()) {
      args.push_back("-config");
      args.push_back(dir_.write("config.json", config));
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so they are taken after the last push_back,
    // which could move the strings.
    for (auto& arg : args) argv.push_back(arg.data());
    return readDaemonSettings(static_cast<int>(argv.size()), argv.data(), [&env](const char* name) {
      auto it = env.find(name);
      // A name missing from the map gives an empty text, as readDaemonSettings expects for an
      // unset variable.
      return it == env.end() ? std::string() : it->second;
    });
  }

  base::TempDirForTests dir_{"ozmira-daemon-env-"};
};

TEST_F(DaemonEnvTest, TheDaemonFormIsNoArgumentsOrAConfigFile) {
  std::string name = "ozmira-test-runtime", flag = "-config", file = "x.json", other = "--socket";
  char* bare[] = {name.data()};
  char* config[] = {name.data(), flag.data(), file.data()};
  // Three arguments like the accepted form, so this shows that the flag itself is checked and not
  // just the count.
  char* plain[] = {name.data(), other.data(), file.data()};
  char* missing[] = {name.data(), flag.data()};
  EXPECT_TRUE(isDaemonForm(1, bare));
  EXPECT_TRUE(isDaemonForm(3, config));
  EXPECT_FALSE(isDaemonForm(3, plain));
  EXPECT_FALSE(isDaemonForm(2, missing));
}

TEST_F(DaemonEnvTest, SettingsComeFromTheEnvironmentAndTheFile) {
  // The base ends in a slash, so this also covers the cutting of a path before the port is read.
  auto settings = read({{"OZMIRA_CODE_SOCKET", "/run/p.sock"},
                        {"OZMIRA_API_BASE", "http://127.0.0.1:8123/"},
                        {"OZMIRA_API_TOKEN", "t"}},
                       R"({"scenario": "/s.json", "request_log": "/r.jsonl", "control": "/c.sock",
                           "api_log": "/a.jsonl", "plugin_enabled": false, "socket_delay_ms": 250,
                           "health_status": 401, "enable_status": 404, "reload_status": 500,
                           "exit_with_pid": 77})");
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->options.socketPath, "/run/p.sock");
  EXPECT_EQ(settings->options.scenarioPath, "/s.json");
  EXPECT_EQ(settings->options.logPath, "/r.jsonl");
  EXPECT_EQ(settings->options.controlPath, "/c.sock");
  EXPECT_TRUE(settings->serveApi);
  EXPECT_EQ(settings->apiHost, "127.0.0.1");
  EXPECT_EQ(settings->apiPort, 8123);
  EXPECT_EQ(settings->management.token, "t");
  EXPECT_EQ(settings->management.logPath, "/a.jsonl");
  // The three statuses differ from each other, so a key tied to the wrong field would show.
  EXPECT_EQ(settings->management.healthStatus, 401);
  EXPECT_EQ(settings->management.enableStatus, 404);
  EXPECT_EQ(settings->management.reloadStatus, 500);
  // The default is true, so false can only come from the file.
  EXPECT_FALSE(settings->pluginEnabled);
  EXPECT_EQ(settings->socketDelay, std::chrono::milliseconds(250));
  EXPECT_EQ(settings->exitWithPid, 77);
}

TEST_F(DaemonEnvTest, ATcpSocketAndNoApiBase) {
  auto settings = read({{"OZMIRA_CODE_SOCKET", "tcp://127.0.0.1:0"}});
  ASSERT_TRUE(settings) << settings.error();
  // Stays empty for a TCP address, since a path here would make the daemon open a Unix socket too.
  EXPECT_EQ(settings->options.socketPath, "");
  EXPECT_EQ(settings->options.tcpAddress, "127.0.0.1:0");
  EXPECT_FALSE(settings->serveApi);
  // No file is given, so this is the default of DaemonSettings.
  EXPECT_TRUE(settings->pluginEnabled);
}

TEST_F(DaemonEnvTest, BadSettingsAreRefused) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string config;
    // A part of the expected message is enough, because some messages contain the path of the
    // temporary file, which is not known here.
    std::string error;
  } cases[] = {
      {{}, "", "OZMIRA_CODE_SOCKET is not set"},
      {{{"OZMIRA_CODE_SOCKET", "/p"}, {"OZMIRA_API_BASE", "http://10.1.2.3:80"}},
       "",
       "OZMIRA_API_BASE must be http://<loopback host>:<port>, not http://10.1.2.3:80"},
      {{{"OZMIRA_CODE_SOCKET", "/p"}, {"OZMIRA_API_BASE", "http://127.0.0.1"}},
       "",
       "OZMIRA_API_BASE must be http://<loopback host>:<port>, not http://127.0.0.1"},
      {{{"OZMIRA_CODE_SOCKET", "/p"}}, "[]", "is not a JSON object"},
      {{{"OZMIRA_CODE_SOCKET", "/p"}}, R"({"plugin_enabled": "no"})", "-config: plugin_enabled must be true or false"},
      {{{"OZMIRA_CODE_SOCKET", "/p"}}, R"({"enable_status": "404"})", "-config: enable_status must be an integer"},
      {{{"OZMIRA_CODE_SOCKET", "/p"}}, R"({"sockets": "/x"})", "-config: unknown key sockets"},
  };
  for (const auto& c : cases) {
    auto settings = read(c.env, c.config);
    // Stops the test if the settings were accepted, since error() below must not be called on a
    // result that holds a value.
    ASSERT_FALSE(settings) << c.error;
    EXPECT_NE(settings.error().find(c.error), std::string::npos) << settings.error();
  }
}

}  // namespace
}  // namespace ozmira::testruntime
