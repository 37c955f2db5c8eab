/*
 * Drives Transport from outside through two kinds of peer: a TestRuntime that answers from a JSON
 * scenario, and a bare socket pair on which the test writes the reply bytes itself. A fixture
 * gives each test its own connection, so request ids start again at "1" and tests can spell them
 * out. Helper threads make the calls that must be waiting while the main thread acts, and the main
 * thread first sees the request in the runtime's log or reads it from the pair, which fixes the
 * order of events. Results written by a helper thread are read only after its join.
 */
#include "client/transport.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <netinet/in.h>

#include "base/json_nesting_for_tests.h"
#include "client/events.h"
#include "runtime/harness.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testruntime::TestRuntime;

// The result shape the scenario's methods answer with.
struct Named {
  std::string name;
};

// Taking type_identity rather than a Named lets the overload be picked without an object, and
// argument-dependent lookup reaches this unnamed namespace through the template argument.
inline constexpr auto jsonFields(std::type_identity<Named>) {
  return std::tuple{base::json::field("name", &Named::name)};
}

// Serves as both params and result in ManyCallersEachGetTheirOwnReply, where the caller checks
// that the path it sent is the one that comes back.
struct Cwd {
  std::string cwd;
};

inline constexpr auto jsonFields(std::type_identity<Cwd>) { return std::tuple{base::json::field("cwd", &Cwd::cwd)}; }

// The delays are chosen against each other. "slow" at 400 ms leaves room for "fast" to be sent and
// answered meanwhile. "late" at 1000 ms answers after its caller gave up at 50 ms but before
// "later", sent just after that, is due at about 1550 ms. A call to "silent" ends only through its
// context or the end of the connection, and "bare" answers with neither result nor error.
const json kScenario = {
    {"methods",
     {
         {"fast", {{"result", {{"name", "fast"}}}}},
         {"slow", {{"result", {{"name", "slow"}}}, {"delay_ms", 400}}},
         {"late", {{"result", {{"name", "late"}}}, {"delay_ms", 1000}}},
         {"later", {{"result", {{"name", "later"}}}, {"delay_ms", 1500}}},
         {"silent", {{"silence", true}}},
         {"fails", {{"error", {{"code", "busy"}, {"message", "the chain is busy"}}}}},
         {"fails-empty", {{"error", {{"code", "x"}, {"message", ""}}}}},
         {"bare", json::object()},
         {"typed", {{"result", {{"name", 5}}}}},
     }},
};

const base::json::Object kNoParams;

// Polls the request log until it holds at least n entries (or 20 s pass).
std::vector<json> waitForRequests(TestRuntime& runtime, size_t n) {
  // Running out of time is not reported here: the entries seen so far come back, possibly fewer
  // than n, so callers that depend on the count assert it. More than n can come back too.
  auto until = std::chrono::steady_clock::now() + 20s;
  auto entries = runtime.requests();
  while (entries.size() < n && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
    entries = runtime.requests();
  }
  return entries;
}

// The time runs from this call, so a loop that calls within(20s) for each receive gives every
// event its own 20 seconds.
base::Context within(std::chrono::milliseconds timeout) { return base::Context::background().withTimeout(timeout); }

class ConcurrentTransport : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so tests use runtime and transport
  // without checking them for null.
  void SetUp() override {
    auto started = TestRuntime::start(kScenario);
    ASSERT_TRUE(started) << started.error();
    runtime = std::move(*started);
    auto dialled = Transport::Dial(runtime->socketPath());
    ASSERT_TRUE(dialled) << dialled.error().message();
    transport = *dialled;
  }

  // Folds the call's error and the decoded name into one value, so a test can compare with
  // value_or. The default context has no deadline: a reply that never comes hangs the test instead
  // of failing it.
  base::Result<std::string> callNamed(std::string_view method, const base::Context& ctx = base::Context::background()) {
    Named result;
    if (auto r = transport->Call(ctx, method, kNoParams, result); !r) return base::fail(r.error());
    return result.name;
  }

  // Declared before transport and therefore destroyed after it, so the fixture lets go of the
  // connection while the runtime still exists.
  std::unique_ptr<TestRuntime> runtime;
  std::shared_ptr<Transport> transport;
};

TEST_F(ConcurrentTransport, IdsCountFromOneAndEachRequestIsOneExactLine) {
  ASSERT_TRUE(transport->Call(base::Context::background(), "fast", kNoParams));
  ASSERT_TRUE(transport->Call(base::Context::background(), "bare", json{{"text", "a<b>&"}, {"n", 100.0}}));
  // An error reply uses up an id like any other: this request is logged with id "3".
  EXPECT_FALSE(transport->Call(base::Context::background(), "fails", kNoParams));

  auto log = runtime->requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["line"], R"({"id":"1","method":"fast","params":{}})");
  EXPECT_EQ(log[1]["line"], R"({"id":"2","method":"bare","params":{"n":100,"text":"a\u003cb\u003e\u0026"}})");
  EXPECT_EQ(log[2]["id"], "3");
}

TEST_F(ConcurrentTransport, RepliesArrivingOutOfOrderReachTheirOwnCallers) {
  base::Result<std::string> slow;
  // The thread writes slow without a lock, so nothing may read it before the join below.
  std::thread caller([&] { slow = callNamed("slow"); });
  // "slow" is sent first; "fast" is answered while it waits.
  ASSERT_EQ(waitForRequests(*runtime, 1).size(), 1u);
  // The log already holds "slow", so this request goes out second with id "2". Its reply must pass
  // over the waiting first call and reach this one.
  auto fast = callNamed("fast");
  caller.join();
  ASSERT_TRUE(fast) << fast.error().message();
  ASSERT_TRUE(slow) << slow.error().message();
  EXPECT_EQ(*fast, "fast");
  EXPECT_EQ(*slow, "slow");
}

TEST_F(ConcurrentTransport, AReplyAfterTheDeadlineIsDropped) {
  // The call gives up at 50 ms while the reply is due at 1000 ms, so by then no call is waiting
  // under id "1".
  auto late = callNamed("late", within(50ms));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message(), "context deadline exceeded");
  EXPECT_TRUE(late.error().is(base::ErrorKind::DeadlineExceeded));
  // The stale reply to "late" comes in while "later" waits and goes nowhere.
  auto later = callNamed("later");
  ASSERT_TRUE(later) << later.error().message();
  EXPECT_EQ(*later, "later");
  // A further round trip shows that the stale reply left the connection usable and did not shift
  // replies to the wrong calls.
  EXPECT_EQ(callNamed("fast").value_or(""), "fast");
}

TEST_F(ConcurrentTransport, ErrorRepliesGiveTheirMessageAlone) {
  auto busy = transport->Call(base::Context::background(), "fails", kNoParams);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().message(), "the chain is busy");
  auto empty = transport->Call(base::Context::background(), "fails-empty", kNoParams);
  ASSERT_FALSE(empty);
  // The reply's message is passed on even when empty, so failure shows in the result itself and
  // not in whether there is any text.
  EXPECT_EQ(empty.error().message(), "");
  auto unknown = transport->Call(base::Context::background(), "no.such", kNoParams);
  ASSERT_FALSE(unknown);
  // A method the scenario does not name gets an error reply from the runtime, not silence, so this
  // call ends without a deadline.
  EXPECT_EQ(unknown.error().message(), "unknown method \"no.such\"");
}

TEST_F(ConcurrentTransport, ResultsLeaveTheTargetAloneUnlessTheyDecodeWhole) {
  Named target{"before"};
  // A reply without a result counts as success, so a caller cannot tell from the return value
  // alone whether the target was filled.
  ASSERT_TRUE(transport->Call(base::Context::background(), "bare", kNoParams, target));
  EXPECT_EQ(target.name, "before");  // neither result nor error

  // The runtime answers with the number 5 where Named wants a string. The call fails in decoding,
  // after the reply was routed, so the message names the field and the connection carries on with
  // the next call.
  auto typed = transport->Call(base::Context::background(), "typed", kNoParams, target);
  ASSERT_FALSE(typed);
  EXPECT_NE(typed.error().message().find("name"), std::string::npos) << typed.error().message();
  EXPECT_EQ(target.name, "before");
  EXPECT_EQ(callNamed("fast").value_or(""), "fast");
}

// The request is written before the end of the context takes effect. A caller must therefore
// expect that a call which failed this way may still be carried out by the runtime.
TEST_F(ConcurrentTransport, AnEndedContextStillSendsTheRequest) {
  auto [canceled, cancel] = base::Context::background().withCancel();
  cancel();
  auto r = transport->Call(canceled, "silent", kNoParams);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "context canceled");

  // A deadline one second in the past covers the other way a context can already be over, and it
  // gives a different message from a cancel.
  auto expired = base::Context::background().withDeadline(base::Clock::now() - 1s);
  r = transport->Call(expired, "silent", kNoParams);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "context deadline exceeded");

  auto log = waitForRequests(*runtime, 2);
  ASSERT_EQ(log.size(), 2u);
  // The second ended call took id "2" and reached the runtime as well, so neither request was held
  // back.
  EXPECT_EQ(log[1]["id"], "2");
}

// The cancel wakes the call, whether it reads the socket or waits for a
// hand-over (a lost wake-up hangs the test).
TEST_F(ConcurrentTransport, CancelingAWaitingCallEndsItAtOnce) {
  auto [ctx, cancel] = base::Context::background().withCancel();
  // The init-capture gives the thread its own copy of cancel. The thread waits for the logged
  // request first, so the cancel cannot come before the request was sent, which is the case the
  // test above covers.
  std::thread canceller([&, cancel = cancel] {
    waitForRequests(*runtime, 1);
    cancel();
  });
  auto r = transport->Call(ctx, "silent", kNoParams);
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "context canceled");
  EXPECT_EQ(callNamed("fast").value_or(""), "fast");
}

// Eight threads with 40 calls each make 320 requests on one connection. Every path is unique, such
// as "/t3/17", so a reply routed to the wrong caller shows up as a mismatch.
TEST_F(ConcurrentTransport, ManyCallersEachGetTheirOwnReply) {
  constexpr int kThreads = 8, kCalls = 40;
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        std::string cwd = "/t" + std::to_string(t) + "/" + std::to_string(i);
        Cwd result;
        auto r = transport->Call(base::Context::background(), "hello", Cwd{cwd}, result);
        // Counts instead of asserting, because a fatal assertion inside the lambda would only
        // leave the lambda. The counter is atomic since all eight threads may raise it.
        if (!r || result.cwd != cwd) ++wrong;
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(wrong.load(), 0);

  std::set<std::string> ids;
  for (const auto& entry : runtime->requests()) ids.insert(entry["id"].get<std::string>());
  // A set of 320 distinct ids from 320 calls means that no id was given out twice under
  // contention. The two checks below add that "1" and "320" are both among them.
  ASSERT_EQ(ids.size(), size_t{kThreads * kCalls});
  EXPECT_TRUE(ids.contains("1"));
  EXPECT_TRUE(ids.contains(std::to_string(kThreads * kCalls)));
}

TEST_F(ConcurrentTransport, EventsArriveInOrderAndNeverHoldUpReplies) {
  // More events than the channel holds, with nobody reading them yet.
  constexpr int kEvents = 300;
  for (int i = 1; i <= kEvents; ++i) {
    ASSERT_TRUE(runtime->pushEvent("node.appended", {{"chain_id", "c1"}, {"sequence", i}}));
  }
  // No event has been received yet, so this reply gets through only if whoever reads the socket
  // does not wait for room in the event channel.
  EXPECT_EQ(callNamed("fast").value_or(""), "fast");
  for (int i = 1; i <= kEvents; ++i) {
    auto event = transport->Events().receive(within(20s));
    ASSERT_TRUE(event) << event.error().message();
    EXPECT_EQ(event->Event, "node.appended");
    // Numbers in an event's data arrive as doubles even when they were sent as integers, so code
    // that reads a sequence must not test for an integer type.
    ASSERT_TRUE(event->Data["sequence"].is_number_float());
    EXPECT_EQ(event->Data["sequence"].get<double>(), i);
  }
}

TEST_F(ConcurrentTransport, EventsBufferedBeforeTheEndAreDeliveredThenTheChannelCloses) {
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(runtime->pushEvent("session.updated", {{"id", std::to_string(i)}}));
  ASSERT_TRUE(runtime->closeConnections());
  for (int i = 1; i <= 5; ++i) {
    auto event = transport->Events().receive(within(20s));
    ASSERT_TRUE(event) << event.error().message();
    EXPECT_EQ(event->Data["id"], std::to_string(i));
  }
  // The five events come out first although the connection may have ended long before; only the
  // sixth receive reports Closed.
  auto end = transport->Events().receive(within(20s));
  ASSERT_FALSE(end);
  EXPECT_TRUE(end.error().is(base::ErrorKind::Closed)) << end.error().message();
}

// Writing to a socket whose peer is gone raises SIGPIPE, which by default kills the whole process.
// Reaching the end of the loop below is therefore part of the check, besides each call returning
// an error.
TEST_F(ConcurrentTransport, TheRuntimeHangingUpFailsWaitingCallsWithoutSigpipe) {
  base::Result<> waiting;
  std::thread caller([&] { waiting = transport->Call(base::Context::background(), "silent", kNoParams); });
  ASSERT_EQ(waitForRequests(*runtime, 1).size(), 1u);
  ASSERT_TRUE(runtime->closeConnections());
  caller.join();
  ASSERT_FALSE(waiting);
  EXPECT_EQ(waiting.error().message(), kConnectionClosed);
  EXPECT_TRUE(waiting.error().is(base::ErrorKind::Closed));
  // Writing to the hung-up socket fails as a value; the process lives on.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(transport->Call(base::Context::background(), "fast", kNoParams));
}

TEST_F(ConcurrentTransport, CloseWakesTheReaderAndEveryWaitingCall) {
  // Sized up front and never grown, because each thread keeps a reference to its own element.
  std::vector<base::Result<>> results(3);
  std::vector<std::thread> callers;
  for (auto& result : results) {
    callers.emplace_back([&] { result = transport->Call(base::Context::background(), "silent", kNoParams); });
  }
  // All three requests must be out before Close. A call that started later would fail in its write
  // with "write: Bad file descriptor" instead of ending with kConnectionClosed.
  ASSERT_EQ(waitForRequests(*runtime, 3).size(), 3u);
  EXPECT_TRUE(transport->Close());
  for (auto& caller : callers) caller.join();
  for (const auto& result : results) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), kConnectionClosed);
  }
  EXPECT_FALSE(transport->Events().receive(within(20s)));
}

TEST_F(ConcurrentTransport, ASecondCloseIsHarmless) {
  EXPECT_TRUE(transport->Close());
  auto again = transport->Close();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "close: Bad file descriptor");
  auto after = transport->Call(base::Context::background(), "fast", kNoParams);
  ASSERT_FALSE(after);
  // After Close the call already fails at its write, so the error carries the write's text.
  // Compare the oversized line below, where the socket is still open and the call ends with
  // kConnectionClosed.
  EXPECT_EQ(after.error().message(), "write: Bad file descriptor");
}

// Adds nothing to the fixture; the separate name groups the malformed-input tests into a suite of
// their own.
class ConcurrentTransportBadInput : public ConcurrentTransport {};

TEST_F(ConcurrentTransportBadInput, BadLinesAreSkippedAndFailNoCall) {
  base::Result<std::string> late;
  // Many of the bad lines carry id "1", the id of this call. If one were taken for its reply, the
  // call would fail or return a name other than "late".
  std::thread caller([&] { late = callNamed("late"); });  // id "1", answered after 1 s
  ASSERT_EQ(waitForRequests(*runtime, 1).size(), 1u);
  // The explicit length 45 keeps what follows the NUL in the string: 40 bytes of JSON, the NUL
  // itself and the four letters of "junk". Without it the string would stop at the NUL and be a
  // valid reply.
  const std::string bad[] = {
      "",
      "\r",
      "garbage",
      "null",
      "[1,2]",
      R"({"id":"1","result":)",                           // truncated
      R"({"id":1,"result":{"name":"number id"}})",        // id of the wrong type
      R"({"id":"1","error":{"code":7,"message":"x"}})",   // code of the wrong type
      R"({"id":"1","event":5})",                          // event of the wrong type
      R"({"id":1e400})",                                  // a number no double holds
      R"({"id":"99999999999999999999999999999999","result":{}})",  // an id never sent
      R"({"id":"","result":{}})",
      "\xff\xfe{\"id\":\"1\"}",
      std::string("{\"id\":\"1\",\"result\":{\"name\":\"cut short\"}}\0junk", 45),  // JSON only up to the NUL
      std::string(50000, '[') + std::string(50000, ']'),  // nested too deep
      R"({"id":"1","event":"odd","data":{}})",            // an event, though it carries an id
  };
  // The failure message shows just the first 40 characters, since one of these lines is 100000
  // bytes long.
  for (const auto& line : bad) ASSERT_TRUE(runtime->sendLine(line)) << line.substr(0, 40);
  caller.join();
  ASSERT_TRUE(late) << late.error().message();
  EXPECT_EQ(*late, "late");
  EXPECT_EQ(callNamed("fast").value_or(""), "fast");

  // Only the last line was an event.
  auto event = transport->Events().receive(within(20s));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->Event, "odd");
  // A check without waiting is enough here, because the reply to "fast" came after all the bad
  // lines and so they had been handled by then.
  EXPECT_FALSE(transport->Events().tryReceive());
}

// An overlong line ends reading for good and is not skipped like a malformed one, so calls and the
// event channel end even though the runtime did not hang up.
TEST_F(ConcurrentTransportBadInput, ALineOverEightMebibytesEndsTheConnection) {
  base::Result<> waiting;
  std::thread caller([&] { waiting = transport->Call(base::Context::background(), "silent", kNoParams); });
  ASSERT_EQ(waitForRequests(*runtime, 1).size(), 1u);
  ASSERT_TRUE(runtime->sendOversizedLine());
  caller.join();
  ASSERT_FALSE(waiting);
  EXPECT_EQ(waiting.error().message(), kConnectionClosed);
  auto end = transport->Events().receive(within(20s));
  ASSERT_FALSE(end);
  EXPECT_TRUE(end.error().is(base::ErrorKind::Closed));

  // The socket stays open until Close: a later request still goes out, and
  // its call ends at once.
  auto after = transport->Call(base::Context::background(), "fast", kNoParams);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().message(), kConnectionClosed);
  // The second log entry shows that the request was still written, though its call had no chance
  // of a reply.
  EXPECT_EQ(waitForRequests(*runtime, 2).size(), 2u);
}

TEST_F(ConcurrentTransportBadInput, ALineJustWithinTheLimitIsRead) {
  // Text and line feed together are exactly 8 MiB: a reply to an id never sent.
  auto answer = runtime->control({{"op", "oversized"}, {"bytes", 8 * 1024 * 1024 - 1}});
  ASSERT_TRUE(answer && answer->value("ok", false));
  // The text is 8388607 bytes and the line feed makes it 8388608. Had that been over the limit,
  // the connection would have ended and this call would fail.
  EXPECT_EQ(callNamed("fast").value_or(""), "fast");
}

// The end of the stream completes a line that has no line feed, so a whole JSON object in the
// remaining bytes still counts as an event.
TEST_F(ConcurrentTransportBadInput, ALastLineCutShortByTheEndIsStillRead) {
  ASSERT_TRUE(runtime->sendPartialLine(R"({"event":"tail","data":{"n":1}})"));
  ASSERT_TRUE(runtime->closeConnections());
  auto event = transport->Events().receive(within(20s));
  ASSERT_TRUE(event) << event.error().message();
  EXPECT_EQ(event->Event, "tail");
  auto end = transport->Events().receive(within(20s));
  ASSERT_FALSE(end);
  EXPECT_TRUE(end.error().is(base::ErrorKind::Closed));
}

// The counterpart to the test above: the remaining bytes are tried as a line here too, but they
// are not valid JSON. The call fails with the connection's end and never sees part of a result.
TEST_F(ConcurrentTransportBadInput, HalfALineAtTheEndIsSkippedAndTheConnectionEnds) {
  base::Result<> waiting;
  std::thread caller([&] { waiting = transport->Call(base::Context::background(), "silent", kNoParams); });
  ASSERT_EQ(waitForRequests(*runtime, 1).size(), 1u);
  ASSERT_TRUE(runtime->sendPartialLine(R"({"id":"1","result":{"na)"));
  ASSERT_TRUE(runtime->closeConnections());
  caller.join();
  ASSERT_FALSE(waiting);
  EXPECT_EQ(waiting.error().message(), kConnectionClosed);
  EXPECT_FALSE(transport->Events().receive(within(20s)));
}

// The parameter picks the endpoint: true dials TCP, false the Unix socket. The test starts its own
// runtime because this fixture has no setup.
class ConcurrentTransportEndpoints : public ::testing::TestWithParam<bool> {};

TEST_P(ConcurrentTransportEndpoints, ServesUnixSocketsAndTcp) {
  auto runtime = TestRuntime::start(kScenario);
  ASSERT_TRUE(runtime) << runtime.error();
  bool tcp = GetParam();
  auto transport = Transport::Dial(tcp ? (*runtime)->tcpEndpoint() : (*runtime)->socketPath());
  ASSERT_TRUE(transport) << transport.error().message();
  Named result;
  ASSERT_TRUE((*transport)->Call(base::Context::background(), "fast", kNoParams, result));
  EXPECT_EQ(result.name, "fast");
  ASSERT_TRUE((*runtime)->pushEvent("model.selected", {{"purpose", "brain_thinking"}}));
  auto event = (*transport)->Events().receive(within(20s));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->Event, "model.selected");
}

INSTANTIATE_TEST_SUITE_P(UnixAndTcp, ConcurrentTransportEndpoints, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "tcp" : "unix"; });

// Over a socket pair the test writes the runtime's bytes itself.
class ConcurrentTransportFraming : public ::testing::Test {
 protected:
  // Each end has one owner: the transport takes over fds[0] and closes it, while the test keeps
  // fds[1] and closes it in TearDown. Closing fds[0] here as well would close a descriptor twice.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    transport = Transport::newTransport(fds[0]);
    peer = fds[1];
  }
  void TearDown() override { ::close(peer); }

  // Reads one byte at a time so that it never takes bytes of the next request. It blocks until a
  // line feed, which it drops, and returns what it has if the stream ends or the read fails.
  std::string readRequestLine() {
    std::string line;
    char c;
    while (::read(peer, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Sends the bytes as they are, so a caller adds the line feed itself or leaves it out on
  // purpose. The leading :: on the system call keeps it from naming this method.
  void write(std::string_view bytes) { ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  std::shared_ptr<Transport> transport;
  int peer = -1;
};

TEST_F(ConcurrentTransportFraming, CarriageReturnsGoAndAFinalLineNeedsNoLineFeed) {
  Named first, second;
  base::Result<> firstResult, secondResult;
  // Both calls share one thread, so the second request appears only once the first reply, the one
  // with the carriage return, was accepted.
  std::thread caller([&] {
    firstResult = transport->Call(base::Context::background(), "one", kNoParams, first);
    secondResult = transport->Call(base::Context::background(), "two", kNoParams, second);
  });
  EXPECT_EQ(readRequestLine(), R"({"id":"1","method":"one","params":{}})");
  write("{\"id\":\"1\",\"result\":{\"name\":\"crlf\"}}\r\n");
  EXPECT_EQ(readRequestLine(), R"({"id":"2","method":"two","params":{}})");
  // Without a line feed this reply is not complete until the shutdown below ends the stream. That
  // shutdown closes just the sending direction, and the waiting call must get its result before
  // the end of the connection can fail it.
  write(R"({"id":"2","result":{"name":"tail"}})");
  ::shutdown(peer, SHUT_WR);
  caller.join();
  ASSERT_TRUE(firstResult);
  ASSERT_TRUE(secondResult);
  EXPECT_EQ(first.name, "crlf");
  EXPECT_EQ(second.name, "tail");
  EXPECT_FALSE(transport->Events().receive(within(20s)));
}

// A call waiting for its reply may read the socket itself; what it reads
// for others goes to them: another call's reply, and events.
TEST_F(ConcurrentTransportFraming, AReadingCallHandsOverOtherRepliesAndEvents) {
  Named first, second;
  base::Result<> firstResult, secondResult;
  std::thread one([&] { firstResult = transport->Call(within(20s), "one", kNoParams, first); });
  EXPECT_EQ(readRequestLine(), R"({"id":"1","method":"one","params":{}})");
  // The line feed stands in a literal of its own because \n inside a raw string would be a
  // backslash and a letter.
  write(R"({"event":"session.updated","data":{"id":"e1"}})" "\n");
  auto event = transport->Events().receive(within(20s));
  EXPECT_TRUE(event && event->Data["id"] == "e1");

  std::thread two([&] { secondResult = transport->Call(within(20s), "two", kNoParams, second); });
  EXPECT_EQ(readRequestLine(), R"({"id":"2","method":"two","params":{}})");
  // Call "1" is still unanswered and may be the one reading the socket, in which case it has to
  // pass this reply on to call "2" and keep waiting for its own.
  write(R"({"id":"2","result":{"name":"second"}})" "\n");
  two.join();
  // The event and the reply go out in one write, so one read may pick up both. The event must
  // reach the channel even if the reading call leaves with its reply right after.
  write(R"({"event":"session.updated","data":{"id":"e2"}})" "\n" R"({"id":"1","result":{"name":"first"}})" "\n");
  one.join();
  ASSERT_TRUE(secondResult) << secondResult.error().message();
  ASSERT_TRUE(firstResult) << firstResult.error().message();
  EXPECT_EQ(second.name, "second");
  EXPECT_EQ(first.name, "first");
  event = transport->Events().receive(within(20s));
  EXPECT_TRUE(event && event->Data["id"] == "e2");
}

// The call that read the socket leaves with its reply; a call that waited
// for a hand-over meanwhile still gets its own, which comes later. Which of
// the two reads the socket is a race; the pause makes it the first, most
// often, and the rounds make the other order likely too.
TEST_F(ConcurrentTransportFraming, AHandOverOutlivesTheCallThatReadTheSocket) {
  for (int round = 0; round < 10; ++round) {
    // All rounds share one connection, so the ids run on: round 0 uses 1 and 2, round 3 uses 7 and
    // 8.
    const std::string firstId = std::to_string(2 * round + 1), secondId = std::to_string(2 * round + 2);
    Named first, second;
    base::Result<> firstResult, secondResult;
    std::thread one([&] { firstResult = transport->Call(within(20s), "one", kNoParams, first); });
    EXPECT_EQ(readRequestLine(), R"({"id":")" + firstId + R"(","method":"one","params":{}})");
    std::this_thread::sleep_for(round % 2 == 0 ? 10ms : 0ms);
    std::thread two([&] { secondResult = transport->Call(within(20s), "two", kNoParams, second); });
    EXPECT_EQ(readRequestLine(), R"({"id":")" + secondId + R"(","method":"two","params":{}})");
    write(R"({"id":")" + firstId + R"(","result":{"name":"first"}})" "\n");
    // Joining before the second reply is written makes sure the first call has left the socket, so
    // someone else must pick that reply up.
    one.join();
    write(R"({"id":")" + secondId + R"(","result":{"name":"second"}})" "\n");
    two.join();
    ASSERT_TRUE(firstResult) << firstResult.error().message();
    ASSERT_TRUE(secondResult) << secondResult.error().message();
    EXPECT_EQ(first.name, "first");
    EXPECT_EQ(second.name, "second");
  }
}

// Events that come after calls, with no call waiting, still arrive: the
// reader thread takes the socket back, after short calls and after a long
// one that followed them (the pause makes it long enough for the thread,
// left resting by the short calls, to park).
TEST_F(ConcurrentTransportFraming, EventsAfterTheLastCallStillArrive) {
  int round = 0;
  // The 30 ms are longer than kLeaveToCallersAtMost, 16 ms, so the reader thread's rest runs out
  // while the third call of the round still waits. The round with 0 ms covers short calls alone.
  for (auto pause : {0ms, 30ms, 30ms, 30ms}) {
    std::thread runtime([&, pause] {
      for (int call = 0; call < 3; ++call) {
        auto line = readRequestLine();
        if (call == 2) std::this_thread::sleep_for(pause);
        // The id starts after the seven characters {"id":" and ends before the next quote. With id
        // 12 that quote is at index 9, so the length is 9 - 7 = 2.
        write(R"({"id":")" + line.substr(7, line.find('"', 7) - 7) + R"(","result":{}})" "\n");
      }
    });
    base::Result<> calls[3];
    for (auto& call : calls) call = transport->Call(within(20s), "one", kNoParams);
    runtime.join();
    for (const auto& call : calls) ASSERT_TRUE(call) << call.error().message();
    const std::string eventId = "e" + std::to_string(++round);
    // Every call of the round has returned, so no caller is left to read this event and only the
    // reader thread can deliver it.
    write(R"({"event":"session.updated","data":{"id":")" + eventId + R"("}})" "\n");
    auto event = transport->Events().receive(within(20s));
    ASSERT_TRUE(event) << event.error().message();
    EXPECT_EQ(event->Data["id"], eventId);
  }
}

// A call reading the socket with nothing to read wakes for its deadline.
TEST_F(ConcurrentTransportFraming, ADeadlineEndsACallThatReadsTheSocket) {
  auto called = transport->Call(within(50ms), "one", kNoParams);
  ASSERT_FALSE(called);
  EXPECT_EQ(called.error().message(), "context deadline exceeded");
  // The request lay in the socket's buffer all along, which is why the call needed no second
  // thread: its write finished without anyone reading.
  EXPECT_EQ(readRequestLine(), R"({"id":"1","method":"one","params":{}})");
}

TEST_F(ConcurrentTransportFraming, AReplyWithUnpairedSurrogatesStillReachesItsCaller) {
  Named result;
  base::Result<> called;
  std::thread caller([&] { called = transport->Call(within(10s), "one", kNoParams, result); });
  EXPECT_EQ(readRequestLine(), R"({"id":"1","method":"one","params":{}})");
  write(R"({"id":"1","result":{"name":"a\ud800b\udc00\ud83d\ude00"}})" "\n");
  caller.join();
  ASSERT_TRUE(called) << called.error().message();
  EXPECT_EQ(result.name, "a\uFFFDb\uFFFD\U0001F600");
}

TEST_F(ConcurrentTransportFraming, RepliesAndEventsNestedToTheCapArriveWhole) {
  // The line's object is the first level, the node's payload the second.
  const std::string content = base::json::nestedJsonForTests(base::json::kMaxJsonDepth - 2);
  // The result sits directly in the line's object, so one level plus kMaxJsonDepth - 1 comes to
  // exactly the cap.
  const std::string result = base::json::nestedJsonForTests(base::json::kMaxJsonDepth - 1);
  std::thread runtime([&] {
    readRequestLine();
    write(R"({"event":"node.appended","data":{"chain_id":"c1","content":)" + content + "}}\n");
    write(R"({"id":"1","result":)" + result + "}\n");
  });
  // The reader parses both lines on its thread; the records are decoded here.
  base::json::Value reply;
  auto called = transport->Call(within(10s), "one", kNoParams, reply);
  runtime.join();
  ASSERT_TRUE(called) << called.error().message();
  EXPECT_EQ(base::json::print(reply), result);

  auto event = transport->Events().receive(within(10s));
  ASSERT_TRUE(event) << event.error().message();
  auto decoded = decodeEvent(std::move(*event));
  ASSERT_TRUE(decoded);
  const auto& node = std::get<protocol::Node>(*decoded);
  // Compares the value under "k" alone: the substring skips the five characters {"k": at the front
  // and, being six shorter than the whole, leaves out the closing brace too.
  EXPECT_EQ(base::json::print(node.Content.value("k")), content.substr(5, content.size() - 6));
}

TEST(TransportDial, FailuresComeBackAsTheConnectError) {
  auto missing = Transport::Dial("/nonexistent/ozmira.sock");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "dial unix /nonexistent/ozmira.sock: No such file or directory");

  // A bound port that does not listen refuses.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // The port was left at zero in bind, so the system picked a free one, and this reads back which.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::string hostPort = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  // The socket stays bound until after the dial, so no other process can start listening on that
  // port in between.
  auto refused = Transport::Dial("tcp://" + hostPort);
  ::close(fd);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "dial tcp " + hostPort + ": Connection refused");

  // The missing port is found in the address itself, so the message gives that reason instead of a
  // system error.
  auto noPort = Transport::Dial("tcp://localhost");
  ASSERT_FALSE(noPort);
  EXPECT_EQ(noPort.error().message(), "dial tcp localhost: missing port in address");
}

}  // namespace
}  // namespace ozmira::client
