#include "client/wire.h"

#include "base/json.h"
#include "base/record.h"

namespace ozmira::client {

std::string encodeRequestLine(std::string_view id, std::string_view method, std::string paramsJson) {
  protocol::Request request{std::string(id), std::string(method), base::json::RawJSON{std::move(paramsJson)}};
  std::string line = base::json::encode(request);
  line += '\n';
  return line;
}

std::optional<protocol::Response> decodeResponseLine(std::string_view line) {
  auto value = base::json::parse(line);
  if (!value) return std::nullopt;
  // Results and payloads are held the way a generic value holds them.
  base::json::numbersThroughDouble(*value);
  auto response = base::json::decode<protocol::Response>(*value);
  if (!response) return std::nullopt;
  return std::move(*response);
}

}  // namespace ozmira::client
