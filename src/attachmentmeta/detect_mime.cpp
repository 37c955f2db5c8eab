#include "attachmentmeta/detect_mime.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "attachmentmeta/extensions.h"
#include "attachmentmeta/sniff.h"

namespace ozmira::attachmentmeta {

namespace {

constexpr size_t kSniffBytes = 512;

// Up to kSniffBytes from the start of the file, in one read; empty when it
// cannot be opened or read. Non-blocking, so a file that turned into a FIFO
// or device since its status was taken cannot stall the caller; no
// controlling terminal is acquired.
std::string readHeader(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string header(kSniffBytes, '\0');
  ssize_t n;
  do {
    n = ::read(fd, header.data(), header.size());
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  header.resize(n > 0 ? size_t(n) : 0);
  return header;
}

}  // namespace

std::string detectMIME(const std::string& path, const struct stat& status, const MimeTable& table) {
  if (S_ISDIR(status.st_mode)) return "inode/directory";
  if (std::string_view type = table.lookup(lowerExtension(path)); !type.empty()) return std::string(type);
  std::string header = readHeader(path);
  if (header.empty()) return "application/octet-stream";
  return sniffMediaType(header);
}

}  // namespace ozmira::attachmentmeta
