/*
 * Reaches the desktop clipboard by running external programs and judging them by exit status and
 * output. A read walks one fixed table of attempts in order, and the first answer that passes the
 * checks for its kind fills the payload: file lists go through URI parsing and then path checks,
 * images through a signature check and a temporary file. A write feeds the same text to one
 * program after another until one succeeds. The two command builders run these calls under a
 * deadline and turn success and failure alike into a message.
 */
#include "tui/shell/clipboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <set>

#include "base/files.h"
#include "base/format.h"
#include "base/process.h"
#include "tui/kit/file_uri.h"
#include "tui/kit/text_lists.h"

namespace ozmira::tui {
namespace {

// Counts accepted paths, not listed ones: entries that are missing, repeated or of another file
// type use up none of the 16.
constexpr size_t kClipboardPathLimit = 16;

// Every PNG file begins with these eight bytes. An X11 owner asked for an
// image type it does not hold may answer with its text instead, which must
// not become an image file.
constexpr std::string_view kPNGSignature = "\x89PNG\r\n\x1a\n";

// Decides which check in readLinuxClipboard an answer must pass before it is taken.
enum class attemptKind { fileList, image, text };

struct readAttempt {
  attemptKind kind;
  std::vector<std::string> argv;
};

// Row order is the order of preference, since the read stops at the first accepted answer: with
// the text rows higher up, copied files could come back as plain text. The table is built on the
// first call and the reference stays valid afterwards.
const std::vector<readAttempt>& readAttempts() {
  static const std::vector<readAttempt> attempts{
      {attemptKind::fileList, {"wl-paste", "--no-newline", "--type", "text/uri-list"}},
      {attemptKind::fileList, {"wl-paste", "--no-newline", "--type", "x-special/gnome-copied-files"}},
      {attemptKind::fileList, {"xclip", "-selection", "clipboard", "-t", "text/uri-list", "-o"}},
      {attemptKind::fileList, {"xclip", "-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-o"}},
      {attemptKind::image, {"wl-paste", "--no-newline", "--type", "image/png"}},
      {attemptKind::image, {"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}},
      {attemptKind::text, {"wl-paste", "--no-newline"}},
      {attemptKind::text, {"xclip", "-selection", "clipboard", "-o"}},
  };
  return attempts;
}

// What the program printed when it ran to a successful end; none when it
// could not start, failed or was killed.
std::optional<std::string> programOutput(const base::Context& ctx, const std::vector<std::string>& argv) {
  base::SpawnOptions options;
  options.argv = argv;
  auto ran = base::run(ctx, std::move(options), "", base::Capture::Separate);
  // An empty answer with a success status still counts as output here; the check for each kind
  // turns it away later.
  if (!ran || !ran->status.success()) return std::nullopt;
  return std::move(ran->output);
}

// An unset and an empty TMPDIR both give /tmp. The folder is not checked here, so a missing one
// shows up as a failed mkstemps in writeClipboardImage.
std::string temporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// "exit status 1", or the error that kept the program from running.
std::string writeFailure(const base::Result<base::ExitStatus>& ran) {
  return ran ? ran->text() : ran.error().message();
}

}  // namespace

term::Cmd clipboardCmd() {
  return term::Cmd("clipboard", [] {
    // Made inside the lambda, so the time starts when the command runs and not when it is built.
    const auto ctx = base::Context::background().withTimeout(kClipboardDeadline);
    clipboardResultMsg msg;
    if (auto payload = readSystemClipboard(ctx)) {
      msg.payload = std::move(*payload);
    } else {
      msg.err = payload.error();
    }
    return term::Msg(std::move(msg));
  });
}

term::Cmd copyTextCmd(std::string text, std::string label) {
  // The lambda owns both strings, because the command may run after the caller's are gone.
  return term::Cmd("copyText", [text = std::move(text), label = std::move(label)] {
    const auto ctx = base::Context::background().withTimeout(kClipboardDeadline);
    clipboardWriteResultMsg msg{label, "", std::nullopt};
    if (auto backend = writeSystemClipboard(ctx, text)) {
      msg.backend = std::move(*backend);
    } else {
      msg.err = backend.error();
    }
    return term::Msg(std::move(msg));
  });
}

base::Result<clipboardPayload> readSystemClipboard(const base::Context& ctx) { return readLinuxClipboard(ctx); }

base::Result<clipboardPayload> readLinuxClipboard(const base::Context& ctx) {
  for (const readAttempt& attempt : readAttempts()) {
    auto output = programOutput(ctx, attempt.argv);
    if (!output) continue;
    clipboardPayload payload;
    // In this switch, continue moves the for loop on to the next attempt; each case otherwise
    // returns, so none falls through.
    switch (attempt.kind) {
      case attemptKind::fileList:
        payload.Paths = normalizeClipboardPaths(parseClipboardURIList(*output));
        // A list with no usable entry, such as one of web links or deleted files, counts as no
        // list, so the image and text rows still get their turn.
        if (payload.Paths.empty()) continue;
        return payload;
      case attemptKind::image: {
        if (!output->starts_with(kPNGSignature)) continue;
        auto path = writeClipboardImage(*output);
        if (!path) return base::fail(path.error());
        // A saved image is handed over as a list of one path, the same form as copied files.
        payload.Paths.push_back(std::move(*path));
        return payload;
      }
      case attemptKind::text:
        if (output->empty()) continue;
        payload.Text = std::move(*output);
        return payload;
    }
  }
  return base::fail("clipboard unavailable; install wl-paste or xclip");
}

std::vector<std::string> parseClipboardURIList(std::string_view listed) {
  std::vector<std::string> paths;
  for (const std::string& line : compactLines(listed)) {
    if (line.starts_with('#') || line == "copy" || line == "cut") continue;
    auto uri = parseURI(line);
    if (!uri || uri->scheme != "file" || uri->path.empty()) continue;
    if (!uri->host.empty() && uri->host != "localhost") {
      paths.push_back("//" + uri->host + uri->path);
    } else {
      paths.push_back(std::move(uri->path));
    }
  }
  return paths;
}

std::vector<std::string> normalizeClipboardPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  std::set<std::string> taken;
  for (const std::string& entry : paths) {
    std::string_view value = entry;
    // Quotes come off before the trim, so blanks inside them go too, while blanks outside the
    // quotes keep them on. The size check stops a lone quote from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    value = base::trimSpace(value);
    if (value.empty()) continue;
    auto absolute = base::absolutePath(value);
    if (!absolute || taken.contains(*absolute)) continue;
    struct stat info{};
    // stat follows symbolic links: a link to a file is accepted, a dangling one is dropped, and so
    // are devices, sockets and pipes.
    if (::stat(absolute->c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) continue;
    // Has to copy before the move on the next line empties the string.
    taken.insert(*absolute);
    out.push_back(std::move(*absolute));
    if (out.size() == kClipboardPathLimit) break;
  }
  return out;
}

base::Result<std::string> writeClipboardImage(std::string_view bytes) {
  const std::string dir = temporaryDirectory();
  std::string path = base::joinPath(dir, "ozmira-code-clipboard-XXXXXX.png");
  // mkstemps writes the chosen name over the X's in path itself, so path is the real name from
  // here on. The 4 is the length of ".png" and must change with the suffix.
  base::UniqueFd fd(::mkstemps(path.data(), 4));
  if (!fd) {
    return base::fail(base::errnoError("open " + base::joinPath(dir, "ozmira-code-clipboard-*.png"), errno)
                          .wrap("create clipboard image"));
  }
  if (auto written = base::writeAll(fd.get(), bytes, path); !written) {
    fd.reset();
    ::unlink(path.c_str());
    return base::fail(written.error().wrap("write clipboard image"));
  }
  // Some file systems report a failed write only at close, so the result counts. release() gives
  // up ownership first, or the destructor would close the descriptor again.
  if (::close(fd.release()) != 0) {
    // Saved first, since unlink may overwrite errno.
    const int error = errno;
    ::unlink(path.c_str());
    return base::fail(base::errnoError("close " + path, error).wrap("close clipboard image"));
  }
  return path;
}

base::Result<std::string> writeSystemClipboard(const base::Context& ctx, std::string_view text) {
  // Refused before a program starts, so an empty copy cannot wipe what the clipboard holds.
  if (text.empty()) return base::fail("copy text is empty");
  static const std::array<std::vector<std::string>, 2> writers{{{"wl-copy"}, {"xclip", "-selection", "clipboard"}}};
  std::string failures;
  for (const auto& argv : writers) {
    // Both programs share the one deadline of ctx: if the first hangs until it expires, the second
    // has no time left.
    auto ran = base::runFeeding(ctx, argv, text);
    if (ran && ran->success()) return argv.front();
    if (!failures.empty()) failures += "; ";
    // Reasons are joined in the order tried, as in "wl-copy: exit status 1; xclip: signal:
    // killed".
    failures += argv.front() + ": " + writeFailure(ran);
  }
  return base::fail("clipboard unavailable: " + failures);
}

}  // namespace ozmira::tui
