/*
 * Converts between RFC 3339 text, the system clock and Time, which holds UTC seconds since 1970,
 * nanoseconds and an offset. Parsing reads the text left to right through Reader, checks each
 * field as it goes, and takes the offset away at the end. Formatting adds the offset back and
 * splits the sum into a date and a second of the day. Formatting and the conversion from the clock
 * round down, so that instants before 1970 still get a non-negative time of day and fraction.
 */
#include "base/time.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "base/format.h"

namespace ozmira::base {
namespace {

using namespace std::chrono;

constexpr int64_t kSecondsPerDay = 86400;

// Rounds the quotient down where C++ division rounds toward zero: floorDiv(-1, 86400) is -1, not
// 0. For a positive b, what is left over then lies between 0 and b - 1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Reads fields off the front of the text; the first mismatch stops it.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  // Exactly count ASCII digits as a number, or -1.
  int digits(size_t count) {
    if (rest_.size() < count) return -1;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
      char c = rest_[i];
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    // Nothing is consumed until all the digits have matched, so a failed read leaves the text as
    // it was.
    rest_.remove_prefix(count);
    return value;
  }
  bool literal(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

std::string format(const Time& time, bool withFraction) {
  int64_t local = time.unixSeconds() + time.offsetSeconds();
  // For a local value of -1, days is -1 and secondOfDay 86399, which prints as
  // 1969-12-31T23:59:59.
  int64_t days = floorDiv(local, kSecondsPerDay);
  int64_t secondOfDay = local - days * kSecondsPerDay;
  year_month_day date{sys_days{std::chrono::days{days}}};
  std::string out = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
  if (withFraction && time.nanosecond() != 0) {
    // Padding to nine digits keeps leading zeros, and 120000000 is then cut to 12. The value is
    // not 0, so the search below finds a digit to stop at.
    std::string fraction = fmt::format("{:09}", time.nanosecond());
    fraction.erase(fraction.find_last_not_of('0') + 1);
    out += "." + fraction;
  }
  int offset = time.offsetSeconds();
  if (offset == 0) return out + "Z";
  char sign = offset < 0 ? '-' : '+';
  // With the sign split off first, -19800 divides into 5 hours and 30 minutes and prints as
  // -05:30.
  offset = offset < 0 ? -offset : offset;
  return out + fmt::format("{}{:02}:{:02}", sign, offset / 3600, offset / 60 % 60);
}

}  // namespace

Time Time::now() { return fromSystemClock(system_clock::now()); }

Time Time::fromSystemClock(system_clock::time_point point) {
  int64_t count = duration_cast<nanoseconds>(point.time_since_epoch()).count();
  int64_t seconds = floorDiv(count, 1'000'000'000);
  return Time(seconds, static_cast<int32_t>(count - seconds * 1'000'000'000), 0);
}

system_clock::time_point Time::toSystemClock() const {
  using Limits = std::numeric_limits<int64_t>;
  // The second taken off leaves room to add up to 999999999 nanoseconds without overflow.
  constexpr int64_t kMaxSeconds = Limits::max() / 1'000'000'000 - 1;
  constexpr int64_t kMinSeconds = Limits::min() / 1'000'000'000 + 1;
  int64_t seconds = std::clamp(seconds_, kMinSeconds, kMaxSeconds);
  nanoseconds since{seconds * 1'000'000'000 + nanoseconds_};
  return system_clock::time_point{duration_cast<system_clock::duration>(since)};
}

Result<Time> parseRFC3339(std::string_view text) {
  auto failure = [&](std::string_view reason) {
    return fail(fmt::format("parsing time {} as RFC 3339: {}", quote(text), reason));
  };
  Reader in(text);
  int year = in.digits(4);
  if (year < 0 || !in.literal('-')) return failure("bad year");
  int monthNumber = in.digits(2);
  if (monthNumber < 0 || !in.literal('-')) return failure("bad month");
  if (monthNumber < 1 || monthNumber > 12) return failure("month out of range");
  int dayNumber = in.digits(2);
  if (dayNumber < 0) return failure("bad day");
  // The casts to unsigned rely on negative results having been turned away above.
  year_month_day date{std::chrono::year{year}, month{static_cast<unsigned>(monthNumber)},
                      day{static_cast<unsigned>(dayNumber)}};
  // ok() knows month lengths and leap years, so 2023-02-29 and a day of 00 fail here.
  if (!date.ok()) return failure("day out of range");
  if (!in.literal('T')) return failure("missing T between date and time");
  int hour = in.digits(2);
  if (hour < 0 || !in.literal(':')) return failure("bad hour");
  if (hour > 23) return failure("hour out of range");
  int minute = in.digits(2);
  if (minute < 0 || !in.literal(':')) return failure("bad minute");
  if (minute > 59) return failure("minute out of range");
  int second = in.digits(2);
  if (second < 0) return failure("bad second");
  if (second > 59) return failure("second out of range");

  int32_t nanos = 0;
  if (in.literal('.')) {
    int count = 0;
    while (count < 10) {
      int digit = in.digits(1);
      if (digit < 0) break;
      nanos = nanos * 10 + digit;
      ++count;
    }
    if (count == 0 || count > 9) return failure("fraction of a second must have 1 to 9 digits");
    // Scales a short fraction to nanoseconds: .5 was read as 5 and becomes 500000000 after eight
    // steps.
    for (int i = count; i < 9; ++i) nanos *= 10;
  }

  int offset = 0;
  if (!in.literal('Z')) {
    bool east = in.literal('+');
    if (!east && !in.literal('-')) return failure("missing time zone (Z or ±hh:mm)");
    int offsetHours = in.digits(2);
    // Bad hours, a missing colon and bad minutes all end up as -1, so +0200 and +02 get the same
    // reason.
    int offsetMinutes = offsetHours < 0 || !in.literal(':') ? -1 : in.digits(2);
    if (offsetMinutes < 0) return failure("bad time zone offset");
    if (offsetHours > 23 || offsetMinutes > 59) return failure("time zone offset out of range");
    offset = (offsetHours * 3600 + offsetMinutes * 60) * (east ? 1 : -1);
  }
  if (!in.rest().empty()) return failure(fmt::format("extra text {}", quote(in.rest())));

  int64_t days = sys_days{date}.time_since_epoch().count();
  // 09:08:09+02:00 loses 7200 seconds here and lands on the same instant as 07:08:09Z.
  int64_t seconds = days * kSecondsPerDay + hour * 3600 + minute * 60 + second - offset;
  return Time(seconds, nanos, offset);
}

std::string formatRFC3339(const Time& time) { return format(time, false); }

std::string formatRFC3339Nano(const Time& time) { return format(time, true); }

}  // namespace ozmira::base
