#pragma once

#include <expected>
#include <string>
#include <utility>

namespace ozmira::base {

// What kind of failure an Error reports, for callers that must tell them apart.
enum class ErrorKind {
  Other,
  NotExist,          // a file or directory that does not exist
  DeadlineExceeded,  // a Context's deadline passed
  Canceled,          // a Context was canceled
  Closed,            // a connection or channel was closed
};

// One line of text describing a failure, plus an optional kind and errno.
class Error {
 public:
  Error() = default;
  explicit Error(std::string message, ErrorKind kind = ErrorKind::Other, int errnum = 0)
      : message_(std::move(message)), kind_(kind), errno_(errnum) {}

  const std::string& message() const { return message_; }
  ErrorKind kind() const { return kind_; }
  int errnum() const { return errno_; }
  bool is(ErrorKind kind) const { return kind_ == kind; }

  // Prefixes a short context: "open config: " + message; kind and errno are kept.
  Error wrap(std::string_view context) const {
    Error wrapped = *this;
    wrapped.message_ = std::string(context) + ": " + message_;
    return wrapped;
  }

  bool operator==(const Error&) const = default;

 private:
  std::string message_;
  ErrorKind kind_ = ErrorKind::Other;
  int errno_ = 0;
};

// An error from errno, with the C library's text: "open /x: No such file or directory".
Error errnoError(std::string_view context, int errnum);

template <typename T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message, ErrorKind kind = ErrorKind::Other) {
  return std::unexpected(Error(std::move(message), kind));
}
inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

}  // namespace ozmira::base
