/*
 * Runs the probe against real loopback sockets and checks the result struct field by field. A
 * recording HTTP server supplies statuses and shows which requests arrived, while a bare listening
 * socket plays a server that accepts connections but stays mute. The cases cover a base that never
 * leads to a request, answers that decide the verdict, and the ways a request can end without an
 * answer.
 */
#include "client/runtime_health.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/files.h"
#include "client/runtime_health_test_server.h"

#if defined(__SANITIZE_THREAD__)
// The packaged server library is not instrumented: ThreadSanitizer sees its
// memcpy and memcmp calls but not all of its synchronisation.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using healthtest::HealthServer;

// Each base is blank only after both trims: "///" loses its slashes, " / " its spaces first. A
// latency of exactly zero shows that the return came before the clock was read.
TEST(RuntimeHealth, BlankBaseSendsNothing) {
  for (const char* base : {"", "   ", " / ", "///"}) {
    SCOPED_TRACE(base);
    RuntimeHealth health = ProbeRuntimeHealth(base::Context::background(), base, "token");
    EXPECT_FALSE(health.OK);
    EXPECT_EQ(health.APIBase, "");
    EXPECT_EQ(health.StatusCode, 0);
    EXPECT_EQ(health.Message, "api_base is empty");
    EXPECT_EQ(health.Latency, base::Clock::duration::zero());
  }
}

// The base is not blank, so it is kept in the result even though the request fails. The scheme
// error comes from the HTTP client and reaches Message unchanged.
TEST(RuntimeHealth, RequestThatCannotBeBuilt) {
  RuntimeHealth health = ProbeRuntimeHealth(base::Context::background(), "ftp://127.0.0.1:1", "");
  EXPECT_FALSE(health.OK);
  EXPECT_EQ(health.APIBase, "ftp://127.0.0.1:1");
  EXPECT_EQ(health.StatusCode, 0);
  EXPECT_EQ(health.Message, "Get \"ftp://127.0.0.1:1/api/health\": unsupported protocol scheme \"ftp\"");
}

struct StatusCase {
  int status;
  bool ok;
  std::string message;
};

class RuntimeHealthStatus : public ::testing::TestWithParam<StatusCase> {};

// The server is set up before the probe, because a status chosen later would apply only to later
// requests.
TEST_P(RuntimeHealthStatus, AnswerDecides) {
  HealthServer server;
  server.answerWith(GetParam().status);
  RuntimeHealth health = ProbeRuntimeHealth(base::Context::background(), server.base(), "");
  EXPECT_EQ(health.OK, GetParam().ok);
  EXPECT_EQ(health.StatusCode, GetParam().status);
  EXPECT_EQ(health.Message, GetParam().message);
  EXPECT_EQ(health.APIBase, server.base());
  EXPECT_GT(health.Latency, base::Clock::duration::zero());
}

// 299 is the upper edge of the healthy range and 301 lies just past it. 204 is the case that the
// server answers without a body.
INSTANTIATE_TEST_SUITE_P(Concurrent, RuntimeHealthStatus,
                         ::testing::Values(StatusCase{200, true, "healthy"}, StatusCase{204, true, "healthy"},
                                           StatusCase{299, true, "healthy"}, StatusCase{301, false, "HTTP 301"},
                                           StatusCase{401, false, "HTTP 401"}, StatusCase{503, false, "HTTP 503"}));

TEST(ConcurrentRuntimeHealth, BaseIsTrimmedAndLosesTrailingSlashes) {
  HealthServer server;
  // The second base needs both steps: the outer spaces go first, which exposes the three slashes.
  for (const std::string& base : {server.base() + "/", "  " + server.base() + "///  "}) {
    RuntimeHealth health = ProbeRuntimeHealth(base::Context::background(), base, "");
    EXPECT_TRUE(health.OK) << health.Message;
    EXPECT_EQ(health.APIBase, server.base());
  }
  // The paths are checked as well as the base, since a leftover slash would show up as
  // "//api/health".
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/api/health");
  EXPECT_EQ(seen[1].path, "/api/health");
}

// Three probes hit one server in turn, so the index in the recorded list tells which token was
// sent. The padded token must arrive trimmed in both headers, and a token of blanks must count as
// none.
TEST(ConcurrentRuntimeHealth, TokenHeadersOnlyWithAToken) {
  HealthServer server;
  ProbeRuntimeHealth(base::Context::background(), server.base(), "  s3cret  ");
  ProbeRuntimeHealth(base::Context::background(), server.base(), "");
  ProbeRuntimeHealth(base::Context::background(), server.base(), " \t ");
  auto seen = server.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer s3cret");
  EXPECT_EQ(seen[0].header("X-Ozmira-Token"), "s3cret");
  for (size_t i : {1u, 2u}) {
    EXPECT_FALSE(seen[i].has("Authorization")) << i;
    EXPECT_FALSE(seen[i].has("X-Ozmira-Token")) << i;
  }
}

// 32 MiB is offered. If the probe took the body in, the client's size limit would turn this 200
// into an error.
TEST(ConcurrentRuntimeHealth, BodyIsNotRead) {
  HealthServer server;
  // Larger than any body the HTTP client would take in.
  server.answerWith(200, std::string(32 << 20, 'x'));
  RuntimeHealth health = ProbeRuntimeHealth(base::Context::background(), server.base(), "");
  EXPECT_TRUE(health.OK) << health.Message;
  EXPECT_EQ(health.Message, "healthy");
}

TEST(ConcurrentRuntimeHealth, NoAnswerCarriesTheClientError) {
  int64_t port;
  {
    // The server lives only in this block. Its end closes the port, so the probe below meets a
    // port that nothing listens on and is refused at once instead of waiting.
    HealthServer gone;
    port = gone.port();
  }
  std::string base = fmt::format("http://127.0.0.1:{}", port);
  RuntimeHealth health = ProbeRuntimeHealth(base::Context::background(), base, "");
  EXPECT_FALSE(health.OK);
  EXPECT_EQ(health.StatusCode, 0);
  EXPECT_EQ(health.Message, fmt::format("Get \"{}/api/health\": connection refused", base));
}

// A port whose listener takes connections into its backlog and never answers.
class SilentListener {
 public:
  // Port 0 from the zeroed address lets the kernel pick a free port, and getsockname then writes
  // the chosen one back into the same struct. There is no accept call: the kernel completes the
  // handshake by itself, so a client connects, sends its request and waits.
  SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(fd_.get(), 16), 0);
    EXPECT_EQ(::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    port_ = ntohs(address.sin_port);
  }
  std::string base() const { return fmt::format("http://127.0.0.1:{}", port_); }

 private:
  base::UniqueFd fd_;
  int port_ = 0;
};

TEST(ConcurrentRuntimeHealth, SilentServerEndsAtTheProbeDeadline) {
  SilentListener silent;
  // This clock starts before the probe's own and stops after it, so both measurements must reach 3
  // s.
  auto start = base::Clock::now();
  RuntimeHealth health = ProbeRuntimeHealth(base::Context::background(), silent.base(), "");
  EXPECT_GE(base::Clock::now() - start, 3s);
  EXPECT_FALSE(health.OK);
  EXPECT_EQ(health.StatusCode, 0);
  EXPECT_EQ(health.Message, fmt::format("Get \"{}/api/health\": context deadline exceeded", silent.base()));
  EXPECT_GE(health.Latency, 3s);
}

TEST(ConcurrentRuntimeHealth, CallerDeadlineCutsTheProbe) {
  SilentListener silent;
  // The probe derives its deadline from this context, so the earlier of the two ends it: 200 ms
  // here, not 3 s. The error text is the same in both cases, and only the latency tells them
  // apart.
  auto ctx = base::Context::background().withTimeout(200ms);
  RuntimeHealth health = ProbeRuntimeHealth(ctx, silent.base(), "");
  EXPECT_FALSE(health.OK);
  EXPECT_EQ(health.Message, fmt::format("Get \"{}/api/health\": context deadline exceeded", silent.base()));
  EXPECT_LT(health.Latency, 3s);
}

}  // namespace
}  // namespace ozmira::client
