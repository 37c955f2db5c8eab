/*
 * Tests how Time is read, written, compared and converted to and from the system clock. Two tables
 * drive the parser: one pairs accepted texts with the values and printed forms they must give, the
 * other pairs refused texts with the exact reason. The remaining tests cover quoting in errors,
 * the zero value, differing offsets, and instants before 1970 or outside what the clock can hold.
 */
#include "base/time.h"

#include <gtest/gtest.h>

namespace ozmira::base {
namespace {

using namespace std::chrono_literals;

// The printed forms are listed apart from the input because trailing zeros and +00:00 do not
// survive a round trip.
struct RoundTripCase {
  std::string input;
  int64_t unixSeconds;
  int32_t nanosecond;
  std::string rfc3339;
  std::string nano;
};

TEST(Time, ParsesAndFormatsRFC3339) {
  // unixSeconds is in UTC: 07:08:09 is 1714979289 with Z, 7200 less with +02:00 and 19800 more
  // with -05:30. Just before 1970 the second is -1 while the nanoseconds still count up, to
  // 999999999. Year 0000 is a leap year, so it starts 366 days before the zero time.
  const RoundTripCase cases[] = {
      {"1970-01-01T00:00:00Z", 0, 0, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00Z"},
      {"2024-02-29T23:59:59Z", 1709251199, 0, "2024-02-29T23:59:59Z", "2024-02-29T23:59:59Z"},
      {"2024-05-06T07:08:09.5Z", 1714979289, 500000000, "2024-05-06T07:08:09Z",
       "2024-05-06T07:08:09.5Z"},
      {"2024-05-06T07:08:09.123456789+02:00", 1714972089, 123456789, "2024-05-06T07:08:09+02:00",
       "2024-05-06T07:08:09.123456789+02:00"},
      {"2024-05-06T07:08:09.120-05:30", 1714999089, 120000000, "2024-05-06T07:08:09-05:30",
       "2024-05-06T07:08:09.12-05:30"},
      {"2024-05-06T07:08:09.000Z", 1714979289, 0, "2024-05-06T07:08:09Z", "2024-05-06T07:08:09Z"},
      {"2024-05-06T07:08:09+00:00", 1714979289, 0, "2024-05-06T07:08:09Z", "2024-05-06T07:08:09Z"},
      {"1969-12-31T23:59:59.999999999Z", -1, 999999999, "1969-12-31T23:59:59Z",
       "1969-12-31T23:59:59.999999999Z"},
      {"0000-01-01T00:00:00Z", -62167219200, 0, "0000-01-01T00:00:00Z", "0000-01-01T00:00:00Z"},
      {"9999-12-31T23:59:59+23:59", 253402214459, 0, "9999-12-31T23:59:59+23:59",
       "9999-12-31T23:59:59+23:59"},
  };
  for (const auto& c : cases) {
    auto parsed = parseRFC3339(c.input);
    ASSERT_TRUE(parsed) << c.input << ": " << parsed.error().message();
    EXPECT_EQ(parsed->unixSeconds(), c.unixSeconds) << c.input;
    EXPECT_EQ(parsed->nanosecond(), c.nanosecond) << c.input;
    EXPECT_EQ(formatRFC3339(*parsed), c.rfc3339);
    EXPECT_EQ(formatRFC3339Nano(*parsed), c.nano);
  }
}

struct RejectCase {
  std::string input;
  std::string reason;
};

TEST(Time, RejectsAnythingElseWithTheReason) {
  // The reason comes from the first check that fails, reading left to right. In 07:08Z the minute
  // digits are fine but no colon follows, so the minute is bad. A comma does not open a fraction,
  // so ,5Z fails as a missing time zone.
  const RejectCase cases[] = {
      {"", "bad year"},
      {"x", "bad year"},
      {"24-05-06T07:08:09Z", "bad year"},
      {"2024/05/06T07:08:09Z", "bad year"},
      {"2024-5-06T07:08:09Z", "bad month"},
      {"2024-13-06T07:08:09Z", "month out of range"},
      {"2024-00-06T07:08:09Z", "month out of range"},
      {"2023-02-29T07:08:09Z", "day out of range"},
      {"2024-04-31T07:08:09Z", "day out of range"},
      {"2024-05-00T07:08:09Z", "day out of range"},
      {"2024-05-06 07:08:09Z", "missing T between date and time"},
      {"2024-05-06t07:08:09Z", "missing T between date and time"},
      {"2024-05-06", "missing T between date and time"},
      {"2024-05-06T24:00:00Z", "hour out of range"},
      {"2024-05-06T07:60:00Z", "minute out of range"},
      {"2024-05-06T07:08:60Z", "second out of range"},
      {"2024-05-06T07:08Z", "bad minute"},
      {"2024-05-06T07:08:09.Z", "fraction of a second must have 1 to 9 digits"},
      {"2024-05-06T07:08:09.1234567890Z", "fraction of a second must have 1 to 9 digits"},
      {"2024-05-06T07:08:09", "missing time zone (Z or ±hh:mm)"},
      {"2024-05-06T07:08:09z", "missing time zone (Z or ±hh:mm)"},
      {"2024-05-06T07:08:09,5Z", "missing time zone (Z or ±hh:mm)"},
      {"2024-05-06T07:08:09+0200", "bad time zone offset"},
      {"2024-05-06T07:08:09+02", "bad time zone offset"},
      {"2024-05-06T07:08:09+24:00", "time zone offset out of range"},
      {"2024-05-06T07:08:09+02:60", "time zone offset out of range"},
      {"2024-05-06T07:08:09Z ", "extra text \" \""},
      {"2024-05-06T07:08:09+02:00:00", "extra text \":00\""},
  };
  for (const auto& c : cases) {
    auto parsed = parseRFC3339(c.input);
    ASSERT_FALSE(parsed) << c.input;
    // Plain quotes are enough because no input in the table has a character that needs escaping.
    EXPECT_EQ(parsed.error().message(), "parsing time " + ("\"" + c.input + "\"") + " as RFC 3339: " + c.reason);
  }
}

TEST(Time, QuotesTheInputInTheError) {
  auto parsed = parseRFC3339("bad\n\x1b");
  ASSERT_FALSE(parsed);
  // In the raw literal the backslashes are real characters, so the message must show the newline
  // and the escape byte in escaped form.
  EXPECT_EQ(parsed.error().message(), R"(parsing time "bad\n\x1b" as RFC 3339: bad year)");
}

TEST(Time, ZeroValue) {
  Time zero;
  EXPECT_TRUE(zero.isZero());
  EXPECT_EQ(formatRFC3339(zero), "0001-01-01T00:00:00Z");
  EXPECT_TRUE(parseRFC3339("0001-01-01T00:00:00Z")->isZero());
  // A single nanosecond is enough to stop being zero, as isZero looks at both parts.
  EXPECT_FALSE(parseRFC3339("0001-01-01T00:00:00.000000001Z")->isZero());
  EXPECT_FALSE(Time::now().isZero());
}

TEST(Time, ComparesInstantsWhateverTheOffset) {
  auto utc = parseRFC3339("2024-05-06T07:08:09Z").value();
  auto east = parseRFC3339("2024-05-06T09:08:09+02:00").value();
  auto later = parseRFC3339("2024-05-06T07:08:09.000000001Z").value();
  EXPECT_EQ(utc, east);
  EXPECT_NE(formatRFC3339(utc), formatRFC3339(east));
  EXPECT_LT(utc, later);
  EXPECT_GT(later, east);
  EXPECT_LT(Time(), utc);
}

TEST(Time, ConvertsToAndFromTheSystemClock) {
  auto parsed = parseRFC3339("2024-05-06T09:08:09.123456789+02:00").value();
  auto point = parsed.toSystemClock();
  // The exact match needs a system clock that ticks in nanoseconds; a coarser one would cut the
  // fraction.
  EXPECT_EQ(point.time_since_epoch(), 1714979289s + 123456789ns);
  auto back = Time::fromSystemClock(point);
  EXPECT_EQ(back, parsed);
  // The clock carries no offset, so 09:08:09+02:00 comes back as 07:08:09 in UTC.
  EXPECT_EQ(formatRFC3339Nano(back), "2024-05-06T07:08:09.123456789Z");

  // A count of -1 must become second -1 plus 999999999 nanoseconds, not a negative fraction.
  auto beforeEpoch = Time::fromSystemClock(std::chrono::system_clock::time_point{} - 1ns);
  EXPECT_EQ(formatRFC3339Nano(beforeEpoch), "1969-12-31T23:59:59.999999999Z");

  // The zero time lies before what the clock holds; it comes back clamped.
  EXPECT_LT(Time::fromSystemClock(Time().toSystemClock()), parseRFC3339("1700-01-01T00:00:00Z").value());
}

TEST(Time, NowFollowsTheSystemClock) {
  // Clock readings on both sides of the call bound its result, and equal readings are allowed.
  auto before = Time::fromSystemClock(std::chrono::system_clock::now());
  auto now = Time::now();
  auto after = Time::fromSystemClock(std::chrono::system_clock::now());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  EXPECT_EQ(now.offsetSeconds(), 0);
}

}  // namespace
}  // namespace ozmira::base
