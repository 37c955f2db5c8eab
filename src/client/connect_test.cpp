/*
 * Drives Connect and its helpers against a fake management API and a real plugin socket in a
 * temporary directory. The socket is missing until a test or a request handler calls openSocket(),
 * and that moment decides which way Connect takes. The tests then compare the exact error text and
 * the list of requests the API saw. Handlers and helper threads open the socket while the test
 * thread waits, so the listener is guarded by a mutex.
 */
#include "client/connect.h"

#include <filesystem>
#include <future>
#include <mutex>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"
#include "client/connect_test_peers.h"

namespace ozmira::client {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeManagementApi;
using testing::TcpPort;
using testing::UnixListener;

constexpr const char* kHealth = "/api/health";
constexpr const char* kEnable = "/api/plugins/ozmira-code/enable";
constexpr const char* kReload = "/api/plugins/ozmira-code/reload";

// Starts with the API reachable, no plugin socket and launching forbidden; each test changes what
// it needs.
class ConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.SocketPath = dir_ / "run/plugin.sock";
    config_.APIBase = api_.base();
    // Nothing creates this file, so a test that allows launching gets an error about the missing
    // binary.
    config_.DaemonBinary = dir_ / "bin/ozmirad";
    config_.DaemonLog = dir_ / "logs/daemon.log";
    config_.AutoStart = true;
    // Keeps Connect from trying to launch a daemon unless a test clears it.
    config_.NoStart = true;
  }
  void TearDown() override {
    {
      std::lock_guard guard(socketMu_);
      socket_.reset();
    }
  }

  // The plugin socket starts listening; peers call it from their threads.
  void openSocket() {
    // Binding a Unix socket needs an existing directory. It is made only now, so a test can also
    // check that Connect itself did not create it.
    fs::create_directories(dir_ / "run");
    std::lock_guard guard(socketMu_);
    socket_ = std::make_unique<UnixListener>(config_.SocketPath);
    ASSERT_TRUE(socket_->ok());
  }

  // The system's error for a socket file that does not exist, as Transport::Dial reports it.
  std::string dialError() const { return "dial unix " + config_.SocketPath + ": No such file or directory"; }

  // The default budget is longer than the 30 seconds Connect may wait for a daemon, so its own
  // limits run out first.
  base::Result<std::shared_ptr<Transport>> connect(std::chrono::milliseconds budget = std::chrono::seconds(35)) {
    return Connect(base::Context::background().withTimeout(budget), config_);
  }

  FakeManagementApi api_;
  // A Unix socket address holds only a short path, so the directory is placed under a short
  // parent.
  base::TempDirForTests dir_{"ozmira-connect-", base::TempDirForTests::kShortParent};
  Config config_;
  // Guards socket_, which openSocket() may set from a thread other than the test's.
  std::mutex socketMu_;
  std::unique_ptr<UnixListener> socket_;
};

TEST_F(ConnectTest, ASocketThatAcceptsAtOnceNeedsNoHttpRequest) {
  openSocket();
  auto transport = connect();
  ASSERT_TRUE(transport) << transport.error().message();
  EXPECT_THAT(api_.paths(), IsEmpty());
}

TEST_F(ConnectTest, ATcpSocketSettingDialsThatAddress) {
  TcpPort plugin(true);
  config_.SocketPath = "tcp://" + plugin.hostPort();
  auto transport = connect();
  ASSERT_TRUE(transport) << transport.error().message();
  EXPECT_THAT(api_.paths(), IsEmpty());
}

TEST_F(ConnectTest, NothingAnsweringWithNoStartGivesTheBareDialErrorAndTouchesNothing) {
  // Leads away from api_, which would answer the health probe and send Connect on to the plugin
  // requests.
  config_.APIBase = "http://127.0.0.1:" + std::to_string(TcpPort(false).port());
  auto transport = connect();
  ASSERT_FALSE(transport);
  // The dial error stands alone, without the "connect plugin:" prefix that a failed enable or
  // launch puts before it.
  EXPECT_EQ(transport.error().message(), dialError());
  EXPECT_FALSE(fs::exists(dir_ / "logs"));
  EXPECT_FALSE(fs::exists(dir_ / "run"));
}

TEST_F(ConnectTest, NoStartStillEnablesThePluginOfARunningRuntime) {
  config_.APIToken = "t0ken";
  // The socket appears only during the enable request, so the first dial must fail and a dial of
  // the later wait must succeed.
  api_.onRequest(kEnable, [this] { openSocket(); });
  auto transport = connect();
  ASSERT_TRUE(transport) << transport.error().message();
  EXPECT_THAT(api_.paths(), ElementsAre(std::string("GET ") + kHealth, std::string("POST ") + kEnable));
  // Covers the GET and the POST alike: both carry the token in two headers, and neither has a
  // body.
  for (const auto& request : api_.seen()) {
    EXPECT_EQ(request.authorization, "Bearer t0ken");
    EXPECT_EQ(request.token, "t0ken");
    EXPECT_EQ(request.bodyBytes, 0u);
  }
}

TEST_F(ConnectTest, AnEnableThatIsNotFoundIsFollowedByAReload) {
  // Any status outside 2xx leads to the reload, which here is the request that opens the socket.
  api_.answer(kEnable, 404);
  api_.onRequest(kReload, [this] { openSocket(); });
  auto transport = connect();
  ASSERT_TRUE(transport) << transport.error().message();
  EXPECT_THAT(api_.paths(), ElementsAre(std::string("GET ") + kHealth, std::string("POST ") + kEnable,
                                        std::string("POST ") + kReload));
}

TEST_F(ConnectTest, APluginThatCannotBeEnabledNamesBothFailures) {
  api_.answer(kEnable, 404);
  api_.answer(kReload, 500);
  auto transport = connect();
  ASSERT_FALSE(transport);
  // The text runs from the first dial's error through the step that failed to that step's own
  // error.
  EXPECT_EQ(transport.error().message(), "connect plugin: " + dialError() +
                                             "; enable Ozmira Rude plugin: Ozmira Rude plugin is not installed, "
                                             "enabled, or reloadable in the running Ozmira instance");
}

TEST_F(ConnectTest, AnUnauthorisedHealthProbeCountsAsNoRuntime) {
  // Only a 2xx status counts as alive, so a refused token has the same effect as no runtime at
  // all.
  api_.answer(kHealth, 401);
  auto refused = connect();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), dialError());

  // Allowed to start, it goes on to launch the daemon, which is missing.
  config_.NoStart = false;
  auto launched = connect();
  ASSERT_FALSE(launched);
  EXPECT_EQ(launched.error().message(), "connect plugin: " + dialError() + "; start Ozmira: daemon binary " +
                                            config_.DaemonBinary + ": stat " + config_.DaemonBinary +
                                            ": No such file or directory");
  // One health probe for each of the two attempts, and no plugin request in either.
  EXPECT_THAT(api_.paths(), ElementsAre(std::string("GET ") + kHealth, std::string("GET ") + kHealth));
}

TEST_F(ConnectTest, TheCallersDeadlineEndsTheWaitWithItsOwnError) {
  // The probe and the enable succeed but the socket never opens, so the 600 ms run out during the
  // wait, long before its 15-second limit.
  auto transport = connect(std::chrono::milliseconds(600));
  ASSERT_FALSE(transport);
  // The context's error comes without kPluginNotReady, which is put only before the last dial
  // error when the limit itself is reached.
  EXPECT_EQ(transport.error().message(), "context deadline exceeded");
  EXPECT_TRUE(transport.error().is(base::ErrorKind::DeadlineExceeded));
}

// A token as configured and the two headers it must produce; nullopt means the header is absent,
// not that it is empty.
struct AuthCase {
  const char* name;
  const char* token;
  std::optional<std::string> authorization;
  std::optional<std::string> header;
};

class ConnectAuthTest : public ConnectTest, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(ConnectAuthTest, TheTokenHeadersGoWithEveryRequest) {
  const AuthCase& c = GetParam();
  config_.APIToken = c.token;
  // The extra slashes here and in the next call must not show in the paths checked below.
  EXPECT_TRUE(ozmiraAPIAlive(base::Context::background(), api_.base() + "//", c.token));
  EXPECT_TRUE(ensureOzmiraCodePlugin(base::Context::background(), api_.base() + "/", c.token));
  auto seen = api_.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, kHealth);
  EXPECT_EQ(seen[1].path, kEnable);
  for (const auto& request : seen) {
    EXPECT_EQ(request.authorization, c.authorization);
    EXPECT_EQ(request.token, c.header);
  }
}

// The names become part of the test names, where googletest accepts no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Tokens, ConnectAuthTest,
                         ::testing::Values(AuthCase{"empty", "", std::nullopt, std::nullopt},
                                           AuthCase{"blank", "  ", std::nullopt, std::nullopt},
                                           AuthCase{"trimmed", " s3cret\t", "Bearer s3cret", "s3cret"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ConnectTest, ABlankApiBaseIsNeverAlive) {
  // The blank base is refused although the same API answers in the next line.
  EXPECT_FALSE(ozmiraAPIAlive(base::Context::background(), "  ", ""));
  EXPECT_TRUE(ozmiraAPIAlive(base::Context::background(), api_.base(), ""));
  // An answer alone is not enough: a 503 arrives but does not count as alive.
  api_.answer(kHealth, 503);
  EXPECT_FALSE(ozmiraAPIAlive(base::Context::background(), api_.base(), ""));
}

TEST_F(ConnectTest, ARefusedEnableEndsAtOnceWithItsTransportError) {
  TcpPort closed(false);
  std::string base = "http://" + closed.hostPort();
  auto enabled = ensureOzmiraCodePlugin(base::Context::background(), base, "");
  ASSERT_FALSE(enabled);
  // The error names the enable request, which shows that no reload followed the refused
  // connection.
  EXPECT_EQ(enabled.error().message(), "Post \"" + base + "/api/plugins/ozmira-code/enable\": connection refused");
}

TEST_F(ConnectTest, WaitingGivesUpAfterItsLimitWithTheLastDialError) {
  // Long enough for redials at about 200 and 400 ms before the limit ends the wait.
  auto transport = waitForTransport(base::Context::background(), config_.SocketPath,
                                    std::chrono::milliseconds(500), kPluginNotReady);
  ASSERT_FALSE(transport);
  EXPECT_EQ(transport.error().message(), std::string(kPluginNotReady) + ": " + dialError());
}

TEST_F(ConnectTest, WaitingEndsWithTheContextsOwnError) {
  auto [ctx, cancel] = base::Context::background().withCancel();
  // Cancelled before the wait begins. The first dial is still made, as the context is consulted
  // only in the sleep after it, which then ends the wait without using up the five seconds.
  cancel();
  auto transport = waitForTransport(ctx, config_.SocketPath, std::chrono::seconds(5), kDaemonNotReady);
  ASSERT_FALSE(transport);
  EXPECT_EQ(transport.error().message(), "context canceled");
}

// Timing matters below: the peer acts while Connect waits.
using ConcurrentConnectTest = ConnectTest;

TEST_F(ConcurrentConnectTest, WaitingRedialsUntilTheSocketAppears) {
  std::thread opener([this] {
    // Falls between two ticks: the dials up to 600 ms fail, and the one at about 800 ms finds the
    // socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    openSocket();
  });
  auto transport = waitForTransport(base::Context::background(), config_.SocketPath, std::chrono::seconds(30),
                                    kDaemonNotReady);
  // Joined before the assertion, because a fatal failure leaves the function, and destroying a
  // thread that is still joinable ends the program.
  opener.join();
  ASSERT_TRUE(transport) << transport.error().message();
}

TEST_F(ConcurrentConnectTest, ASocketOpenedLaterAfterEnablingIsAwaited) {
  std::promise<void> enabled;
  // Runs once, as the successful enable is not followed by a reload; setting the promise a second
  // time would throw.
  api_.onRequest(kEnable, [&] { enabled.set_value(); });
  std::thread opener([this, done = enabled.get_future()] {
    // The time limit lets the thread end even when the enable request never comes, so the join
    // below cannot hang.
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    openSocket();
  });
  auto transport = connect();
  opener.join();
  ASSERT_TRUE(transport) << transport.error().message();
}

TEST_F(ConcurrentConnectTest, AHangingEnableEndsTheAttemptWithoutAReload) {
  // The handler may still be running on the server's thread after the test
  // body ends, so what it waits on is shared with it, not borrowed.
  struct Gate {
    std::mutex mu;
    std::condition_variable released;
    // Checked under the lock by the waiting handler, so neither a spurious wakeup nor a
    // notification sent before it waits can mislead it.
    bool done = false;
  };
  auto gate = std::make_shared<Gate>();
  // Captures the pointer by value, so the handler's copy keeps the gate alive.
  api_.onRequest(kEnable, [gate] {
    std::unique_lock lock(gate->mu);
    gate->released.wait(lock, [&] { return gate->done; });
  });
  // Shorter than kPluginEnableTimeout, so it is the caller's deadline that ends the hanging
  // request.
  auto enabled = ensureOzmiraCodePlugin(base::Context::background().withTimeout(std::chrono::seconds(2)),
                                        api_.base(), "");
  {
    // The handler is released before the assertions, so a failing one does not leave it blocked.
    std::lock_guard guard(gate->mu);
    gate->done = true;
  }
  gate->released.notify_all();
  ASSERT_FALSE(enabled);
  EXPECT_EQ(enabled.error().message(),
            "Post \"" + api_.base() + "/api/plugins/ozmira-code/enable\": context deadline exceeded");
  // A reload would have been a second entry; a request that gets no answer ends the attempt.
  EXPECT_THAT(api_.paths(), ElementsAre(std::string("POST ") + kEnable));
}

}  // namespace
}  // namespace ozmira::client
