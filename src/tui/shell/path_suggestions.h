#pragma once

// The argument rows of "/attach": the entries of the folder the typed path
// points into. The folder is listed by a command once when the typed text
// first points into it, and its listing kept while the text stays in it;
// the rows are made from that listing once per text typed. Both happen in
// an update, never while drawing.

#include <string>
#include <string_view>
#include <vector>

#include "term/cmd.h"
#include "tui/state/command_completion.h"
#include "tui/state/model.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {

// The most rows one listing yields.
inline constexpr size_t kAttachSuggestionLimit = 40;

// Makes the rows for the raw text after "/attach " into m.attachRows,
// unless they were made for this text and working directory already. When
// the folder the text points into is not the one in m.attachFolder, the
// rows are none and the command returned lists it, unless its listing is
// on its way already.
term::Cmd refreshAttachmentRows(Model& m, std::string_view rawArgument);

// Takes the listing of the latest request while one is awaited, so that
// the next refresh makes the rows from it; any other is dropped.
void handleFolderListing(Model& m, const folderListingMsg& msg);

// Rows for the raw text after "/attach " (quotes around it and escaped
// blanks undone, "~" read as the home folder): the entries, sorted by name,
// of the folder the text ends in, or of its parent whose names begin with
// its last element (any case; hidden entries only when that prefix is not
// empty). A folder row completes to the folder and a trailing slash, and
// runs as the folder itself. Paths inside the working directory are shown
// relative to it. None when the folder cannot be read, while its listing
// is on its way, or when m.attachRows was not made for this text.
std::vector<commandCompletion> attachmentArgumentSuggestions(const Model& m, std::string_view rawArgument);

// The path as one word of a command line: unchanged when it holds no
// blank, tab, line feed or quote, else in double quotes with the double
// quotes inside escaped by a backslash.
std::string quoteCommandPath(std::string_view path);

}  // namespace ozmira::tui
