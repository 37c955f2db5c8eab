#include "client/line_scanner.h"

#include <gtest/gtest.h>

#include <vector>

namespace ozmira::client {
namespace {

struct Scan {
  std::vector<std::string> lines;
  bool tooLong = false;
};

// Feeds the chunks one after the other, then ends the stream.
Scan scan(const std::vector<std::string>& chunks, size_t maxLine) {
  LineScanner scanner(maxLine);
  Scan out;
  for (const auto& chunk : chunks) {
    scanner.feed(chunk);
    while (auto line = scanner.next()) out.lines.emplace_back(*line);
    if (scanner.tooLong()) break;
  }
  if (!scanner.tooLong()) {
    if (auto last = scanner.finish()) out.lines.emplace_back(*last);
  }
  out.tooLong = scanner.tooLong();
  return out;
}

TEST(LineScanner, SplitsLinesAcrossChunks) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{"a\nb\n"}, {"a", "b"}},
      {{"a", "b\nc", "\n"}, {"ab", "c"}},
      {{"a\r\nb\r\n"}, {"a", "b"}},
      {{"a\r", "\n"}, {"a"}},
      {{"\n\n"}, {"", ""}},
      {{"a\rb\n"}, {"a\rb"}},         // only a carriage return before the line feed goes
      {{"last"}, {"last"}},            // no line feed at the end
      {{"x\nlast\r"}, {"x", "last"}},  // nor for the last line
      {{""}, {}},
  };
  for (const auto& c : cases) {
    auto got = scan(c.chunks, LineScanner::kMaxLine);
    EXPECT_EQ(got.lines, c.want) << c.chunks.front();
    EXPECT_FALSE(got.tooLong);
  }
}

TEST(LineScanner, LimitCountsTheTextAndItsLineFeed) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    bool tooLong;
  };
  // With a limit of 8: seven bytes and a line feed fit, eight do not.
  const Case cases[] = {
      {{"1234567\n"}, {"1234567"}, false},
      {{"12345678\n"}, {}, true},
      {{"1234", "5678", "9\n"}, {}, true},
      {{"ok\n", "123456789"}, {"ok"}, true},  // a pending line that outgrows the limit
      {{"1234567"}, {"1234567"}, false},      // a last line below the limit
      {{"12345678"}, {}, true},
      {{"ab\n12345678\nnever\n"}, {"ab"}, true},
  };
  for (const auto& c : cases) {
    auto got = scan(c.chunks, 8);
    EXPECT_EQ(got.lines, c.lines) << c.chunks.front();
    EXPECT_EQ(got.tooLong, c.tooLong) << c.chunks.front();
  }
}

TEST(LineScanner, StopsForGoodOnceTooLong) {
  LineScanner scanner(4);
  scanner.feed("12345");
  EXPECT_FALSE(scanner.next());
  EXPECT_TRUE(scanner.tooLong());
  scanner.feed("\nok\n");
  EXPECT_FALSE(scanner.next());
  EXPECT_FALSE(scanner.finish());
}

}  // namespace
}  // namespace ozmira::client
