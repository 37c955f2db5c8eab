#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// What the test runtime answers to one request: the reply line and the
// events that go with it. Everything stays raw JSON; the runtime never uses
// the client's records.
namespace ozmira::testruntime {

using nlohmann::json;

// One event pushed on the connection that sent the request. Its data is
// made when it is due, so what it says (a node's sequence, whether a turn
// still runs) is decided then; no data drops the event.
struct PushedEvent {
  std::chrono::milliseconds delay{0};
  std::string event;
  std::function<std::optional<json>()> data;
};

// How the events of a reply are timed.
enum class EventTiming {
  AfterReply,   // each delay counts from the reply
  FromRequest,  // each delay counts from the request, so events may come first
  BeforeReply,  // pushed at once, in order, then the reply
};

// One reply to one request. A reply with neither result nor error carries
// the id alone.
struct Reply {
  std::optional<json> result;
  std::optional<json> error;
  std::chrono::milliseconds delay{0};
  bool silent = false;  // never answered
  std::vector<PushedEvent> events;
  EventTiming timing = EventTiming::AfterReply;
  bool endsRuntime = false;  // the runtime stops once the reply is written
};

inline Reply resultReply(json result) {
  Reply reply;
  reply.result = std::move(result);
  return reply;
}

inline Reply errorReply(std::string_view code, std::string message) {
  Reply reply;
  reply.error = json{{"code", code}, {"message", std::move(message)}};
  return reply;
}

// An event whose data is known when it is planned.
inline PushedEvent fixedEvent(std::string event, json data, std::chrono::milliseconds delay = {}) {
  return {delay, std::move(event), [data = std::move(data)] { return std::optional<json>(data); }};
}

}  // namespace ozmira::testruntime
