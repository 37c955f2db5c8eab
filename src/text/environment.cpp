/*
 * Copies the name to null-terminate it for getenv; an unset variable gives nullopt, an empty one
 * "".
 */
#include "text/environment.h"

#include <cstdlib>

namespace ozmira::text {

std::optional<std::string> processEnvironment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace ozmira::text
