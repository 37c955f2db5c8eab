#pragma once

// The desktop's clipboard, through the clipboard programs of Wayland
// (wl-paste, wl-copy) and X11 (xclip) found on the search path. A read
// looks for copied files first, then an image, then text; a write offers
// the text to each program in turn. Each runs as a command under
// kClipboardDeadline, all its attempts together.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/error.h"
#include "term/cmd.h"
#include "tui/state/clipboard_write.h"
#include "tui/state/result_messages.h"

namespace ozmira::tui {

inline constexpr auto kClipboardDeadline = std::chrono::seconds(8);

// Reads the clipboard: clipboardResultMsg. The requester shows "Reading
// system clipboard..." first.
term::Cmd clipboardCmd();

base::Result<clipboardPayload> readSystemClipboard(const base::Context& ctx);
// The read on Linux: the first accepted of, in order, a file list from
// wl-paste and then xclip (as text/uri-list, then the file manager's
// x-special/gnome-copied-files), a PNG image from wl-paste and then xclip,
// and the plain text of wl-paste and then xclip. A program that is missing,
// fails or gives nothing passes the turn; an image that cannot be saved
// ends the read.
base::Result<clipboardPayload> readLinuxClipboard(const base::Context& ctx);

// The local paths of the file URIs in a URI list, in order, duplicates
// kept: comments and the file manager's "copy" or "cut" line are skipped,
// and a host other than localhost is kept as "//host/path".
std::vector<std::string> parseClipboardURIList(std::string_view listed);
// At most 16 distinct absolute clean paths of existing files or
// directories, in order.
std::vector<std::string> normalizeClipboardPaths(const std::vector<std::string>& paths);
// A new file "ozmira-code-clipboard-*.png" in the temporary directory,
// readable by its owner only, holding the bytes; its path. A file written
// whole is never removed here.
base::Result<std::string> writeClipboardImage(std::string_view bytes);

// The name of the program that took the text: "wl-copy" or "xclip".
base::Result<std::string> writeSystemClipboard(const base::Context& ctx, std::string_view text);

}  // namespace ozmira::tui
