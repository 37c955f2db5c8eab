#pragma once

#include <string>
#include <string_view>

namespace ozmira::attachmentmeta {

// The media type of a resource whose type is unknown, judged from its first
// bytes by the web's MIME sniffing rules, scriptable types (HTML, XML, PDF)
// included. Plain text is "text/plain; charset=utf-8" (or UTF-16 when it
// starts with a UTF-16 byte order mark); anything unrecognised holding
// binary bytes is "application/octet-stream".
std::string sniffMediaType(std::string_view header);

}  // namespace ozmira::attachmentmeta
