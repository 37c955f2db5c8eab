/*
 * Builds a command that reads one directory level and answers with a message. The disk is touched
 * only when the command runs, and the request number is handed back unchanged so that the answer
 * can be matched to its question.
 */
#include "tui/shell/folder_reading.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "tui/state/folder_listing.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {
namespace {

// The folder's entries; none when it cannot be read.
std::vector<folderEntry> readFolder(const std::string& folder) {
  std::vector<folderEntry> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code statError;
    // Links are not followed, so a link to a directory is listed as a non-directory.
    const bool directory = it->symlink_status(statError).type() == std::filesystem::file_type::directory;
    entries.push_back({it->path().filename().string(), directory});
  }
  // An error midway also drops the entries read so far.
  if (error) return {};
  return entries;
}

}  // namespace

term::Cmd listFolderCmd(std::string folder, uint64_t request) {
  return term::Cmd("listFolder", [folder = std::move(folder), request] {
    std::vector<folderEntry> entries = readFolder(folder);
    return term::Msg(folderListingMsg{request, std::make_shared<const folderListing>(folder, std::move(entries))});
  });
}

}  // namespace ozmira::tui
