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

}  // namespace

std::optional<RuntimeEvent> decodeEvent(const protocol::Response& event) {
  if (event.Event == protocol::kEventNodeAppended) {
    auto node = payload<protocol::Node>(event);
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
