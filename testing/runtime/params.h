#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/socket.h"

// Reading the parameters of a request, as a runtime checks them: a key of
// the wrong type is a fault of the request, an absent or null key the
// given fallback.
namespace ozmira::testruntime {

// An integer parameter; absent or null gives fallback, any other type none.
std::optional<int64_t> integerParam(const nlohmann::json& params, const char* key, int64_t fallback);

// A text parameter; absent, null or another type gives none.
std::optional<std::string> textParam(const nlohmann::json& params, const char* key);

// A text parameter that may be left out: absent or null gives the empty
// text, another type none.
std::optional<std::string> optionalTextParam(const nlohmann::json& params, const char* key);

// Whether object[key] is the JSON value true.
bool isTrue(const nlohmann::json& object, const char* key);

// object[key] when it is a text, else the empty text.
std::string textField(const nlohmann::json& object, const char* key);

// A scenario section that lists records, each named by a non-empty text
// under key (a plugin's "id", a skill's "name").
Expected<std::vector<nlohmann::json>> namedRecords(const nlohmann::json& spec, std::string_view section,
                                                   const char* key);

// The current time as the runtime writes it, RFC 3339 in UTC to the second.
std::string nowRFC3339();

}  // namespace ozmira::testruntime
