#pragma once

// Highlighted code blocks kept for the next render: the timeline draws the
// same messages again on every event, resize and spinner tick, and must not
// tokenise unchanged code again.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ozmira::tui {

// Styled lines by language tag and code. Bounded by emptying it whole: a
// store into a cache that already holds 256 entries starts it afresh.
// Stored lines are shared with every caller and never change. Safe to use
// from any thread; the lock is never held while highlighting.
class HighlightCache {
 public:
  using Lines = std::shared_ptr<const std::vector<std::string>>;
  static constexpr std::size_t kCapacity = 256;

  Lines find(std::string_view language, std::string_view code) const;
  void store(std::string_view language, std::string_view code, Lines lines);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Lines> entries_;  // by language, NUL, code
};

// The process's cache.
extern HighlightCache highlightCache;

// syntaxHighlightLines through the cache; one empty line for blank code
// (cached or not, the same lines for the same tag and code).
HighlightCache::Lines highlightMarkdownCode(std::string_view code, std::string_view language,
                                            HighlightCache& cache = highlightCache);

}  // namespace ozmira::tui
