#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/record.h"

// Helpers for the record tests: decode a JSON text into a record and write
// it back, and check that a text is refused without touching the target.
namespace ozmira::protocol::testing {

// Decodes text as T and encodes the result again; a failure is reported as
// "error: " and the decoder's message.
template <typename T>
std::string reencode(std::string_view text) {
  auto value = base::json::parse(text);
  if (!value) return "error: " + value.error().message();
  auto record = base::json::decode<T>(*value);
  if (!record) return "error: " + record.error().message();
  return base::json::encode(*record);
}

// A record text that must come back from reencode exactly as written.
struct RoundTrip {
  std::string name;
  std::string text;
  std::string (*reencode)(std::string_view);
};

inline void expectRoundTrips(std::initializer_list<RoundTrip> cases) {
  for (const RoundTrip& c : cases) EXPECT_EQ(c.reencode(c.text), c.text) << c.name;
}

// The record text decodes into, or a failed assertion.
template <typename T>
T decoded(std::string_view text) {
  auto value = base::json::parse(text);
  EXPECT_TRUE(value) << text;
  if (!value) return T{};
  auto record = base::json::decode<T>(*value);
  EXPECT_TRUE(record) << text << ": " << record.error().message();
  return record ? *record : T{};
}

// Decodes text into a copy of target and expects it to fail with a message
// that begins with message, leaving target as it was.
template <typename T>
void expectRefused(const T& target, std::string_view text, std::string_view message) {
  auto value = base::json::parse(text);
  ASSERT_TRUE(value) << text;
  T copy = target;
  auto result = base::json::decodeInto(*value, copy);
  ASSERT_FALSE(result) << text;
  EXPECT_TRUE(result.error().message().starts_with(message)) << text << ": " << result.error().message();
  EXPECT_TRUE(copy == target) << text;
}

}  // namespace ozmira::protocol::testing
