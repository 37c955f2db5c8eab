#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ozmira::attachmentmeta {

// Mirrors the wire record Attachment field for field.
struct Attachment {
  std::string Kind;
  std::string Category;
  std::string Path;
  std::string Name;
  std::string MIMEType;
  int64_t SizeBytes = 0;
  bool IsDirectory = false;
  std::string HandlingHint;
  std::vector<std::string> PreferredTools;

  bool operator==(const Attachment&) const = default;
};

}  // namespace ozmira::attachmentmeta
