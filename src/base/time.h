#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ozmira::base {

// An instant with nanosecond precision, plus the UTC offset it was written
// with, which only formatting uses: two Times are equal when they name the
// same instant, whatever their offsets. The default value is the zero time,
// 0001-01-01T00:00:00Z.
class Time {
 public:
  Time() = default;

  static Time now();
  static Time fromSystemClock(std::chrono::system_clock::time_point point);
  // Clamped to the range the clock can hold (about the years 1678 to 2262).
  std::chrono::system_clock::time_point toSystemClock() const;

  bool isZero() const { return seconds_ == kZeroSeconds && nanoseconds_ == 0; }
  int64_t unixSeconds() const { return seconds_; }
  int32_t nanosecond() const { return nanoseconds_; }
  int32_t offsetSeconds() const { return offsetSeconds_; }

  bool operator==(const Time& other) const {
    return seconds_ == other.seconds_ && nanoseconds_ == other.nanoseconds_;
  }
  std::strong_ordering operator<=>(const Time& other) const {
    if (auto order = seconds_ <=> other.seconds_; order != 0) return order;
    return nanoseconds_ <=> other.nanoseconds_;
  }

 private:
  friend Result<Time> parseRFC3339(std::string_view text);

  static constexpr int64_t kZeroSeconds = -62135596800;  // 0001-01-01T00:00:00Z
  Time(int64_t seconds, int32_t nanoseconds, int32_t offsetSeconds)
      : seconds_(seconds), nanoseconds_(nanoseconds), offsetSeconds_(offsetSeconds) {}

  int64_t seconds_ = kZeroSeconds;  // since 1970-01-01T00:00:00Z
  int32_t nanoseconds_ = 0;         // 0 to 999999999
  int32_t offsetSeconds_ = 0;       // east of UTC
};

// Reads "2006-01-02T15:04:05Z" or "2006-01-02T15:04:05.999999999-07:00":
// an upper-case T, a fraction of 1 to 9 digits or none, and "Z" or an
// offset; the offset is kept for formatting. Anything else fails with
// `parsing time "<text>" as RFC 3339: <reason>`.
Result<Time> parseRFC3339(std::string_view text);

// "2006-01-02T15:04:05Z07:00" in the time's own offset ("Z" for UTC).
std::string formatRFC3339(const Time& time);
// The same with the fraction of a second, trailing zeros dropped.
std::string formatRFC3339Nano(const Time& time);

}  // namespace ozmira::base
