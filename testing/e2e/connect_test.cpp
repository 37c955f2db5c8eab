// The real ozmira binary reaching the test runtime: at once, through the
// management API, or by launching it as the daemon.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "base/local_http_server_for_tests.h"
#include "base/temp_dir_for_tests.h"
#include "e2e/e2e_support.h"

namespace ozmira::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// The client ends its stderr with this line both when the plugin cannot be enabled and when the
// daemon binary is missing or a directory. The tests compare the whole of stderr, so a change of
// wording in the client must be repeated here.
constexpr const char* kInstallHint =
    "Run make ozmira-code-install or set OZMIRA_DAEMON_BIN to an executable Ozmira daemon.";
constexpr const char* kNotEnabled =
    "Ozmira Rude plugin is not installed, enabled, or reloadable in the running Ozmira instance";

// One client home per test, with the default data directory under it.
class ClientStartupE2E : public ::testing::Test {
 protected:
  // Only the runtime's folder is made here. Several tests check that the client left .ozmira, or
  // its logs and run folders, uncreated, so making any of them in the fixture would break those
  // checks.
  void SetUp() override {
    socket_ = home_ / ".ozmira/run/ozmira-code.sock";
    daemonLog_ = home_ / ".ozmira/logs/ozmira-code-daemon.log";
    lock_ = home_ / ".ozmira/logs/ozmira-code.start.lock";
    runtimeDir_ = home_ / "runtime";
    fs::create_directories(runtimeDir_);
  }

  // A launched daemon outlives its client, so each one is found by the pid in its launch report.
  // This has to happen before home_ is destroyed, because the log holding the reports lies under
  // it.
  void TearDown() override {
    for (const auto& report : launches()) stopDaemon(report["pid"].get<pid_t>());
  }

  // The client configuration file.
  void writeClientConfig(const json& config) {
    fs::create_directories(home_ / ".ozmira/code");
    std::ofstream(home_ / ".ozmira/code/client.json") << config.dump();
  }

  // A client configuration that launches the test runtime as its daemon,
  // with a configuration file of its own.
  void configureDaemon(const std::string& apiBase, json extra = json::object()) {
    // Both logs go to the same two files that startRuntime() names, so requests() and apiCalls()
    // read a launched daemon and a directly started runtime alike.
    json daemon{{"request_log", runtimeDir_ + "/requests.jsonl"}, {"api_log", runtimeDir_ + "/api.jsonl"},
                {"exit_with_pid", ::getpid()}};
    // A key in extra replaces the default of the same name.
    daemon.update(extra);
    std::ofstream(daemonConfig()) << daemon.dump();
    writeClientConfig({{"daemon_bin", OZMIRA_TEST_RUNTIME_PROGRAM}, {"daemon_config", daemonConfig()},
                       {"api_base", apiBase}});
  }
  std::string daemonConfig() const { return runtimeDir_ + "/daemon.json"; }

  // The test runtime already running, as another client left it.
  std::unique_ptr<DaemonFormRuntime> startRuntime(json config, std::string token = "") {
    config["request_log"] = runtimeDir_ + "/requests.jsonl";
    config["api_log"] = runtimeDir_ + "/api.jsonl";
    // Port 0 lets the system pick a free port, so a test that needs the address takes it from
    // apiBase() of the returned runtime.
    std::vector<std::string> env{"OZMIRA_CODE_SOCKET=" + socket_, "OZMIRA_API_BASE=http://127.0.0.1:0",
                                 "OZMIRA_API_TOKEN=" + token};
    // A Unix socket cannot be bound in a folder that does not exist, and here no client has made
    // it yet.
    fs::create_directories(fs::path(socket_).parent_path());
    auto runtime = DaemonFormRuntime::start(runtimeDir_, std::move(config), std::move(env));
    // ASSERT_TRUE cannot be used in a function that returns a value. A failed start is recorded
    // here and gives nullptr, which the caller must check before using the runtime.
    EXPECT_TRUE(runtime) << runtime.error().message();
    return runtime ? std::move(*runtime) : nullptr;
  }

  ClientRun run(std::vector<std::string> args, std::vector<std::string> env = {}, bool stray = false) {
    return runClient(home_.path(), ClientOptions{std::move(args), std::move(env), stray});
  }

  std::vector<json> requests() const { return readJsonLines(runtimeDir_ + "/requests.jsonl"); }
  // Each call becomes "METHOD path" in the order logged, for example "GET /api/health", so
  // ElementsAre checks the number of calls and their order too.
  std::vector<std::string> apiCalls() const {
    std::vector<std::string> calls;
    for (const auto& entry : readJsonLines(runtimeDir_ + "/api.jsonl")) {
      calls.push_back(entry["method"].get<std::string>() + " " + entry["path"].get<std::string>());
    }
    return calls;
  }
  // The launch reports in the daemon log, one per launch.
  std::vector<json> launches() const {
    // The daemon's stdout and stderr both go to this log, so entries without a launch report are
    // passed over.
    std::vector<json> found;
    for (const auto& entry : readJsonLines(daemonLog_)) {
      if (entry.contains("launch")) found.push_back(entry["launch"]);
    }
    return found;
  }

  // This is the text for a socket file that does not exist, so it only fits tests where nothing
  // has created the socket by the time the client first dials.
  std::string dialError() const { return "dial unix " + socket_ + ": No such file or directory"; }

  // A Unix socket path has to fit in 108 bytes on Linux, and socket_ adds 29 characters to the
  // home's path, so the parent folder must stay short.
  base::TempDirForTests home_{"ozmira-e2e-", base::TempDirForTests::kShortParent};
  std::string socket_;
  std::string daemonLog_;
  std::string lock_;
  std::string runtimeDir_;
};

TEST_F(ClientStartupE2E, HelpPrintsTheUsageAndTouchesNoSocket) {
  auto ran = run({"-h"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.out, "");
  EXPECT_THAT(ran.err, ::testing::StartsWith("Usage of ozmira:\n"));
  EXPECT_THAT(ran.err, ::testing::EndsWith("\nflag: help requested\n"));
  EXPECT_FALSE(fs::exists(home_ / ".ozmira"));
}

TEST_F(ClientStartupE2E, ASocketThatAnswersAtOnceIsUsedWithoutHttp) {
  auto runtime = startRuntime(json::object());
  ASSERT_TRUE(runtime);
  auto ran = run({"--api-base", runtime->apiBase(), "--cwd", home_ / "project"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(ran.out, ::testing::HasSubstr("\x1b[?1049h"));  // the shell ran on the alternate screen
  EXPECT_EQ(ran.err, "");
  auto seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"], "hello");
  EXPECT_EQ(seen[0]["params"], json({{"cwd", home_ / "project"}}));
  EXPECT_THAT(apiCalls(), IsEmpty());
}

TEST_F(ClientStartupE2E, APluginThatCannotBeEnabledEndsWithTheExactError) {
  // With the plugin off there is no socket to dial, though the API answers. Enabling gets 500 and
  // the reload tried after it gets 503, so the client makes all three calls and then gives up.
  auto runtime = startRuntime({{"plugin_enabled", false}, {"enable_status", 500}, {"reload_status", 503}});
  ASSERT_TRUE(runtime);
  auto ran = run({"--api-base", runtime->apiBase()});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err, "ozmira: connect plugin: " + dialError() + "; enable Ozmira Rude plugin: " + kNotEnabled +
                         "\n" + kInstallHint + "\n");
  EXPECT_THAT(apiCalls(), ElementsAre("GET /api/health", "POST /api/plugins/ozmira-code/enable",
                                      "POST /api/plugins/ozmira-code/reload"));
}

TEST_F(ClientStartupE2E, AHandshakeErrorIsTheRepliesMessage) {
  std::ofstream(runtimeDir_ + "/scenario.json")
      << json({{"methods", {{"hello", {{"error", {{"code", "busy"}, {"message", "plugin is restarting"}}}}}}}}).dump();
  auto runtime = startRuntime({{"scenario", runtimeDir_ + "/scenario.json"}});
  ASSERT_TRUE(runtime);
  // The runtime's socket does answer here, so the error is the reply's message alone: neither its
  // code "busy" nor an install or log hint is added.
  auto ran = run({"--no-start"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "ozmira: plugin handshake: plugin is restarting\n");
}

struct DisabledCase {
  const char* name;
  bool autoStart;
  std::vector<std::string> args;
};

class ClientStartupDisabledE2E : public ClientStartupE2E, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(ClientStartupDisabledE2E, NoLaunchOnlyTheDialErrorAndTheLogHint) {
  const DisabledCase& c = GetParam();
  // The configured daemon is a program that can run, so a launch that does not happen is due to
  // the flag or the setting and not to a missing binary.
  writeClientConfig({{"daemon_bin", OZMIRA_TEST_RUNTIME_PROGRAM},
                     {"api_base", "http://127.0.0.1:" + std::to_string(freePort())},
                     {"auto_start", c.autoStart}});
  auto ran = run(c.args);
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "ozmira: " + dialError() + "\nOzmira daemon log: " + daemonLog_ + "\n");
  EXPECT_FALSE(fs::exists(home_ / ".ozmira/logs"));
  EXPECT_FALSE(fs::exists(home_ / ".ozmira/run"));
}

// Each case turns off one switch only: byFlag leaves auto_start true, and byAutoStart passes no
// flag. Either one must be enough to prevent the launch. The names become part of the test names,
// where gtest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Disabled, ClientStartupDisabledE2E,
                         ::testing::Values(DisabledCase{"byFlag", true, {"--no-start"}},
                                           DisabledCase{"byAutoStart", false, {}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ClientStartupE2E, AMissingOrDirectoryDaemonGetsTheMakeHint) {
  std::string api = "http://127.0.0.1:" + std::to_string(freePort());
  std::string missing = home_ / ".ozmira/bin/ozmirad";
  auto ran = run({"--api-base", api});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "ozmira: connect plugin: " + dialError() + "; start Ozmira: daemon binary " + missing +
                         ": stat " + missing + ": No such file or directory\n" + kInstallHint + "\n");

  fs::create_directories(runtimeDir_ + "/bin");
  ran = run({"--api-base", api, "--daemon", runtimeDir_ + "/bin"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "ozmira: connect plugin: " + dialError() + "; start Ozmira: daemon binary " + runtimeDir_ +
                         "/bin: path is a directory\n" + kInstallHint + "\n");
  // The binary is checked before anything is prepared for a launch, so neither attempt leaves a
  // logs folder behind.
  EXPECT_FALSE(fs::exists(home_ / ".ozmira/logs"));
}

// Below, processes act while the client waits for them.
using ConcurrentClientStartupE2E = ClientStartupE2E;

TEST_F(ConcurrentClientStartupE2E, TheApiEnablesThePluginAndTheSocketAppearsLater) {
  // The socket comes up 600 ms late, so the client has to keep dialling after the enable call
  // succeeds. --no-start rules out a launch but not the way through the API.
  auto runtime = startRuntime({{"plugin_enabled", false}, {"socket_delay_ms", 600}}, "tok3n");
  ASSERT_TRUE(runtime);
  auto ran = run({"--api-base", runtime->apiBase(), "--api-token", "tok3n", "--no-start"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_THAT(apiCalls(), ElementsAre("GET /api/health", "POST /api/plugins/ozmira-code/enable"));
  for (const auto& entry : readJsonLines(runtimeDir_ + "/api.jsonl")) {
    EXPECT_EQ(entry["authorized"], true);
    EXPECT_EQ(entry["body_bytes"], 0);
  }
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0]["method"], "hello");
}

TEST_F(ConcurrentClientStartupE2E, AProxyFromTheEnvironmentIsNotUsedForALoopbackApi) {
  std::atomic<int> proxied{0};
  base::LocalHttpServerForTests proxy;
  // The handler runs before routing and answers everything itself, so any request sent through the
  // proxy is counted and gets 502. The counter is atomic because the server handles requests on
  // another thread.
  proxy.server.set_pre_routing_handler([&](const httplib::Request&, httplib::Response& response) {
    ++proxied;
    response.status = 502;
    return httplib::Server::HandlerResponse::Handled;
  });
  proxy.start();

  auto runtime = startRuntime({{"plugin_enabled", false}});
  ASSERT_TRUE(runtime);
  const std::string proxyUrl = proxy.url();
  auto ran = run({"--api-base", runtime->apiBase(), "--no-start"},
                 {"http_proxy=" + proxyUrl, "HTTP_PROXY=" + proxyUrl, "https_proxy=" + proxyUrl});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(proxied.load(), 0);
  EXPECT_THAT(apiCalls(), ElementsAre("GET /api/health", "POST /api/plugins/ozmira-code/enable"));
}

TEST_F(ConcurrentClientStartupE2E, NoRuntimeLaunchesTheDaemonWhichOutlivesTheClient) {
  int apiPort = freePort();
  std::string apiBase = "http://127.0.0.1:" + std::to_string(apiPort);
  configureDaemon(apiBase);
  fs::create_directories(home_ / ".ozmira/logs");
  // This line must still be first afterwards, which shows that the launch appends to the log and
  // does not truncate it.
  std::ofstream(daemonLog_) << "an earlier run\n";

  // The --socket flag must win over the OZMIRA_CODE_SOCKET in the environment, which names another
  // path. The blanks around the token are there to be trimmed, and the marker shows that unrelated
  // variables reach the daemon.
  auto ran = run({"--socket", socket_, "--api-token", " s3cret "},
                 {"OZMIRA_CODE_SOCKET=" + home_ / "elsewhere.sock", "OZMIRA_E2E_MARKER=kept"}, true);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(ran.out, ::testing::HasSubstr("\x1b[?1049h"));  // the shell ran on the alternate screen
  EXPECT_EQ(ran.err, "");

  std::ifstream log(daemonLog_);
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first, "an earlier run");
  auto reports = launches();
  ASSERT_EQ(reports.size(), 1u);
  const json& launch = reports[0];
  EXPECT_EQ(launch["args"], json({"-config", daemonConfig()}));
  EXPECT_EQ(launch["cwd"], fs::path(OZMIRA_TEST_RUNTIME_PROGRAM).parent_path().string());
  // Equal ids mean the daemon leads a process group of its own, so a signal sent to the client's
  // group, such as Ctrl-C at a terminal, does not reach it.
  EXPECT_EQ(launch["pgid"], launch["pid"]);
  EXPECT_EQ(launch["stdin"], "/dev/null");
  EXPECT_EQ(launch["stdout"], daemonLog_);
  EXPECT_EQ(launch["stderr"], daemonLog_);
  EXPECT_EQ(launch["descriptors"], json::array());
  // The report gives the token only as "(set)", so its value is checked further down by asking the
  // daemon's API.
  EXPECT_EQ(launch["environment"], json({{"OZMIRA_API_BASE", apiBase},
                                         {"OZMIRA_API_TOKEN", "(set)"},
                                         {"OZMIRA_CODE_SOCKET", socket_},
                                         {"OZMIRA_E2E_MARKER", "kept"}}));
  // The client's environment already held OZMIRA_CODE_SOCKET with another value. It has to be
  // replaced, since adding a second entry would leave the name there twice.
  EXPECT_EQ(launch["repeated_names"], json::array());

  EXPECT_FALSE(fs::exists(lock_));
  // The log's directory was there already; the socket's was made for the launch.
  EXPECT_EQ(fs::status(home_ / ".ozmira/run").permissions(), fs::perms::owner_all);

  // The daemon got the trimmed token: its API takes it and nothing else.
  httplib::Client api("127.0.0.1", apiPort);
  auto refused = api.Get("/api/health");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  auto accepted = api.Get("/api/health", {{"Authorization", "Bearer s3cret"}, {"X-Ozmira-Token", "s3cret"}});
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);

  // It runs on after the client ended, and the next client finds its socket.
  pid_t daemon = launch["pid"].get<pid_t>();
  EXPECT_TRUE(processRunning(daemon));
  ran = run({"--socket", socket_});
  EXPECT_EQ(ran.status, 0) << ran.err;
  // There is still one launch but now two requests, one from each client run, so the second client
  // reached the first one's daemon.
  EXPECT_EQ(launches().size(), 1u);
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(ConcurrentClientStartupE2E, AStaleLockIsTakenOverAndTheDaemonLaunched) {
  configureDaemon("http://127.0.0.1:" + std::to_string(freePort()));
  fs::create_directories(home_ / ".ozmira/logs");
  std::ofstream(lock_) << "";
  // The age is set after the file is made, since creating it stamps it with the current time. A
  // lock 31 seconds old counts as abandoned, while the test below has the client respect a new
  // one.
  fs::last_write_time(lock_, fs::file_time_type::clock::now() - std::chrono::seconds(31));

  auto ran = run({});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(launches().size(), 1u);
  EXPECT_FALSE(fs::exists(lock_));
}

TEST_F(ConcurrentClientStartupE2E, AFreshLockMeansWaitingForTheOtherStartersDaemon) {
  // An API that is not up yet: once the client has asked it, it goes on to
  // the lock and waits.
  std::atomic<bool> asked = false;
  // The handler refers to asked, which is declared first so that it outlives the server.
  base::LocalHttpServerForTests api;
  api.server.Get("/api/health", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    asked = true;
  });
  api.start();
  // The client could launch this daemon, so the empty launch list at the end shows that it held
  // back because of the lock.
  configureDaemon(api.url());
  fs::create_directories(home_ / ".ozmira/logs");
  std::ofstream(lock_) << "";
  struct stat before {};
  ASSERT_EQ(::stat(lock_.c_str(), &before), 0);

  ClientRun ran;
  // The thread writes ran, so it may only be read after the join.
  std::thread client([&] { ran = run({}); });
  // The other starter's daemon comes up while the client waits.
  for (auto until = std::chrono::steady_clock::now() + 20s; !asked && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(10ms);
  }
  // This must not be an ASSERT: returning while the thread is still joinable would end the whole
  // test program through std::terminate. The check on runtime waits until after the join for the
  // same reason.
  EXPECT_TRUE(asked);
  auto runtime = startRuntime(json::object());
  client.join();
  ASSERT_TRUE(runtime);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_THAT(launches(), IsEmpty());
  struct stat after {};
  ASSERT_EQ(::stat(lock_.c_str(), &after), 0);
  // The same inode shows that the client neither removed the other starter's lock nor put its own
  // in its place.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
}  // namespace ozmira::e2e
