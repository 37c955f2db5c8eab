/*
 * Hands out highlighted code as shared line vectors, so a repeat costs a lookup instead of a
 * tokenising run. A miss takes the lock twice, in find and again in store: two threads missing on
 * the same block both do the work, and the later store replaces the earlier entry. Blank code is
 * answered before the cache is asked and takes no entry.
 */
#include "tui/timeline/highlight_cache.h"

#include "base/format.h"
#include "tui/timeline/syntax_highlight.h"

namespace ozmira::tui {
namespace {

std::string cacheKey(std::string_view language, std::string_view code) {
  std::string key;
  key.reserve(language.size() + 1 + code.size());
  key.append(language).push_back('\0');
  key.append(code);
  return key;
}

}  // namespace

HighlightCache highlightCache;

HighlightCache::Lines HighlightCache::find(std::string_view language, std::string_view code) const {
  const std::string key = cacheKey(language, code);
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

void HighlightCache::store(std::string_view language, std::string_view code, Lines lines) {
  std::string key = cacheKey(language, code);
  std::lock_guard lock(mutex_);
  // Tested without looking at the key, so storing a held block again into a full cache empties it
  // too. Lines handed out earlier live on through their callers' pointers.
  if (entries_.size() >= kCapacity) entries_ = {};
  entries_.insert_or_assign(std::move(key), std::move(lines));
}

std::size_t HighlightCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

HighlightCache::Lines highlightMarkdownCode(std::string_view code, std::string_view language,
                                            HighlightCache& cache) {
  if (base::trimSpace(code).empty()) {
    static const HighlightCache::Lines blank = std::make_shared<const std::vector<std::string>>(1);
    return blank;
  }
  if (HighlightCache::Lines hit = cache.find(language, code)) return hit;
  auto lines = std::make_shared<const std::vector<std::string>>(syntaxHighlightLines(code, language));
  cache.store(language, code, lines);
  return lines;
}

}  // namespace ozmira::tui
