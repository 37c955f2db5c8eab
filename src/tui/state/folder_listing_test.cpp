/*
 * Checks firstMatching of folderListing against two standards: rows written out by hand for one
 * small folder, and the rows a plain sort-and-filter walk finds in random folders. Both tests
 * build the listing through listingOf from names out of order and compare the names of the rows
 * returned, so the indexed search has to agree with the simple walk in content, order and limit.
 */
#include "tui/state/folder_listing.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/format.h"

namespace ozmira::tui {
namespace {

using Names = std::vector<std::string>;

// Copies the names out of the entries pointed to, so that rows compare by text with a list of
// strings.
Names names(const std::vector<const folderEntry*>& entries) {
  Names out;
  for (const folderEntry* entry : entries) out.push_back(entry->name);
  return out;
}

// The rows as a walk over the whole folder in name order finds them.
Names walked(Names all, std::string_view lowerPrefix, bool hidden, std::size_t limit) {
  std::sort(all.begin(), all.end());
  Names out;
  for (const std::string& name : all) {
    // Tested before a name is added, so a limit of 0 gives no rows.
    if (out.size() >= limit) break;
    if (!base::toLower(name).starts_with(lowerPrefix)) continue;
    if (!hidden && name.starts_with(".")) continue;
    out.push_back(name);
  }
  return out;
}

folderListing listingOf(const Names& all) {
  std::vector<folderEntry> entries;
  for (const std::string& name : all) entries.push_back({name, false});
  return folderListing("/f", std::move(entries));
}

TEST(FolderListing, RowsComeInNameOrderWhateverTheCase) {
  const Names all = {"beta", "Alpha", "alpha2", "ALPHA3", ".hidden", ".Alpha", "Éclair", "éte", "zeta", "_under"};
  const folderListing listing = listingOf(all);
  EXPECT_EQ(listing.folder(), "/f");
  struct Case {
    const char* prefix;
    bool hidden;
    std::size_t limit;
    Names expected;
  };
  // Rows follow byte order: "ALPHA3" precedes "Alpha" because L (0x4C) is below l (0x6C), "_"
  // (0x5F) falls between the two cases, and the accented names, starting with 0xC3, come after all
  // ASCII ones.
  const Case cases[] = {
      {"", false, 40, {"ALPHA3", "Alpha", "_under", "alpha2", "beta", "zeta", "Éclair", "éte"}},
      {"", true, 40, {".Alpha", ".hidden", "ALPHA3", "Alpha", "_under", "alpha2", "beta", "zeta", "Éclair", "éte"}},
      {"", false, 3, {"ALPHA3", "Alpha", "_under"}},
      {"alpha", true, 40, {"ALPHA3", "Alpha", "alpha2"}},
      {"alpha", false, 2, {"ALPHA3", "Alpha"}},
      {".", true, 40, {".Alpha", ".hidden"}},
      {".", false, 40, {}},
      {"é", true, 40, {"Éclair", "éte"}},
      {"q", true, 40, {}},
      {"alpha", true, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(listing.firstMatching(c.prefix, c.hidden, c.limit)), c.expected) << c.prefix;
    // Holds the walk to the same cases, as the random test below has only the walk to go by.
    EXPECT_EQ(names(listing.firstMatching(c.prefix, c.hidden, c.limit)), walked(all, c.prefix, c.hidden, c.limit))
        << c.prefix;
  }
  // A listing made without a folder has no entries and must still answer a query.
  EXPECT_TRUE(folderListing().firstMatching("", true, 40).empty());
}

// Random folders of mixed-case names over a small alphabet (so prefixes
// share long runs), against the walk over the whole folder.
TEST(FolderListing, MatchesAWalkOverTheWholeFolder) {
  // The fixed seed draws the same numbers on every run, so a failing round can be repeated.
  std::mt19937 random(7);
  const std::string alphabet = "aAbB.c_";
  const auto word = [&](std::size_t most) {
    std::string out;
    const std::size_t length = 1 + random() % most;
    for (std::size_t i = 0; i < length; ++i) out.push_back(alphabet[random() % alphabet.size()]);
    return out;
  };
  for (int round = 0; round < 200; ++round) {
    Names all;
    const std::size_t count = random() % 60;
    for (std::size_t i = 0; i < count; ++i) all.push_back(word(5));
    // unique drops only neighbouring duplicates, hence the sort; the shuffle then puts the names
    // out of order again for the listing to sort.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::shuffle(all.begin(), all.end(), random);
    const folderListing listing = listingOf(all);
    for (int query = 0; query < 10; ++query) {
      // Cut to 0, 1 or 2 characters; the empty prefix selects every name that `hidden` allows.
      const std::string prefix = base::toLower(word(3).substr(0, random() % 3));
      const bool hidden = random() % 2 == 0;
      const std::size_t limit = random() % 12;
      EXPECT_EQ(names(listing.firstMatching(prefix, hidden, limit)), walked(all, prefix, hidden, limit))
          << "round " << round << " prefix " << prefix;
    }
  }
}

}  // namespace
}  // namespace ozmira::tui
