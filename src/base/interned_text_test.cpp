#include "base/interned_text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ozmira::base {
namespace {

TEST(InternedText, EqualTextsAreOneText) {
  const InternedText a("tool_call");
  const InternedText b(std::string("tool_") + "call");
  EXPECT_EQ(&a.str(), &b.str()) << "held once";
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, "tool_call");
  EXPECT_NE(a, InternedText("tool_result"));
  EXPECT_TRUE(InternedText().empty());
  EXPECT_EQ(InternedText(""), InternedText());
  EXPECT_LT(InternedText("a"), InternedText("b"));
}

TEST(InternedText, PutInFromManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<const std::string*> seen(8);
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < 1000; ++i) InternedText("text " + std::to_string(i));
      seen[t] = &InternedText("shared").str();
    });
  }
  for (auto& thread : threads) thread.join();
  for (const std::string* s : seen) EXPECT_EQ(s, seen.front());
}

}  // namespace
}  // namespace ozmira::base
