/*
 * Suggests files and folders for the argument of the /attach command without reading the disk
 * while rows are made. refreshAttachmentRows turns the typed text into a folder and a name prefix,
 * then builds rows from the listing in the Model or returns a command that fetches one.
 * handleFolderListing stores the listing and drops the rows, so a further refresh has to follow it
 * before attachmentArgumentSuggestions has anything to return.
 */
#include "tui/shell/path_suggestions.h"

#include <filesystem>

#include "base/files.h"
#include "base/format.h"
#include "tui/shell/folder_reading.h"

namespace ozmira::tui {
namespace {

// The typed text as a path: trimmed, every quote at either end dropped,
// escaped blanks unescaped.
std::string unquotePathText(std::string_view raw) {
  std::string_view text = base::trimSpace(raw);
  while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ' ') continue;
    out += text[i];
  }
  return out;
}

// A leading "~" names the home folder, when there is one.
std::string expandTilde(std::string text) {
  if (!text.starts_with("~")) return text;
  auto home = base::homeDir();
  // Without a home folder the text is kept as typed and handled like a relative path.
  if (!home) return text;
  std::string_view rest = text;
  if (rest.starts_with("~/")) rest.remove_prefix(2);
  if (rest.starts_with("~\\")) rest.remove_prefix(2);
  return base::joinPath(*home, rest);
}

// The entry's path relative to the working directory, or its full path
// when it lies outside.
std::string displayPath(const std::string& full, const std::string& cwd) {
  const std::filesystem::path relative =
      std::filesystem::path(base::cleanPath(full)).lexically_relative(base::cleanPath(cwd));
  const std::string text = relative.string();
  if (text.empty() || text == ".." || text.starts_with("../")) return full;
  return text;
}

struct attachTarget {
  std::string folder;  // the folder listed
  std::string prefix;  // what its entries' names begin with
};

// Splits the argument at its last slash. With "/w" as working directory, "src/ma" lists "/w/src"
// for names beginning with "ma", while "src/" lists the folder itself with no prefix, as does an
// empty argument for "/w".
attachTarget attachTargetOf(const Model& m, std::string_view rawArgument) {
  const std::string text = expandTilde(unquotePathText(rawArgument));
  std::string path;
  if (text.empty()) {
    path = m.cwd;
  } else if (text.starts_with("/")) {
    path = text;
  } else {
    path = base::joinPath(m.cwd, text);
  }
  if (text.empty() || text.ends_with("/")) return {path, ""};
  const size_t slash = path.find_last_of('/');
  return {base::parentDir(path), slash == std::string::npos ? path : path.substr(slash + 1)};
}

// The rows of the target's folder, which m.attachFolder holds.
std::vector<commandCompletion> rowsOf(const Model& m, const attachTarget& target) {
  std::vector<commandCompletion> out;
  for (const folderEntry* entry :
       m.attachFolder->firstMatching(base::toLower(target.prefix), !target.prefix.empty(), kAttachSuggestionLimit)) {
    const std::string shown = displayPath(base::joinPath(target.folder, entry->name), m.cwd);
    if (entry->directory) {
      // Two commands for one folder: the form ending in a slash makes the next refresh list its
      // contents, the other names the folder itself.
      out.push_back({"/attach " + quoteCommandPath(shown + "/"), "/attach " + quoteCommandPath(shown),
                     entry->name + "/", "directory · Tab continues or Enter attaches"});
    } else {
      const std::string command = "/attach " + quoteCommandPath(shown);
      out.push_back({command, command, entry->name, "local file · " + shown});
    }
  }
  return out;
}

}  // namespace

term::Cmd refreshAttachmentRows(Model& m, std::string_view rawArgument) {
  // Rows depend on the working directory as well as the argument, because relative text and shown
  // paths are both resolved against it.
  if (m.attachRows && m.attachRows->argument == rawArgument && m.attachRows->cwd == m.cwd) return {};
  const attachTarget target = attachTargetOf(m, rawArgument);
  // Typing on within one folder, from "src/m" to "src/ma", reuses the listing and only filters it
  // again.
  if (m.attachFolder && m.attachFolder->folder() == target.folder) {
    m.attachRows = completionRows{std::string(rawArgument), m.cwd, rowsOf(m, target)};
    return {};
  }
  // No rows until the folder's listing arrives, which makes them afresh.
  m.attachFolder.reset();
  m.attachRows = completionRows{std::string(rawArgument), m.cwd, {}};
  // The listing already on its way will serve this argument too, since the prefix is applied when
  // rows are made.
  if (m.attachFolderAwaited == target.folder) return {};
  m.attachFolderAwaited = target.folder;
  // The new number makes any earlier request outdated, so a slow listing of a folder already left
  // is ignored on arrival.
  return listFolderCmd(target.folder, ++m.attachListingRequest);
}

void handleFolderListing(Model& m, const folderListingMsg& msg) {
  if (m.attachFolderAwaited.empty() || msg.request != m.attachListingRequest) return;
  m.attachFolder = msg.listing;
  m.attachFolderAwaited.clear();
  // Without this the next refresh would find rows for the same argument, return early and keep the
  // empty set made while waiting.
  m.attachRows.reset();
}

std::vector<commandCompletion> attachmentArgumentSuggestions(const Model& m, std::string_view rawArgument) {
  // Rows made for another argument or directory are withheld, not shown stale; being const, this
  // cannot rebuild them.
  if (!m.attachRows || m.attachRows->argument != rawArgument || m.attachRows->cwd != m.cwd) return {};
  return m.attachRows->rows;
}

// Quotes only when a blank, tab, line break or quote mark requires it: "a.txt" is unchanged, and
// "my file" gains double quotes around it. Double quotes inside get a backslash, so they do not
// read as the closing one.
std::string quoteCommandPath(std::string_view path) {
  if (path.find_first_of(" \t\n\"'") == std::string_view::npos) return std::string(path);
  std::string out = "\"";
  for (char c : path) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace ozmira::tui
