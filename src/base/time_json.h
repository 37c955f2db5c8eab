#pragma once

#include <string>

#include "base/record.h"
#include "base/time.h"

// Times in records: a JSON string in RFC 3339 form. Any other string, or any
// other JSON type, fails the record; the zero time counts as empty.
namespace ozmira::base::json {

template <>
struct Codec<Time> {
  static Result<> decode(const Value& v, Time& out) {
    if (!v.is_string()) return fail(detail::typeMismatch("string", v));
    auto parsed = parseRFC3339(v.get_ref<const std::string&>());
    if (!parsed) return fail(parsed.error());
    out = *parsed;
    return {};
  }
  static void encode(std::string& out, const Time& v, Layout) { appendString(out, formatRFC3339Nano(v)); }
  static bool isEmpty(const Time& v) { return v.isZero(); }
};

}  // namespace ozmira::base::json
