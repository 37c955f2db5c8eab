#include "runtime/control.h"

#include <charconv>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "runtime/server.h"
#include "runtime/whole_number.h"

namespace ozmira::testruntime {

namespace {

using nlohmann::json;

// Commands acting on client connections wait this long for a first one, so
// a test may push right after its client connected.
constexpr std::chrono::seconds kConnectionWait{5};

json failure(std::string message) { return json{{"ok", false}, {"error", std::move(message)}}; }

// A valid reply line of exactly `bytes` bytes (padding in its result), or
// plain padding when that is too short to hold one.
std::string oversizedLine(size_t bytes) {
  const std::string head = R"({"id":"0","result":")", tail = R"("})";
  if (bytes < head.size() + tail.size()) return std::string(bytes, 'x');
  return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

// Bytes given as hexadecimal digits, for lines that are not valid UTF-8.
std::optional<std::string> fromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
    bytes += static_cast<char>(value);
  }
  return bytes;
}

// The bytes of a "line" or "partial" command, given as "text" or "hex".
Expected<std::string> rawBytes(const json& command, const std::string& op) {
  if (auto hex = command.find("hex"); hex != command.end() && hex->is_string()) {
    auto bytes = fromHex(hex->get<std::string>());
    if (!bytes) return std::unexpected("hex must hold pairs of hexadecimal digits");
    return *bytes;
  }
  auto text = command.find("text");
  if (text == command.end() || !text->is_string()) return std::unexpected(op + " needs a \"text\" or \"hex\"");
  return text->get<std::string>();
}

// The bytes a command writes to every client connection, or an error.
Expected<std::string> outputOf(const json& command, const std::string& op) {
  if (op == "event") {
    auto name = command.find("event");
    if (name == command.end() || !name->is_string()) return std::unexpected("event needs an \"event\" name");
    json event{{"event", *name}};
    if (auto data = command.find("data"); data != command.end()) event["data"] = *data;
    uint64_t count = 1;
    if (auto it = command.find("count"); it != command.end()) {
      if (!isWholeNumber(*it)) return std::unexpected("count must be a whole number");
      count = it->get<uint64_t>();
    }
    std::string line = event.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    std::string out;
    out.reserve(line.size() * count);
    for (uint64_t i = 0; i < count; ++i) out += line;
    return out;
  }
  if (op == "line" || op == "partial") {
    auto bytes = rawBytes(command, op);
    if (!bytes) return bytes;
    // A partial line is left without its line feed: what a runtime that
    // stops in the middle of a line leaves behind.
    return op == "line" ? *bytes + "\n" : *bytes;
  }
  if (op == "oversized") {
    size_t bytes = kOversizedLineBytes;
    if (auto it = command.find("bytes"); it != command.end()) {
      if (!isWholeNumber(*it)) return std::unexpected("bytes must be a whole number");
      bytes = it->get<size_t>();
    }
    return oversizedLine(bytes) + "\n";
  }
  return std::unexpected(fmt::format("unknown op {:?}", op));
}

}  // namespace

json runControlCommand(Server& server, const json& command) {
  if (!command.is_object() || !command.contains("op") || !command["op"].is_string()) {
    return failure("a command is a JSON object with an \"op\"");
  }
  std::string op = command["op"].get<std::string>();
  std::string output;
  if (op != "close") {
    auto bytes = outputOf(command, op);
    if (!bytes) return failure(bytes.error());
    output = std::move(*bytes);
  }
  auto clients = server.clients(kConnectionWait);
  if (clients.empty()) return failure("no client connection");
  for (const auto& client : clients) {
    if (op == "close") {
      client->hangUp();
    } else {
      client->send(output);
    }
  }
  return json{{"ok", true}, {"connections", clients.size()}};
}

}  // namespace ozmira::testruntime
