#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "base/json.h"

// Records: C++ structs mapped to JSON objects through a table of fields.
//
// A record type declares its table next to itself, found by argument-
// dependent lookup:
//
//   struct Chain { std::string ID; std::optional<std::string> ParentChainID; };
//   inline constexpr auto jsonFields(std::type_identity<Chain>) {
//     using base::json::field;
//     return std::tuple{field("id", &Chain::ID),
//                       field("parent_chain_id", &Chain::ParentChainID, Empty::LeftOut)};
//   }
//
// Writing follows the table's order and leaves out empty fields marked
// LeftOut. Reading is strict: a key whose JSON type does not fit its field
// fails the whole record; unknown keys are ignored; null leaves a plain field
// as it was and resets an optional, a list, an object or a generic value.
// Decoding goes into a copy that is assigned only on success.
namespace ozmira::base::json {

enum class Empty { Kept, LeftOut };

template <typename Record, typename Member>
struct Field {
  std::string_view key;
  Member Record::*member;
  Empty empty;
};

template <typename Record, typename Member>
constexpr Field<Record, Member> field(std::string_view key, Member Record::*member,
                                      Empty empty = Empty::Kept) {
  return {key, member, empty};
}

template <typename T>
concept JsonRecord = requires { jsonFields(std::type_identity<T>{}); };

namespace detail {

Error typeMismatch(std::string_view expected, const Value& got);
Error numberMismatch(std::string_view expected, const Value& got);
// Puts a field or index in front of an error's path: "sessions[0].id: ...".
Error atPath(const Error& inner, std::string_view key);
Error atIndex(const Error& inner, size_t index);

}  // namespace detail

// Codec<T> knows how one field type is read, written and tested for emptiness.
template <typename T, typename = void>
struct Codec;

template <>
struct Codec<std::string> {
  static Result<> decode(const Value& v, std::string& out) {
    if (!v.is_string()) return fail(detail::typeMismatch("string", v));
    out = v.get<std::string>();
    return {};
  }
  static void encode(std::string& out, const std::string& v, Layout) { appendString(out, v); }
  static bool isEmpty(const std::string& v) { return v.empty(); }
};

// The codec of a type made from a text and read as one.
template <typename T>
struct TextCodec {
  static Result<> decode(const Value& v, T& out) {
    if (!v.is_string()) return fail(detail::typeMismatch("string", v));
    out = T(v.get_ref<const std::string&>());
    return {};
  }
  static void encode(std::string& out, const T& v, Layout) { appendString(out, std::string_view(v)); }
  static bool isEmpty(const T& v) { return std::string_view(v).empty(); }
};

template <>
struct Codec<bool> {
  static Result<> decode(const Value& v, bool& out) {
    if (!v.is_boolean()) return fail(detail::typeMismatch("bool", v));
    out = v.get<bool>();
    return {};
  }
  static void encode(std::string& out, bool v, Layout) { out += v ? "true" : "false"; }
  static bool isEmpty(bool v) { return !v; }
};

template <typename T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Result<> decode(const Value& v, T& out) {
    if (!v.is_number()) return fail(detail::typeMismatch("number", v));
    if (v.is_number_unsigned()) {
      auto n = v.get<uint64_t>();
      if (n > static_cast<uint64_t>(std::numeric_limits<T>::max())) return mismatch(v);
      out = static_cast<T>(n);
      return {};
    }
    if (v.is_number_integer()) {
      auto n = v.get<int64_t>();
      if (n < 0 && std::is_unsigned_v<T>) return mismatch(v);
      if (!std::is_unsigned_v<T> && (n < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                                     n > static_cast<int64_t>(std::numeric_limits<T>::max()))) {
        return mismatch(v);
      }
      out = static_cast<T>(n);
      return {};
    }
    double d = v.get<double>();
    // 2^63 and 2^64 are exact doubles; the ranges below are half-open.
    static const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
    static const double lower = std::is_unsigned_v<T> ? 0.0 : -upper;
    if (std::trunc(d) != d || d < lower || d >= upper) return mismatch(v);
    out = static_cast<T>(d);
    return {};
  }
  static void encode(std::string& out, T v, Layout) { out += fmt::format("{}", v); }
  static bool isEmpty(T v) { return v == 0; }

 private:
  static std::unexpected<Error> mismatch(const Value& v) {
    return fail(detail::numberMismatch(std::is_unsigned_v<T> ? "unsigned integer" : "integer", v));
  }
};

template <>
struct Codec<double> {
  static Result<> decode(const Value& v, double& out) {
    if (!v.is_number()) return fail(detail::typeMismatch("number", v));
    out = v.get<double>();
    return {};
  }
  static void encode(std::string& out, double v, Layout) { appendNumber(out, v); }
  static bool isEmpty(double v) { return v == 0; }
};

template <>
struct Codec<Value> {
  static Result<> decode(const Value& v, Value& out) {
    out = deepCopy(v);
    return {};
  }
  static void encode(std::string& out, const Value& v, Layout layout) { appendJson(out, v, layout); }
  static bool isEmpty(const Value& v) { return v.is_null(); }
};

template <>
struct Codec<Object> {
  static Result<> decode(const Value& v, Object& out) {
    if (!v.is_object()) return fail(detail::typeMismatch("object", v));
    Object decoded;
    for (const auto& [key, element] : v.items()) decoded.emplace(key, deepCopy(element));
    out = std::move(decoded);
    return {};
  }
  static void encode(std::string& out, const Object& v, Layout layout) {
    Value object = Value::object();
    for (const auto& [key, element] : v) object[key] = deepCopy(element);
    appendJson(out, object, layout);
  }
  static bool isEmpty(const Object& v) { return v.empty(); }
};

template <>
struct Codec<RawJSON> {
  static Result<> decode(const Value& v, RawJSON& out) {
    out.text = print(v);
    return {};
  }
  static void encode(std::string& out, const RawJSON& v, Layout) { out += v.text.empty() ? "null" : v.text; }
  static bool isEmpty(const RawJSON& v) { return v.text.empty(); }
};

template <typename T>
struct Codec<std::optional<T>> {
  static Result<> decode(const Value& v, std::optional<T>& out) {
    T decoded{};
    if (auto r = Codec<T>::decode(v, decoded); !r) return r;
    out = std::move(decoded);
    return {};
  }
  static void encode(std::string& out, const std::optional<T>& v, Layout layout) {
    if (!v) {
      out += "null";
      return;
    }
    Codec<T>::encode(out, *v, layout);
  }
  static bool isEmpty(const std::optional<T>& v) { return !v.has_value(); }
  static void reset(std::optional<T>& v) { v.reset(); }
};

template <typename T>
struct Codec<std::vector<T>> {
  static Result<> decode(const Value& v, std::vector<T>& out) {
    if (!v.is_array()) return fail(detail::typeMismatch("array", v));
    std::vector<T> decoded;
    decoded.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      T element{};
      if (!v[i].is_null()) {
        if (auto r = Codec<T>::decode(v[i], element); !r) return fail(detail::atIndex(r.error(), i));
      }
      decoded.push_back(std::move(element));
    }
    out = std::move(decoded);
    return {};
  }
  static void encode(std::string& out, const std::vector<T>& v, Layout layout) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i > 0) out += ',';
      if (layout.indent > 0) appendNewline(out, layout.deeper());
      Codec<T>::encode(out, v[i], layout.deeper());
    }
    if (layout.indent > 0 && !v.empty()) appendNewline(out, layout);
    out += ']';
  }
  static bool isEmpty(const std::vector<T>& v) { return v.empty(); }
  static void reset(std::vector<T>& v) { v.clear(); }
};

template <JsonRecord T>
struct Codec<T> {
  static Result<> decode(const Value& v, T& out) {
    if (!v.is_object()) return fail(detail::typeMismatch("object", v));
    Result<> result;
    std::apply([&](const auto&... fields) { (decodeField(v, out, fields, result) && ...); },
               jsonFields(std::type_identity<T>{}));
    return result;
  }

  static void encode(std::string& out, const T& record, Layout layout) {
    out += '{';
    bool first = true;
    std::apply([&](const auto&... fields) { (encodeField(out, record, fields, layout, first), ...); },
               jsonFields(std::type_identity<T>{}));
    if (layout.indent > 0 && !first) appendNewline(out, layout);
    out += '}';
  }

  static bool isEmpty(const T&) { return false; }

 private:
  template <typename M>
  static bool decodeField(const Value& object, T& out, const Field<T, M>& f, Result<>& result) {
    auto it = object.find(f.key);
    if (it == object.end()) return true;
    if (it->is_null()) {
      if constexpr (requires(M& m) { Codec<M>::reset(m); }) Codec<M>::reset(out.*(f.member));
      if constexpr (std::is_same_v<M, Value>) out.*(f.member) = nullptr;
      if constexpr (std::is_same_v<M, Object>) (out.*(f.member)).clear();
      return true;
    }
    if (auto r = Codec<M>::decode(*it, out.*(f.member)); !r) {
      result = fail(detail::atPath(r.error(), f.key));
      return false;
    }
    return true;
  }

  template <typename M>
  static void encodeField(std::string& out, const T& record, const Field<T, M>& f, Layout layout, bool& first) {
    const M& member = record.*(f.member);
    if (f.empty == Empty::LeftOut && Codec<M>::isEmpty(member)) return;
    if (!first) out += ',';
    first = false;
    if (layout.indent > 0) appendNewline(out, layout.deeper());
    appendString(out, f.key);
    out += layout.indent > 0 ? ": " : ":";
    Codec<M>::encode(out, member, layout.deeper());
  }
};

// Encodes any value a Codec knows, compact or indented.
template <typename T>
std::string encode(const T& value, int indent = 0) {
  std::string out;
  Codec<T>::encode(out, value, Layout{indent, 0});
  return out;
}

// Decodes value into out; out changes only when the whole value decodes.
// A null value leaves out as it was.
template <typename T>
Result<> decodeInto(const Value& value, T& out) {
  if (value.is_null()) return {};
  T copy = out;
  if (auto r = Codec<T>::decode(value, copy); !r) return r;
  out = std::move(copy);
  return {};
}

template <typename T>
Result<T> decode(const Value& value) {
  T out{};
  if (auto r = decodeInto(value, out); !r) return fail(r.error());
  return out;
}

// Parses text and decodes it; numbers are read as they stand (a file, not a
// result that passed through a generic value).
template <typename T>
Result<T> decodeText(std::string_view text) {
  auto value = parse(text);
  if (!value) return fail(value.error());
  return decode<T>(*value);
}

}  // namespace ozmira::base::json
