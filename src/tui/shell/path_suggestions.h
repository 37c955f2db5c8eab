#pragma once

// The argument rows of "/attach": the entries of the folder the typed path
// points into, read from disk at every use.

#include <string>
#include <string_view>
#include <vector>

#include "tui/state/command_completion.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// The most rows one listing yields.
inline constexpr size_t kAttachSuggestionLimit = 40;

// Rows for the raw text after "/attach " (quotes around it and escaped
// blanks undone, "~" read as the home folder): the entries, sorted by name,
// of the folder the text ends in, or of its parent whose names begin with
// its last element (any case; hidden entries only when that prefix is not
// empty). A folder row completes to the folder and a trailing slash, and
// runs as the folder itself. Paths inside the working directory are shown
// relative to it. None when the folder cannot be read.
std::vector<commandCompletion> attachmentArgumentSuggestions(const Model& m, std::string_view rawArgument);

// The path as one word of a command line: unchanged when it holds no
// blank, tab, line feed or quote, else in double quotes with the double
// quotes inside escaped by a backslash.
std::string quoteCommandPath(std::string_view path);

}  // namespace ozmira::tui
