#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "attachmentmeta/extensions.h"

namespace ozmira::attachmentmeta {

// Media types by extension: a built-in table of common types first, so they
// never depend on what the machine has installed, then the system's shared
// MIME glob file, then its mime.types file. Earlier sources win.
class MimeTable {
 public:
  using Types = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

  static constexpr std::string_view kSystemGlobs2 = "/usr/share/mime/globs2";
  static constexpr std::string_view kSystemMimeTypes = "/etc/mime.types";

  // The built-in table followed by the two files; a missing or unreadable
  // file adds nothing.
  static MimeTable load(const std::string& globs2Path, const std::string& mimeTypesPath);
  // Loaded once, on first use, from the system paths above.
  static const MimeTable& system();

  // The media type of a lower-case extension with its dot (".png"), or empty.
  std::string_view lookup(std::string_view extension) const;

 private:
  Types types_;
};

}  // namespace ozmira::attachmentmeta
