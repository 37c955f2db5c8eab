#pragma once

// The argument rows of "/model": the purposes while the purpose word is
// typed, then the models that can serve the purpose.

#include <string_view>
#include <vector>

#include "tui/state/command_completion.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Rows for the raw text after "/model " (blanks and all): the purposes for
// an empty text or a first word still being typed; the models of that
// purpose once a blank follows a purpose word; the default purpose's models
// matching the text when the word names no purpose and no purpose row
// matches it.
std::vector<commandCompletion> modelCommandSuggestions(const Model& m, std::string_view rawArgument);

// A row per held purpose whose command word, label, purpose and
// description hold the query (trimmed, lower-cased).
std::vector<commandCompletion> modelPurposeSuggestions(const Model& m, std::string_view query);

// A row per enabled model of the provider highlighted in the model-routes
// panel (every provider when none is) that can serve the purpose and whose
// label, names and ids hold the query; the purpose's current model is
// marked. A model whose id or name is the whole query comes first, taken
// from another provider when the highlighted one has none.
std::vector<commandCompletion> modelArgumentSuggestionsForPurpose(const Model& m, std::string_view purpose,
                                                                  std::string_view query);

}  // namespace ozmira::tui
