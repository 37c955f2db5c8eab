#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ozmira::attachmentmeta {

// What an attachment is for the agent, and how it should be handled.
struct Classification {
  std::string kind;      // "directory", "image", "audio", "video" or "file"
  std::string category;  // "directory", "pdf", "image", ..., "code", "text", "binary"
  std::string handlingHint;
  std::vector<std::string> preferredTools;

  bool operator==(const Classification&) const = default;
};

// Classifies by the file's name, its media type (parameters allowed) and
// whether it is a directory; the first rule that holds decides.
Classification classify(std::string_view name, std::string_view mimeType, bool isDirectory);

}  // namespace ozmira::attachmentmeta
