/*
 * Checks how contexts end: by deadline, by their own cancel and by their parent's. The threaded
 * tests cancel while others wait, and two tests destroy state around a cancellation, where a wrong
 * lock order or a late callback would hang or touch freed memory.
 */
#include "base/context.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ozmira::base {
namespace {

using namespace std::chrono_literals;

TEST(Context, BackgroundNeverEnds) {
  auto ctx = Context::background();
  EXPECT_FALSE(ctx.done());
  EXPECT_FALSE(ctx.deadline());
}

TEST(Context, DeadlineReportsItsError) {
  auto ctx = Context::background().withTimeout(10ms);
  // The 10 ms deadline cuts the 5 s sleep short.
  auto slept = ctx.sleep(5s);
  ASSERT_FALSE(slept);
  EXPECT_EQ(slept.error().message(), "context deadline exceeded");
  EXPECT_TRUE(slept.error().is(ErrorKind::DeadlineExceeded));
}

TEST(Context, ChildTakesTheEarlierDeadline) {
  auto parent = Context::background().withTimeout(1s);
  auto child = parent.withTimeout(1h);
  EXPECT_EQ(child.deadline(), parent.deadline());
}

TEST(ConcurrentContext, CancelReachesChildrenAndWakesWaiters) {
  auto [parent, cancel] = Context::background().withCancel();
  // With its own deadline an hour off, the child can end promptly only through its parent.
  auto child = parent.withTimeout(1h);
  std::mutex mutex;
  std::condition_variable cv;
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(20ms);
    cancel();
  });
  std::unique_lock lock(mutex);
  // The predicate never holds, so false here means that the cancellation woke the wait.
  EXPECT_FALSE(child.wait(lock, cv, [] { return false; }));
  lock.unlock();
  canceller.join();
  ASSERT_TRUE(child.err());
  EXPECT_EQ(child.err()->message(), "context canceled");
}

// The wake-up runs inside wait, on this very thread, and locks the mutex; wait would deadlock if
// it still held the lock while registering.
TEST(Context, WaitOnAnAlreadyCanceledContextReturnsAtOnce) {
  auto [ctx, cancel] = Context::background().withCancel();
  cancel();
  std::mutex mutex;
  std::condition_variable cv;
  std::unique_lock lock(mutex);
  EXPECT_FALSE(ctx.wait(lock, cv, [] { return false; }));
  EXPECT_TRUE(lock.owns_lock());
}

TEST(Context, ChildReleasedWhileItsParentCancelsDoesNotDeadlock) {
  auto [parent, cancel] = Context::background().withCancel();
  {
    auto child = parent.withTimeout(1h);
    auto registration = child.onCancel([] {});
  }  // the child's state goes away; its link to the parent unregisters itself
  std::optional<Context> held = parent.withTimeout(1h);
  // Destroys the child's state from inside the parent's cancel loop. Dropping the child's link
  // locks the parent's mutex, which works only because cancel releases it around each callback.
  auto registration = parent.onCancel([&held] { held.reset(); });
  cancel();
  EXPECT_FALSE(held);
}

TEST(ConcurrentContext, WaitersMayFreeTheirStateRightAfterReturning) {
  // Each waiter's mutex and condition variable die as soon as wait returns,
  // while the canceling thread may still be running their wake-ups.
  for (int round = 0; round < 50; ++round) {
    auto [ctx, cancel] = Context::background().withCancel();
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
      waiters.emplace_back([ctx = ctx] {
        auto mutex = std::make_unique<std::mutex>();
        auto cv = std::make_unique<std::condition_variable>();
        std::unique_lock lock(*mutex);
        // Before returning, wait unregisters its wake-up or lets a running one finish, so the
        // objects can be freed below.
        ctx.wait(lock, *cv, [] { return false; });
        lock.unlock();
        cv.reset();
        mutex.reset();
      });
    }
    // Some waiters may not have started yet; the 50 rounds vary how many are caught waiting.
    cancel();
    for (auto& waiter : waiters) waiter.join();
  }
}

TEST(Context, SleepReturnsAfterItsDuration) {
  auto ctx = Context::background().withTimeout(1h);
  EXPECT_TRUE(ctx.sleep(1ms));
}

}  // namespace
}  // namespace ozmira::base
