#include "term/alt_signal_stack.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

namespace ozmira::term {
namespace {

stack_t currentStack() {
  stack_t current{};
  EXPECT_EQ(::sigaltstack(nullptr, &current), 0);
  return current;
}

// Runs fn on a thread of its own that starts with the given alternate stack
// (none for nullptr), whatever a sanitizer gave the thread; the thread's
// stack as it was is put back afterwards.
template <typename Fn>
void onThreadWithStack(const stack_t* start, Fn fn) {
  std::thread([&] {
    const stack_t given = currentStack();
    stack_t none{};
    none.ss_flags = SS_DISABLE;
    ASSERT_EQ(::sigaltstack(start ? start : &none, nullptr), 0);
    fn();
    ::sigaltstack(&given, nullptr);
  }).join();
}

TEST(AltSignalStack, GivesAThreadWithoutOneAStackForItsLifetime) {
  onThreadWithStack(nullptr, [] {
    {
      AltSignalStack stack;
      const stack_t during = currentStack();
      EXPECT_FALSE(during.ss_flags & SS_DISABLE);
      EXPECT_NE(during.ss_sp, nullptr);
      EXPECT_GE(during.ss_size, static_cast<std::size_t>(MINSIGSTKSZ));
    }
    EXPECT_TRUE(currentStack().ss_flags & SS_DISABLE);
  });
}

TEST(AltSignalStack, KeepsTheStackAThreadAlreadyHas) {
  std::vector<char> theirs(64 * 1024);
  stack_t existing{};
  existing.ss_sp = theirs.data();
  existing.ss_size = theirs.size();
  onThreadWithStack(&existing, [&] {
    {
      AltSignalStack stack;
      EXPECT_EQ(currentStack().ss_sp, theirs.data());
    }
    EXPECT_EQ(currentStack().ss_sp, theirs.data());
  });
}

}  // namespace
}  // namespace ozmira::term
