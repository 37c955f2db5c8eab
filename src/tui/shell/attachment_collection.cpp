/*
 * Turns text or a list of paths into inspected attachments on the model. Text is split into
 * candidates, and each must resolve to an existing path or the whole text is refused; the resolved
 * paths then go the same way as a ready list, where paths already held are dropped and the limit
 * is applied.
 */
#include "tui/shell/attachment_collection.h"

#include <sys/stat.h>

#include <set>

#include <fmt/format.h>

#include "attachmentmeta/inspect.h"
#include "base/files.h"
#include "base/format.h"
#include "tui/kit/file_uri.h"
#include "tui/kit/text_lists.h"

namespace ozmira::tui {
namespace {

bool isFileOrDirectory(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

// Each backslash-blank pair read as a blank.
std::string unescapeBlanks(std::string text) {
  // Erasing the backslash moves the blank to its place, so the search goes on one past it.
  for (size_t at = text.find("\\ "); at != std::string::npos; at = text.find("\\ ", at + 1)) text.erase(at, 1);
  return text;
}

}  // namespace

attachmentsAdded addAttachmentText(Model& m, std::string_view text) {
  const auto paths = attachmentPathsFromText(text, m.cwd);
  if (!paths) return {};
  return addAttachmentPaths(m, *paths);
}

attachmentsAdded addAttachmentPaths(Model& m, const std::vector<std::string>& paths) {
  std::set<std::string> held;
  // Paths are compared as plain strings, so two spellings of one file count as two.
  for (const protocol::Attachment& a : m.attachments) held.insert(a.Path);
  attachmentsAdded added;
  for (const std::string& path : paths) {
    if (held.contains(path)) continue;
    // Tested after the duplicate check, so a path already held gives no error when the list is
    // full, and before the inspection, so the limit is reported even for a path that could not be
    // inspected.
    if (m.attachments.size() >= kAttachmentLimit) {
      added.err = base::Error(fmt::format("attachment limit reached · {} files", kAttachmentLimit));
      return added;
    }
    auto inspected = attachmentmeta::Inspect(path);
    if (!inspected) continue;
    m.attachments.push_back(std::move(*inspected));
    held.insert(path);
    ++added.count;
  }
  return added;
}

std::optional<std::vector<std::string>> attachmentPathsFromText(std::string_view text, std::string_view cwd) {
  // Lines are tried first, so an unquoted name with a blank, such as b c.md alone on its line, is
  // found before the shell split would break it in two.
  if (auto paths = resolveAttachmentCandidates(compactLines(text), cwd)) return paths;
  if (auto words = splitShellWords(base::trimSpace(text))) return resolveAttachmentCandidates(*words, cwd);
  return std::nullopt;
}

std::optional<std::vector<std::string>> resolveAttachmentCandidates(const std::vector<std::string>& candidates,
                                                                    std::string_view cwd) {
  if (candidates.empty() || candidates.size() > kAttachmentLimit) return std::nullopt;
  std::vector<std::string> paths;
  for (const std::string& candidate : candidates) {
    auto path = resolveAttachmentPath(candidate, cwd);
    if (!path) return std::nullopt;
    paths.push_back(std::move(*path));
  }
  return paths;
}

std::optional<std::string> resolveAttachmentPath(std::string_view candidate, std::string_view cwd) {
  std::string value(base::trimSpace(candidate));
  // The length check keeps a lone quote from being taken as both ends of a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.starts_with("file://")) {
    auto uri = parseURI(value);
    if (!uri) return std::nullopt;
    value = std::move(uri->path);
  }
  if (value.empty()) return std::nullopt;
  value = unescapeBlanks(std::move(value));
  if (!value.starts_with('/')) value = base::joinPath(cwd, value);
  auto absolute = base::absolutePath(value);
  if (!absolute || !isFileOrDirectory(*absolute)) return std::nullopt;
  return std::move(*absolute);
}

}  // namespace ozmira::tui
