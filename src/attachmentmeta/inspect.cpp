/*
 * Turns a path into an attachment record: the path is made absolute, its status is read once, and
 * that one status supplies the type check, the size and the directory flag. The media type is
 * worked out before classification, because the category is chosen from the name and that type
 * together. A failure returns early with the path in its message, so no partly filled record comes
 * out.
 */
#include "attachmentmeta/inspect.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>

#include "attachmentmeta/classify.h"
#include "attachmentmeta/detect_mime.h"
#include "base/files.h"
#include "base/format.h"

namespace ozmira::attachmentmeta {

namespace {

// The last element of a cleaned absolute path; "/" for the root.
std::string lastElement(const std::string& path) {
  if (path == "/") return path;
  // For "/a/b.txt" the last slash is at 2, giving "b.txt"; the root would give an empty name here.
  return path.substr(path.rfind('/') + 1);
}

}  // namespace

base::Result<protocol::Attachment> Inspect(std::string_view path, const MimeTable& table) {
  auto absolute = base::absolutePath(path);  // cleaned as well
  if (!absolute) return base::fail(absolute.error().wrap(fmt::format("resolve attachment {}", base::quote(path))));
  const std::string& cleaned = *absolute;

  struct stat status {};
  // A NUL byte would silently cut the path short and name another file.
  int statErrno = cleaned.find('\0') != std::string::npos ? EINVAL
                  : ::stat(cleaned.c_str(), &status) != 0   ? errno
                                                            : 0;
  if (statErrno != 0) {
    return base::fail(base::errnoError("", statErrno).wrap(fmt::format("read attachment {}", base::quote(cleaned))));
  }
  const bool isDirectory = S_ISDIR(status.st_mode);
  // stat has followed links, so a link to a FIFO is refused as well.
  if (!isDirectory && !S_ISREG(status.st_mode)) {
    return base::fail(fmt::format("attachment is not a regular file or directory: {}", cleaned));
  }

  protocol::Attachment attachment;
  attachment.Path = cleaned;
  attachment.Name = lastElement(cleaned);
  attachment.MIMEType = detectMIME(cleaned, status, table);
  Classification classification = classify(attachment.Name, attachment.MIMEType, isDirectory);
  attachment.Kind = std::move(classification.kind);
  attachment.Category = std::move(classification.category);
  attachment.SizeBytes = status.st_size;
  attachment.IsDirectory = isDirectory;
  attachment.HandlingHint = std::move(classification.handlingHint);
  attachment.PreferredTools = std::move(classification.preferredTools);
  return attachment;
}

}  // namespace ozmira::attachmentmeta
