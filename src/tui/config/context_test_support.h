#pragma once

// Project contexts for the context panel's tests.

#include <string>
#include <vector>

#include "protocol/records.h"

namespace ozmira::tui::testing_context {

inline protocol::InstructionSource ruleFile(std::string path, int64_t size, int64_t included = -1) {
  protocol::InstructionSource file;
  file.Path = std::move(path);
  file.SizeBytes = size;
  file.IncludedBytes = included < 0 ? size : included;
  file.Truncated = included >= 0;
  return file;
}

// A context of `count` rule files named rule-0.md, rule-1.md, ...
inline protocol::WorkspaceContext contextWithFiles(int count) {
  protocol::WorkspaceContext context;
  context.CWD = "/work/project";
  context.ProjectRoot = "/work";
  context.InstructionFingerprint = "ab12cd34ef";
  for (int i = 0; i < count; ++i) {
    context.InstructionFiles.push_back(ruleFile("rule-" + std::to_string(i) + ".md", 100 * (i + 1)));
    context.InstructionBytes += 100 * (i + 1);
  }
  return context;
}

}  // namespace ozmira::tui::testing_context
