#pragma once

// "/model": opening the model-routes panel on a purpose, or choosing a
// model for a purpose by id or by name.

#include <optional>
#include <string>
#include <string_view>

#include "protocol/records.h"
#include "term/cmd.h"
#include "tui/state/model.h"

namespace ozmira::tui {

struct modelCommandArgument {
  std::string purpose;  // canonical
  std::string query;    // trimmed, as typed
  bool openPanel = false;

  bool operator==(const modelCommandArgument&) const = default;
};

// No word, or a purpose (name or alias) alone: open the panel on it. A
// purpose and more: the rest is the query for that purpose. A first word
// naming no purpose: the whole argument is the query for "brain_thinking".
modelCommandArgument parseModelCommandArgument(std::string_view argument);

// The first model, in the state's order, that is enabled and can serve the
// purpose: by id when the query is a 64-bit decimal number and one has it,
// else by its label holding the query (lower-cased). Every provider's
// models are searched; of several that match alike, one of the provider
// highlighted in the model-routes panel comes first.
std::optional<protocol::Model> findModelForPurpose(const Model& m, std::string_view query, std::string_view purpose);

// The command with its argument.
term::Cmd runModelCommand(Model& m, std::string_view argument);

}  // namespace ozmira::tui
