/*
 * Builds the completion rows for three commands. Each function makes its candidates, two from a
 * fixed table and one from the chains resumeChoices gives, and keeps those whose match text passes
 * the shared filter, without changing their order.
 */
#include "tui/shell/argument_suggestions.h"

#include <fmt/format.h>

#include "base/format.h"
#include "tui/kit/labels.h"
#include "tui/shell/sessions_panel.h"
#include "tui/state/conversations.h"

namespace ozmira::tui {
namespace {

// The match text is lower-cased here but the query is not, so a query with a capital letter would
// find nothing.
bool matches(std::string_view matchText, std::string_view query) {
  return query.empty() || base::toLower(matchText).find(query) != std::string::npos;
}

}  // namespace

std::vector<commandCompletion> copyArgumentSuggestions(std::string_view query) {
  const commandCompletion rows[] = {
      {"/copy last", "/copy last", "last response", "copy the latest Ozmira response"},
      {"/copy code", "/copy code", "latest code block", "copy the newest fenced code block"},
  };
  std::vector<commandCompletion> out;
  for (const commandCompletion& row : rows) {
    // The description is not searched: "fenced" finds no row, while "copy" finds both through
    // their values.
    if (matches(row.Label + " " + row.Value, query)) out.push_back(row);
  }
  return out;
}

std::vector<commandCompletion> updateArgumentSuggestions(std::string_view query) {
  const commandCompletion rows[] = {
      {"/update check", "/update check", "check", "compare installed components to registry latest"},
      {"/update apply", "/update apply", "apply", "re-run install.sh noninteractively (restart required)"},
  };
  std::vector<commandCompletion> out;
  for (const commandCompletion& row : rows) {
    // The description counts here, so "restart" finds the apply row.
    if (matches(row.Label + " " + row.Value + " " + row.Description, query)) out.push_back(row);
  }
  return out;
}

std::vector<commandCompletion> resumeArgumentSuggestions(const Model& m, std::string_view query) {
  std::vector<commandCompletion> out;
  for (const protocol::Chain* chain : resumeChoices(m)) {
    const std::string label = chainLabel(m, *chain);
    if (!matches(label + " " + chain->ID + " " + chain->SessionID, query)) continue;
    // Depth 1 or less is a session of its own. Below that the shown depth is one less: a chain at
    // depth 3 reads "subagent · depth 2".
    std::string description = chain->Depth > 1 ? fmt::format("subagent · depth {}", chain->Depth - 1) : "session";
    if (chain->InCurrentCWD) description += " · current project";
    out.push_back({"/resume " + chain->ID, "/resume " + chain->ID, label, std::move(description)});
  }
  return out;
}

}  // namespace ozmira::tui
