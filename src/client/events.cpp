#include "client/events.h"

#include "base/record.h"
#include "protocol/methods.h"

namespace ozmira::client {

namespace {

template <typename T>
std::optional<T> payload(const protocol::Response& event) {
  // No payload is no record, not an empty one.
  if (event.Data.is_null()) return std::nullopt;
  auto record = base::json::decode<T>(event.Data);
  if (!record) return std::nullopt;
  return std::move(*record);
}

// The node's content leaves the payload before the rest is decoded and is
// moved into the node after: a message's text can be megabytes.
std::optional<protocol::Node> nodePayload(protocol::Response& event) {
  base::json::Value content;
  if (event.Data.is_object()) {
    if (const auto it = event.Data.find("content"); it != event.Data.end() && it->is_object()) {
      content = std::move(*it);
      *it = base::json::Value::object();
    }
  }
  auto node = payload<protocol::Node>(event);
  if (!node) return std::nullopt;
  node->Content = base::json::PackedObject::fromValue(std::move(content));
  return node;
}

}  // namespace

std::optional<RuntimeEvent> decodeEvent(protocol::Response&& event) {
  if (event.Event == protocol::kEventNodeAppended) {
    auto node = nodePayload(event);
    if (!node || node->ChainID.empty()) return std::nullopt;
    return RuntimeEvent(std::move(*node));
  }
  if (event.Event == protocol::kEventSessionUpdated) {
    auto session = payload<protocol::Session>(event);
    if (!session) return std::nullopt;
    return RuntimeEvent(std::move(*session));
  }
  if (event.Event == protocol::kEventModelSelected) {
    auto selection = payload<protocol::ModelSelection>(event);
    if (!selection || selection->Model.ID == 0) return std::nullopt;
    return RuntimeEvent(std::move(*selection));
  }
  return std::nullopt;
}

}  // namespace ozmira::client
