#pragma once

// Turning a text into a list of texts: its non-blank lines, or its words
// as a shell would split them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::tui {

// The texts trimmed of surrounding white space, without the ones that are
// then empty, in order.
std::vector<std::string> compactStrings(const std::vector<std::string>& texts);

// The text's lines (CR LF and LF end a line) after compactStrings.
std::vector<std::string> compactLines(std::string_view text);

// The words of a command line: split at Unicode white space outside quotes;
// single quotes keep everything literally, double quotes keep white space,
// a backslash outside single quotes takes the next character literally.
// Quotes are not kept, and quoted and unquoted pieces without white space
// between them form one word. None when a quote is left open or the text
// ends in a backslash.
//   splitShellWords("a 'b c'd\\ e") == {"a", "b cd e"}
std::optional<std::vector<std::string>> splitShellWords(std::string_view text);

}  // namespace ozmira::tui
