/*
 * Checks the cache alone through find, store and size, then highlightMarkdownCode in front of it.
 * Each test makes its own HighlightCache, so the process-wide one stays out of the counts. Hits
 * are told from misses by pointer, as equal lines could also come from a second tokenising.
 */
#include "tui/timeline/highlight_cache.h"

#include <gtest/gtest.h>

#include "text/escape.h"

namespace ozmira::tui {
namespace {

HighlightCache::Lines linesOf(std::string text) {
  return std::make_shared<const std::vector<std::string>>(std::vector<std::string>{std::move(text)});
}

TEST(HighlightCache, FindsWhatWasStoredByLanguageAndCode) {
  HighlightCache cache;
  const HighlightCache::Lines lines = linesOf("x");
  cache.store("go", "x := 1", lines);
  // Shared pointers compare by address: this asks for the stored vector itself, not for an equal
  // one.
  EXPECT_EQ(cache.find("go", "x := 1"), lines);
  EXPECT_EQ(cache.find("rust", "x := 1"), nullptr);
  EXPECT_EQ(cache.find("go", "x := 2"), nullptr);
  // The separator keeps a tag and a code from running into each other.
  cache.store("a", "bc", linesOf("1"));
  EXPECT_EQ(cache.find("ab", "c"), nullptr);
}

TEST(HighlightCache, AStoreIntoAFullCacheStartsItAfresh) {
  HighlightCache cache;
  // The last of these stores finds 255 entries and makes them 256, so none of them empties the
  // cache; the next store is the first to find it full.
  for (std::size_t i = 0; i < HighlightCache::kCapacity; ++i) cache.store("", std::to_string(i), linesOf("l"));
  EXPECT_EQ(cache.size(), 256u);
  ASSERT_NE(cache.find("", "0"), nullptr);
  cache.store("", "new", linesOf("n"));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find("", "0"), nullptr);
  EXPECT_NE(cache.find("", "new"), nullptr);
}

TEST(HighlightMarkdownCode, AnswersARepeatFromTheCache) {
  HighlightCache cache;
  const HighlightCache::Lines first = highlightMarkdownCode("print(1)", "python", cache);
  EXPECT_EQ(highlightMarkdownCode("print(1)", "python", cache), first);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(text::strip((*first)[0]), "print(1)");
}

TEST(HighlightMarkdownCode, KeepsTagsApart) {
  HighlightCache cache;
  const HighlightCache::Lines python = highlightMarkdownCode("x = 1", "python", cache);
  const HighlightCache::Lines plain = highlightMarkdownCode("x = 1", "", cache);
  EXPECT_NE(python, plain);
  EXPECT_EQ(cache.size(), 2u);
  // The tag is taken as given, not lower-cased.
  EXPECT_NE(highlightMarkdownCode("x = 1", "Python", cache), python);
  EXPECT_EQ(cache.size(), 3u);
}

TEST(HighlightMarkdownCode, BlankCodeIsOneEmptyLineAndNotCached) {
  HighlightCache cache;
  EXPECT_EQ(*highlightMarkdownCode(" \n\t", "python", cache), (std::vector<std::string>{""}));
  EXPECT_EQ(*highlightMarkdownCode("", "", cache), (std::vector<std::string>{""}));
  EXPECT_EQ(cache.size(), 0u);
}

TEST(HighlightMarkdownCode, AfterTheCacheEmptiesABlockIsTokenisedAgain) {
  HighlightCache cache;
  const HighlightCache::Lines first = highlightMarkdownCode("block 0", "text", cache);
  // With block 0 these make 256 entries. Asking for block 0 again is a hit and stores nothing, so
  // it is block 256 that empties the cache.
  for (int i = 1; i < 256; ++i) highlightMarkdownCode("block " + std::to_string(i), "text", cache);
  EXPECT_EQ(highlightMarkdownCode("block 0", "text", cache), first);  // still there
  const HighlightCache::Lines newest = highlightMarkdownCode("block 256", "text", cache);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(highlightMarkdownCode("block 256", "text", cache), newest);
  const HighlightCache::Lines again = highlightMarkdownCode("block 0", "text", cache);
  // The test still holds the first lines, so a new vector can't have their address: differing
  // pointers with equal text mean a second tokenising.
  EXPECT_NE(again, first);
  EXPECT_EQ(*again, *first);
}

}  // namespace
}  // namespace ozmira::tui
