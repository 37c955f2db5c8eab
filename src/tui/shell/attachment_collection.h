#pragma once

// Collecting the files and directories that go with the next message:
// text that names existing paths (a paste, "/attach", the clipboard's text)
// or a list of paths (the clipboard's files and images), each inspected
// and appended to the pending attachments, at most kAttachmentLimit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "tui/state/model.h"

namespace ozmira::tui {

inline constexpr size_t kAttachmentLimit = 16;

// How many attachments were added, and the limit's error when it stopped
// the adding (those added before it stay).
struct attachmentsAdded {
  int64_t count = 0;
  std::optional<base::Error> err;
};

// The paths the text names, resolved against the working directory, when
// all of it names existing files or directories; else nothing is added.
attachmentsAdded addAttachmentText(Model& m, std::string_view text);
// Each path not held yet, in order; paths that cannot be inspected are
// skipped without a word.
attachmentsAdded addAttachmentPaths(Model& m, const std::vector<std::string>& paths);

// One path per non-blank line when every line resolves, else the shell
// words of the whole text when every word resolves, else none.
std::optional<std::vector<std::string>> attachmentPathsFromText(std::string_view text, std::string_view cwd);
// All the candidates resolved, in order, or none (also for no candidates
// or more than kAttachmentLimit).
std::optional<std::vector<std::string>> resolveAttachmentCandidates(const std::vector<std::string>& candidates,
                                                                    std::string_view cwd);
// The absolute, clean path a candidate names when an existing regular file
// or directory is there (links followed): one pair of surrounding quotes
// dropped, a "file://" URI read as its path, "\ " read as a blank, a
// relative path joined to cwd ("~" is not expanded).
std::optional<std::string> resolveAttachmentPath(std::string_view candidate, std::string_view cwd);

}  // namespace ozmira::tui
