/*
 * Checks that ShortText gives back the same text whichever way it is stored, through copies,
 * moves, reassignment and JSON.
 */
#include "base/short_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::base {
namespace {

TEST(ShortText, HoldsTextsOfAnyLengthInPlaceOrApart) {
  // kInline and kInline + 1 sit on either side of the switch from in-place to separate storage.
  for (const size_t length : {size_t{0}, size_t{1}, ShortText::kInline, ShortText::kInline + 1, size_t{300}}) {
    const std::string text(length, 't');
    ShortText held(text);
    EXPECT_EQ(held.view(), text);
    EXPECT_EQ(held.empty(), text.empty());
    const ShortText copy = held;
    // For the two longest lengths this takes held from separate storage back to in place.
    held = "other";
    EXPECT_EQ(copy, text) << "a copy keeps its own text";
    EXPECT_EQ(held, "other");
    ShortText moved = std::move(held);
    EXPECT_EQ(moved, "other");
    moved = copy;
    EXPECT_EQ(moved, copy);
  }
}

TEST(ShortText, ReadsAndWritesAsAJsonString) {
  // Longer than kInline, so decoding has to use separate storage.
  const std::string longer(40, 'x');
  ShortText decoded;
  ASSERT_TRUE(json::Codec<ShortText>::decode(json::Value(longer), decoded));
  EXPECT_EQ(decoded, longer);
  std::string out;
  json::Codec<ShortText>::encode(out, ShortText("2025-01-01T00:00:00Z"), {});
  EXPECT_EQ(out, R"("2025-01-01T00:00:00Z")");
  EXPECT_FALSE(json::Codec<ShortText>::decode(json::Value(5), decoded));
}

}  // namespace
}  // namespace ozmira::base
