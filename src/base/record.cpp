#include "base/record.h"

namespace ozmira::base::json::detail {

namespace {

// Messages carry their path first, then ": " and the reason. A path begins
// either with a key or with an index in brackets.
constexpr std::string_view kPathEnd = ": ";

}  // namespace

Error typeMismatch(std::string_view expected, const Value& got) {
  return Error(fmt::format("expected {}, got {}", expected, typeName(got)));
}

Error numberMismatch(std::string_view expected, const Value& got) {
  return Error(fmt::format("expected {}, got {}", expected, print(got)));
}

Error atPath(const Error& inner, std::string_view key) {
  const std::string& message = inner.message();
  bool hasPath = message.starts_with("field ");
  std::string rest = hasPath ? message.substr(6) : std::string(kPathEnd) + message;
  std::string joined = fmt::format("field {}{}{}", key, rest.starts_with('[') || rest.starts_with(':') ? "" : ".", rest);
  return Error(std::move(joined), inner.kind(), inner.errnum());
}

Error atIndex(const Error& inner, size_t index) {
  const std::string& message = inner.message();
  bool hasPath = message.starts_with("field ");
  std::string rest = hasPath ? "." + message.substr(6) : std::string(kPathEnd) + message;
  return Error(fmt::format("field [{}]{}", index, rest), inner.kind(), inner.errnum());
}

}  // namespace ozmira::base::json::detail
