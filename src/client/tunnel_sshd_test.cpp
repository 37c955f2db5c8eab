// Forwards through a real sshd on 127.0.0.1, started and stopped by each test.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "client/runtime_health.h"
#include "client/runtime_health_test_server.h"
#include "client/tunnel.h"
#include "client/tunnel_ports.h"
#include "sshd/ssh_server.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using healthtest::HealthServer;
using testsshd::SshServer;

// Gives each test its own sshd and its own manager, so no forward carries over from one test to
// the next. The profile is named "Lab" while lookups use "lab" or "LAB", which exercises the case
// folding of the table key along the way.
class ConcurrentSshdTunnel : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = SshServer::start();
    ASSERT_TRUE(started) << started.error().message();
    sshd_ = std::move(*started);
    // Runs the ssh program that the test server names in place of the manager's default "ssh".
    manager_ = NewRuntimeTunnelManager(sshd_->sshProgram());
  }
  void TearDown() override {
    // The forward first, so sshd's session for it ends with it.
    if (manager_) manager_->Stop("lab");
    // The server's log is printed only for a failed test, where it can show why a login or forward
    // was turned down.
    if (HasFailure() && sshd_) std::cerr << "sshd log:\n" << sshd_->log();
  }

  Runtime lab(int64_t remoteAPIPort) const {
    Runtime runtime;
    runtime.Name = "Lab";
    runtime.SSHHost = "127.0.0.1";
    runtime.SSHUser = sshd_->user();
    runtime.SSHPort = sshd_->port();
    runtime.RemoteAPIPort = remoteAPIPort;
    return runtime;
  }

  std::unique_ptr<SshServer> sshd_;
  std::unique_ptr<RuntimeTunnelManager> manager_;
};

// Follows one forward through its life: start, two probes through it, reuse, then stop. The API
// server listens on its own port, so a request it records under the tunnel's URL has come through
// ssh.
TEST_F(ConcurrentSshdTunnel, HealthProbeTravelsThroughTheForward) {
  HealthServer api;
  auto ctx = base::Context::background().withTimeout(20s);
  auto url = PrepareRuntimeConnection(ctx, manager_.get(), lab(api.port()));
  ASSERT_TRUE(url) << url.error().message();
  auto status = manager_->Status("lab");
  ASSERT_TRUE(status);
  EXPECT_EQ(*url, fmt::format("http://127.0.0.1:{}", status->LocalPort));
  // If the two ports were equal, the probe could reach the API server directly and prove nothing
  // about the forward.
  EXPECT_NE(status->LocalPort, api.port());
  EXPECT_EQ(status->Remote, fmt::format("{}@127.0.0.1:{}", sshd_->user(), api.port()));

  // The trailing slash is deliberate: the APIBase reported below has to equal the URL without it.
  RuntimeHealth health = ProbeRuntimeHealth(ctx, *url + "/", "lab-token");
  EXPECT_TRUE(health.OK) << health.Message;
  EXPECT_EQ(health.Message, "healthy");
  EXPECT_EQ(health.StatusCode, 200);
  EXPECT_EQ(health.APIBase, *url);

  api.answerWith(401);
  // The blank token goes with the second request, which is expected to carry no Authorization
  // header at all.
  health = ProbeRuntimeHealth(ctx, *url, "");
  EXPECT_FALSE(health.OK);
  EXPECT_EQ(health.Message, "HTTP 401");

  auto seen = api.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/api/health");
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer lab-token");
  EXPECT_EQ(seen[0].header("X-Ozmira-Token"), "lab-token");
  EXPECT_FALSE(seen[1].has("Authorization"));

  // The same profile again: the live forward is reused.
  auto again = PrepareRuntimeConnection(ctx, manager_.get(), lab(api.port()));
  ASSERT_TRUE(again) << again.error().message();
  // An equal URL means an equal local port, as expected when Ensure finds the live entry.
  EXPECT_EQ(*again, *url);

  manager_->Stop("LAB");
  EXPECT_FALSE(manager_->Status("lab"));
  // status is a copy taken before the stop, so its port can still be read. Stop returns only after
  // ssh has been reaped, so the port can be probed at once without waiting.
  EXPECT_FALSE(portOpen("127.0.0.1", status->LocalPort));
}

// A user the server does not accept makes ssh exit, and the start has to report that exit instead
// of a timeout.
TEST_F(ConcurrentSshdTunnel, RefusedLoginEndsBeforeReady) {
  Runtime runtime = lab(8000);
  runtime.SSHUser = "ozmira-nobody";
  auto start = std::chrono::steady_clock::now();
  auto url = PrepareRuntimeConnection(base::Context::background().withTimeout(20s), manager_.get(), runtime);
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error().message(), "ssh tunnel exited before ready (host ozmira-nobody@127.0.0.1)");
  // 8 s is the manager's own readiness deadline, so finishing sooner shows that the exit itself
  // ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  // The failed start has to take its entry out of the table again.
  EXPECT_FALSE(manager_->Status("lab"));
}

}  // namespace
}  // namespace ozmira::client
