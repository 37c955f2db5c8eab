/*
 * Turns a scenario's workspace spec into a list of rule files and a byte budget, then reports
 * which of those files exist under a given directory. Requests, the hello snapshot and recorded
 * sessions all go through contextFor, which reads the disk on each call and caches nothing, so
 * results follow the files as they change. The spec is checked once in fromJson; after that the
 * object's own state does not change.
 */
#include "runtime/workspace_context.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "runtime/params.h"
#include "runtime/whole_number.h"

namespace ozmira::testruntime {

namespace {

// A rule file's name stays inside the directory it is looked up in.
bool isInsideName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // "<=" lets the loop see the empty part after a trailing slash: for "docs/" start reaches 5, the
  // size, and the name is refused. "a//b" fails the same way.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// 64-bit FNV-1a, carried over the included text of every file.
void fingerprintAdd(uint64_t& hash, std::string_view bytes) {
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
}

}  // namespace

// Stops at the first bad field, so a context is handed out only when the whole spec holds. Each
// field may be absent: the lists then stay empty and the budget is 65536.
Expected<std::shared_ptr<WorkspaceContext>> WorkspaceContext::fromJson(const json& spec) {
  if (!spec.is_object()) return std::unexpected("scenario: workspace must be an object");
  auto context = std::make_shared<WorkspaceContext>();
  // operator[] on a const json is undefined for a missing key, so contains has to be asked first.
  const json files = spec.contains("rule_files") ? spec["rule_files"] : json::array();
  if (!files.is_array()) return std::unexpected("scenario: workspace.rule_files must be a list");
  // The order is kept, and it decides which files get the budget first.
  for (const auto& file : files) {
    if (!file.is_string() || !isInsideName(file.get<std::string>())) {
      return std::unexpected("scenario: workspace.rule_files holds relative paths inside the working directory");
    }
    context->ruleFiles_.push_back(file.get<std::string>());
  }
  const json snapshots = spec.contains("snapshot_sessions") ? spec["snapshot_sessions"] : json::array();
  if (!snapshots.is_array()) return std::unexpected("scenario: workspace.snapshot_sessions must be a list of session ids");
  for (const auto& id : snapshots) {
    if (!id.is_string()) return std::unexpected("scenario: workspace.snapshot_sessions must be a list of session ids");
    context->snapshotSessions_.push_back(id.get<std::string>());
  }
  const json budget = spec.contains("max_bytes") ? spec["max_bytes"] : json(65536);
  if (!isWholeNumber(budget)) return std::unexpected("scenario: workspace.max_bytes must be a whole number");
  context->maxBytes_ = budget.get<int64_t>();
  return context;
}

std::optional<Reply> WorkspaceContext::answer(std::string_view method, const json& params) {
  // nullopt says the method is not this class's, unlike an error reply, which answers it.
  if (method != "workspace.context") return std::nullopt;
  auto cwd = textParam(params, "cwd");
  if (!cwd) return errorReply("invalid_params", "workspace.context needs cwd (text)");
  return resultReply(contextFor(*cwd));
}

void WorkspaceContext::addToHello(json& hello) const {
  // A context the scenario wrote into its hello is kept as it is.
  if (!hello.contains("workspace_context")) hello["workspace_context"] = contextFor(textField(hello, "cwd"));
}

void WorkspaceContext::recordSnapshots(json& sessions) const {
  for (auto& session : sessions) {
    if (!session.is_object() || session.contains("workspace_context")) continue;
    const std::string id = textField(session, "id");
    if (std::find(snapshotSessions_.begin(), snapshotSessions_.end(), id) == snapshotSessions_.end()) continue;
    session["workspace_context"] = contextFor(textField(session, "cwd"));
  }
}

json WorkspaceContext::contextFor(const std::string& cwd) const {
  json files = json::array();
  int64_t included = 0;
  bool truncated = false;
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const auto& name : ruleFiles_) {
    // Without a directory no file is looked up; cwd.back() below also needs a non-empty string.
    if (cwd.empty()) break;
    const std::string path = (cwd.back() == '/' ? cwd : cwd + "/") + name;
    std::error_code error;
    // The error_code overload returns false for a missing or unreadable path instead of throwing,
    // so such a file is skipped.
    if (!std::filesystem::is_regular_file(path, error)) continue;
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto size = static_cast<int64_t>(text.size());
    // Takes what is left of the budget. With 400 bytes, files of 300 and 200 get 300 and 100; a
    // later non-empty file is still listed, with 0 included and marked truncated.
    const int64_t taken = std::min(size, std::max<int64_t>(maxBytes_ - included, 0));
    json entry{{"path", path}, {"size_bytes", size}, {"included_bytes", taken}};
    if (taken < size) {
      entry["truncated"] = true;
      truncated = true;
    }
    // The path is hashed too, so the same text under another name gives another fingerprint. Text
    // beyond the cut is not hashed, so a change there goes unnoticed.
    fingerprintAdd(hash, path);
    fingerprintAdd(hash, std::string_view(text).substr(0, static_cast<size_t>(taken)));
    included += taken;
    files.push_back(std::move(entry));
  }
  json context{{"cwd", cwd}, {"project_root", cwd}};
  // With no file found, the instruction fields are left out rather than set to zero.
  if (!files.empty()) {
    context["instruction_files"] = std::move(files);
    context["instruction_bytes"] = included;
    context["instruction_fingerprint"] = fmt::format("{:016x}", hash);
  }
  if (truncated) context["instructions_truncated"] = true;
  return context;
}

}  // namespace ozmira::testruntime
