#include "tui/timeline/markdown_fence.h"

#include <gtest/gtest.h>

#include <optional>

#include "text/lines.h"

namespace ozmira::tui {
namespace {

struct MarkerCase {
  std::string trimmed;
  std::optional<std::pair<std::string, std::string>> fence;  // marker, language
};

class FenceMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(FenceMarker, Reads) {
  const auto fence = markdownFenceMarker(GetParam().trimmed);
  // Stops on a mismatch, so past the return below both sides hold a fence and may be read.
  ASSERT_EQ(fence.has_value(), GetParam().fence.has_value());
  if (!fence) return;
  EXPECT_EQ(fence->marker, GetParam().fence->first);
  EXPECT_EQ(fence->language, GetParam().fence->second);
}

// A run longer than three still reads as the three-character marker. The last four cases don't
// start with three of one kind and open nothing.
INSTANTIATE_TEST_SUITE_P(Lines, FenceMarker,
                         ::testing::Values(MarkerCase{"```", {{"```", ""}}}, MarkerCase{"```python", {{"```", "python"}}},
                                           MarkerCase{"````python", {{"```", "python"}}},
                                           MarkerCase{"``` Go ", {{"```", "Go"}}},
                                           MarkerCase{"~~~ js", {{"~~~", "js"}}},
                                           MarkerCase{"~~~~~~", {{"~~~", ""}}},
                                           MarkerCase{"```~~~ rust", {{"```", "rust"}}},
                                           MarkerCase{"``", std::nullopt}, MarkerCase{"~~", std::nullopt},
                                           MarkerCase{"`~~ x", std::nullopt}, MarkerCase{"text ```", std::nullopt}));

struct CollectCase {
  std::string text, marker;
  std::vector<std::string> body;
  std::size_t next;
};

class CollectFence : public ::testing::TestWithParam<CollectCase> {};

TEST_P(CollectFence, GathersTheBody) {
  const std::vector<std::string_view> lines = text::splitLines(GetParam().text);
  const markdownFenceBody body = collectMarkdownFence(lines, 1, GetParam().marker);
  EXPECT_EQ(body.lines, GetParam().body);
  EXPECT_EQ(body.next, GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CollectFence,
    ::testing::Values(CollectCase{"```\na\n  b\n```\nafter", "```", {"a", "  b"}, 4},
                      CollectCase{"```\nclosed by\n   ``` with text\nafter", "```", {"closed by"}, 3},
                      CollectCase{"~~~\n```\ninside\n~~~", "~~~", {"```", "inside"}, 4},
                      CollectCase{"```\nnever\nclosed", "```", {"never", "closed"}, 3},
                      CollectCase{"```\ntrailing  \t\n\tx\ty\n```", "```", {"trailing", "    x    y"}, 4},
                      CollectCase{"```\n```", "```", {}, 2}, CollectCase{"```", "```", {}, 1}));

}  // namespace
}  // namespace ozmira::tui
