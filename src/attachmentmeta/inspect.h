#pragma once

#include <string_view>

#include "attachmentmeta/mime_table.h"
#include "base/error.h"
#include "protocol/records.h"

namespace ozmira::attachmentmeta {

// Describes the file or directory at path (absolute, or relative to the
// current directory) for sending with a message, symbolic links followed.
// Only reads its status and at most its first 512 bytes. Fails for a path
// that does not exist or cannot be read, and for anything that is neither
// a regular file nor a directory.
base::Result<protocol::Attachment> Inspect(std::string_view path, const MimeTable& table = MimeTable::system());

}  // namespace ozmira::attachmentmeta
