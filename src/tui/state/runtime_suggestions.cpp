#include "tui/state/runtime_suggestions.h"

#include "base/format.h"

namespace ozmira::tui {

std::vector<commandCompletion> runtimeCommandSuggestions(std::string_view query) {
  static const std::vector<commandCompletion> rows = {
      {"/runtime show", "/runtime show", "/runtime show", "Show the active runtime"},
      {"/runtime add", "/runtime add ", "/runtime add", "Add direct or open form"},
      {"/runtime ssh", "/runtime ssh ", "/runtime ssh", "Add SSH-tunnelled remote"},
      {"/runtime test", "/runtime test ", "/runtime test", "Probe /api/health"},
      {"/runtime use", "/runtime use ", "/runtime use", "Switch active runtime"},
      {"/runtime remove", "/runtime remove ", "/runtime remove", "Remove a saved runtime"},
      {"/runtime list", "/runtime", "/runtime list", "Open the runtime panel"},
  };
  const std::string q = base::toLower(base::trimSpace(query));
  if (q.empty()) return rows;
  std::vector<commandCompletion> out;
  for (const commandCompletion& row : rows) {
    if (base::toLower(row.Label).find(q) != std::string::npos ||
        base::toLower(row.Description).find(q) != std::string::npos) {
      out.push_back(row);
    }
  }
  return out;
}

}  // namespace ozmira::tui
