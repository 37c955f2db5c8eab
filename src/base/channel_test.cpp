/*
 * Exercises Channel on one thread first, where order, closing and ended contexts give fixed
 * results, then with threads that block in send or receive. Threaded tests may sleep briefly so
 * the other side is probably waiting, but their checks hold whichever side gets there first.
 * Results written by a thread are read only after it is joined.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ozmira::base {
namespace {

using namespace std::chrono_literals;

// Closing refuses new items but leaves the two queued ones, which both receive and tryReceive can
// still drain. The Closed error appears only once the queue is empty.
TEST(Channel, DeliversInOrderThenReportsClosed) {
  Channel<std::string> channel;
  auto ctx = Context::background();
  EXPECT_TRUE(channel.send("a"));
  EXPECT_TRUE(channel.send("b"));
  channel.close();
  channel.close();  // a second close does nothing
  EXPECT_FALSE(channel.send("late"));
  EXPECT_EQ(channel.receive(ctx).value(), "a");
  EXPECT_EQ(channel.tryReceive(), "b");
  auto end = channel.receive(ctx);
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error().message(), "channel closed");
  EXPECT_TRUE(end.error().is(ErrorKind::Closed));
  EXPECT_EQ(channel.tryReceive(), std::nullopt);
}

// sendAll asserts an unbounded channel, hence the default capacity. It empties the vector on
// success and on refusal alike, so the caller can refill it either way.
TEST(Channel, SendAllQueuesEveryValueInOrder) {
  Channel<std::string> channel;
  std::vector<std::string> values = {"a", "b", "c"};
  EXPECT_TRUE(channel.sendAll(values));
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(channel.send("d"));
  for (const char* want : {"a", "b", "c", "d"}) EXPECT_EQ(channel.tryReceive(), want);

  channel.close();
  values = {"late"};
  EXPECT_FALSE(channel.sendAll(values));
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(channel.tryReceive(), std::nullopt);
}

TEST(Channel, TryReceiveOnAnEmptyChannelReturnsNothing) {
  Channel<int> channel;
  EXPECT_EQ(channel.tryReceive(), std::nullopt);
}

// Compiles only while send, the queue and receive move the value at every step.
TEST(Channel, CarriesMoveOnlyValues) {
  Channel<std::unique_ptr<int>> channel;
  EXPECT_TRUE(channel.send(std::make_unique<int>(7)));
  auto got = channel.receive(Context::background());
  ASSERT_TRUE(got);
  // The first star opens the Result, the second follows the pointer.
  EXPECT_EQ(**got, 7);
}

TEST(Channel, ReceiveReportsTheContextsEnd) {
  Channel<int> channel;
  // Nothing is ever sent, so only the 1 ms deadline can end this wait.
  auto timed = channel.receive(Context::background().withTimeout(1ms));
  ASSERT_FALSE(timed);
  EXPECT_TRUE(timed.error().is(ErrorKind::DeadlineExceeded));
  EXPECT_EQ(timed.error().message(), "context deadline exceeded");

  auto [ctx, cancel] = Context::background().withCancel();
  cancel();
  auto canceled = channel.receive(ctx);
  ASSERT_FALSE(canceled);
  EXPECT_EQ(canceled.error().message(), "context canceled");
}

// receive looks at the queue before the context, so an item that has already arrived is not lost
// to a cancellation.
TEST(Channel, AQueuedItemWinsOverAnEndedContext) {
  Channel<int> channel;
  channel.send(1);
  auto [ctx, cancel] = Context::background().withCancel();
  cancel();
  EXPECT_EQ(channel.receive(ctx).value(), 1);
}

TEST(Channel, SendToAFullChannelGivesUpWhenTheContextEnds) {
  Channel<int> channel(1);
  EXPECT_TRUE(channel.send(1));
  // The one slot is taken, so this send waits out its 1 ms and drops the 2; the queue then yields
  // 1 and nothing more.
  EXPECT_FALSE(channel.send(Context::background().withTimeout(1ms), 2));
  EXPECT_EQ(channel.tryReceive(), 1);
  EXPECT_EQ(channel.tryReceive(), std::nullopt);
}

TEST(ConcurrentChannel, CloseWakesEveryWaitingReceiver) {
  Channel<int> channel;
  std::vector<std::thread> receivers;
  // The placeholder error has kind Other, so a slot that no thread filled fails the Closed check
  // below.
  std::vector<Result<int>> results(4, fail("not run"));
  for (size_t i = 0; i < results.size(); ++i) {
    // i is copied because the loop goes on changing it. Each thread writes its own element and the
    // vector is not resized meanwhile, so the slots need no lock.
    receivers.emplace_back([&, i] { results[i] = channel.receive(Context::background()); });
  }
  // A receiver that starts only after this finds the channel closed and returns the same error as
  // one that was woken.
  channel.close();
  for (auto& t : receivers) t.join();
  for (const auto& r : results) {
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().is(ErrorKind::Closed));
  }
}

TEST(ConcurrentChannel, CancelWakesAWaitingReceiver) {
  Channel<int> channel;
  auto [ctx, cancel] = Context::background().withCancel();
  Result<int> result = fail("not run");
  // The copy shares its state with ctx, so cancel reaches the wait inside the thread.
  std::thread receiver([&, ctx = ctx] { result = channel.receive(ctx); });
  std::this_thread::sleep_for(10ms);  // usually lets the receiver start waiting first
  cancel();
  receiver.join();
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is(ErrorKind::Canceled));
}

// Whether close comes before or during the second send, that send returns false and its value is
// never queued.
TEST(ConcurrentChannel, CloseReleasesASenderWaitingForRoom) {
  Channel<int> channel(1);
  channel.send(1);
  std::thread sender([&] { EXPECT_FALSE(channel.send(2)); });
  std::this_thread::sleep_for(10ms);
  channel.close();
  sender.join();
  EXPECT_EQ(channel.tryReceive(), 1);
  EXPECT_EQ(channel.tryReceive(), std::nullopt);
}

TEST(ConcurrentChannel, ManySendersAndReceiversLoseNothing) {
  constexpr int kSenders = 4, kPerSender = 500, kReceivers = 3;
  Channel<int> channel(8);  // small, so senders wait for room
  std::vector<std::thread> senders, receivers;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      // Every item is unique and names its sender: sender 2's item 3 is 2 * 500 + 3 = 1003, and
      // 1003 / 500 gives 2 back.
      for (int i = 0; i < kPerSender; ++i) EXPECT_TRUE(channel.send(s * kPerSender + i));
    });
  }
  std::vector<std::vector<int>> got(kReceivers);
  for (int r = 0; r < kReceivers; ++r) {
    receivers.emplace_back([&, r] {
      while (auto item = channel.receive(Context::background())) got[r].push_back(*item);
    });
  }
  // The order matters: closing before the senders finish would make their sends fail, and joining
  // the receivers before closing would wait for ever, since only the Closed error ends their
  // loops.
  for (auto& t : senders) t.join();
  channel.close();
  for (auto& t : receivers) t.join();

  std::vector<int> all;
  for (const auto& part : got) {
    // Each receiver sees every sender's items in the order they were sent.
    std::vector<int> last(kSenders, -1);
    for (int v : part) {
      EXPECT_GT(v, last[v / kPerSender]);
      last[v / kPerSender] = v;
    }
    all.insert(all.end(), part.begin(), part.end());
  }
  // Sorted, the items must be exactly 0 to 1999, which rules out both losses and duplicates.
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), size_t{kSenders * kPerSender});
  for (int i = 0; i < kSenders * kPerSender; ++i) EXPECT_EQ(all[i], i);
}

}  // namespace
}  // namespace ozmira::base
