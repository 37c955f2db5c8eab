#pragma once

#include <nlohmann/json.hpp>

namespace ozmira::testruntime {

class Server;

// Runs one command of the control socket and gives its answer:
// {"ok": true, "connections": n} with the number of client connections it
// acted on, or {"ok": false, "error": text}. The commands are described in
// README.md.
nlohmann::json runControlCommand(Server& server, const nlohmann::json& command);

// The length of a line the client must refuse: 8 MiB of text, which with
// its line feed is one byte over the client's limit.
inline constexpr size_t kOversizedLineBytes = 8 * 1024 * 1024;

}  // namespace ozmira::testruntime
