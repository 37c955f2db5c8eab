/*
 * Fills "${name}" placeholders in a JSON document by walking it recursively: strings go through a
 * left-to-right scan, arrays and objects are copied and rebuilt value by value, and other values
 * come back unchanged. The first name without a value ends the whole walk with an error.
 */
#include "runtime/variables.h"

#include <fmt/format.h>

namespace ozmira::testruntime {

namespace {

Expected<std::string> expandText(const std::string& text, const std::map<std::string, std::string>& variables) {
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t open = text.find("${", at);
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open + 2);
    // An unclosed "${" counts as ordinary text and is kept with the rest of the string.
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 2, close - open - 2);
    auto value = variables.find(name);
    if (value == variables.end()) return std::unexpected(fmt::format("scenario: no value for ${{{}}}", name));
    out += text.substr(at, open - at);
    out += value->second;
    // The scan resumes in the source text, so a "${" inside an inserted value is not expanded
    // again.
    at = close + 1;
  }
  return out + text.substr(at);
}

}  // namespace

Expected<nlohmann::json> expandVariables(const nlohmann::json& document,
                                         const std::map<std::string, std::string>& variables) {
  if (document.is_string()) {
    auto text = expandText(document.get<std::string>(), variables);
    if (!text) return std::unexpected(text.error());
    return nlohmann::json(std::move(*text));
  }
  if (!document.is_structured()) return document;
  nlohmann::json out = document;
  for (auto& [key, value] : out.items()) {
    auto expanded = expandVariables(value, variables);
    if (!expanded) return std::unexpected(expanded.error());
    value = std::move(*expanded);
  }
  return out;
}

}  // namespace ozmira::testruntime
