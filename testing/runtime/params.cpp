/*
 * Reads typed values out of JSON by looking up a key and testing its type before converting, so a
 * wrong type becomes a return value and not an exception. namedRecords uses textField in the same
 * way to check a whole scenario list.
 */
#include "runtime/params.h"

#include <ctime>

#include <fmt/format.h>

namespace ozmira::testruntime {

std::optional<int64_t> integerParam(const nlohmann::json& params, const char* key, int64_t fallback) {
  // find gives end() on a value that is not an object, so params that are an array or null read as
  // if the key were absent.
  auto it = params.find(key);
  if (it == params.end() || it->is_null()) return fallback;
  // A floating-point number is refused even when it is whole: 5 passes, 5.0 gives none.
  if (!it->is_number_integer()) return std::nullopt;
  return it->get<int64_t>();
}

std::optional<std::string> textParam(const nlohmann::json& params, const char* key) {
  auto it = params.find(key);
  if (it == params.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> optionalTextParam(const nlohmann::json& params, const char* key) {
  auto it = params.find(key);
  if (it == params.end() || it->is_null()) return std::string();
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool isTrue(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::string textField(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Expected<std::vector<nlohmann::json>> namedRecords(const nlohmann::json& spec, std::string_view section,
                                                   const char* key) {
  if (!spec.is_array()) return std::unexpected(fmt::format("scenario: {} must be a list", section));
  std::vector<nlohmann::json> records;
  for (const auto& record : spec) {
    // textField gives the empty text for a missing key and for a wrong type, so this one test
    // refuses {}, {"id": 5} and {"id": ""} alike. One bad entry fails the whole list; duplicate
    // names pass.
    if (!record.is_object() || textField(record, key).empty()) {
      return std::unexpected(fmt::format("scenario: every entry of {} needs a text {}", section, key));
    }
    records.push_back(record);
  }
  return records;
}

std::string nowRFC3339() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills the caller's own tm, so concurrent calls share no buffer.
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace ozmira::testruntime
