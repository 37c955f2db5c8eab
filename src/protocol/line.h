#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "base/record.h"

// The two kinds of line on the plugin socket: a request the client writes and
// a reply or pushed event the runtime writes.
namespace ozmira::protocol {

// One request line. Params holds the encoded parameter record; the client
// always fills it ("{}" for methods without arguments).
struct Request {
  std::string ID;
  std::string Method;
  base::json::RawJSON Params;

  bool operator==(const Request&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Request>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("id", &Request::ID),
      field("method", &Request::Method),
      field("params", &Request::Params, Empty::LeftOut),
  };
}

// The failure of one request. Code is text on the wire; a number there fails
// the whole line.
struct RPCError {
  std::string Code;
  std::string Message;

  bool operator==(const RPCError&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<RPCError>) {
  using base::json::field;
  return std::tuple{
      field("code", &RPCError::Code),
      field("message", &RPCError::Message),
  };
}

// One line from the runtime: a reply to the request with ID, or, when Event
// is not empty, a pushed event whose payload is Data.
struct Response {
  std::string ID;
  base::json::Value Result;
  std::optional<RPCError> Error;
  std::string Event;
  base::json::Value Data;

  bool operator==(const Response&) const = default;
};

inline constexpr auto jsonFields(std::type_identity<Response>) {
  using base::json::Empty;
  using base::json::field;
  return std::tuple{
      field("id", &Response::ID, Empty::LeftOut),
      field("result", &Response::Result, Empty::LeftOut),
      field("error", &Response::Error, Empty::LeftOut),
      field("event", &Response::Event, Empty::LeftOut),
      field("data", &Response::Data, Empty::LeftOut),
  };
}

}  // namespace ozmira::protocol
