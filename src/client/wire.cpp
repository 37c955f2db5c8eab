#include "client/wire.h"

#include "base/json.h"
#include "base/record.h"

namespace ozmira::client {

namespace {

base::json::Value takeMember(base::json::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  base::json::Value member = std::move(*it);
  object.erase(it);
  return member;
}

}  // namespace

std::string encodeRequestLine(std::string_view id, std::string_view method, std::string paramsJson) {
  protocol::Request request{std::string(id), std::string(method), base::json::RawJSON{std::move(paramsJson)}};
  std::string line = base::json::encode(request);
  line += '\n';
  return line;
}

std::optional<protocol::Response> decodeResponseLine(std::string_view line) {
  auto value = base::json::parse(line);
  if (!value || !value->is_object()) return std::nullopt;
  // The result and the payload take any JSON value: they are moved out
  // rather than copied, and the rest of the line is decoded strictly.
  base::json::Value result = takeMember(*value, "result");
  base::json::Value data = takeMember(*value, "data");
  auto response = base::json::decode<protocol::Response>(*value);
  if (!response) return std::nullopt;
  // Results and payloads are held the way a generic value holds them.
  base::json::numbersThroughDouble(result);
  base::json::numbersThroughDouble(data);
  response->Result = std::move(result);
  response->Data = std::move(data);
  return std::move(*response);
}

}  // namespace ozmira::client
