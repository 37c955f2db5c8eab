/*
 * Maps the typed word and its synonyms to one of two actions by comparing the whole trimmed,
 * lowercased text, so "apply now" matches nothing.
 */
#include "tui/catalog/update_argument.h"

#include "base/format.h"

namespace ozmira::tui {

std::optional<std::string> parseUpdateArgument(std::string_view argument) {
  const std::string word = base::toLower(base::trimSpace(argument));
  if (word.empty() || word == "check" || word == "status") return "check";
  if (word == "apply" || word == "install" || word == "upgrade") return "apply";
  return std::nullopt;
}

}  // namespace ozmira::tui
