#pragma once

#include <sys/stat.h>

#include <string>

#include "attachmentmeta/mime_table.h"

namespace ozmira::attachmentmeta {

// The media type of a file or directory, given its cleaned absolute path
// and its status: "inode/directory" for a directory; else the type of its
// extension in table; else the type sniffed from its first 512 bytes; else
// (unopenable, empty or unreadable) "application/octet-stream".
std::string detectMIME(const std::string& path, const struct stat& status,
                       const MimeTable& table = MimeTable::system());

}  // namespace ozmira::attachmentmeta
