#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/line.h"

// The two line forms of the plugin socket as the transport writes and reads them.
namespace ozmira::client {

// One request line: {"id":..,"method":..,"params":..} in that order, with
// paramsJson inserted as it stands, and a line feed.
std::string encodeRequestLine(std::string_view id, std::string_view method, std::string paramsJson);

// A line from the runtime as a Response, or nullopt for a line that does not
// decode (empty, not JSON, not an object, a key of the wrong type). Numbers
// in the result and the event data come out as doubles.
std::optional<protocol::Response> decodeResponseLine(std::string_view line);

}  // namespace ozmira::client
