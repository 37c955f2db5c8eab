/*
 * Wraps POSIX file calls so that failures come back as errors naming the operation and path, and
 * edits paths as text. Reads and writes loop until all bytes have moved, and writeFileAtomic
 * builds on them to replace a file in one step. cleanPath, joinPath and parentDir never touch the
 * disk, while followLinks, makeDirs and absolutePath ask the system.
 */
#include "base/files.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ozmira::base {
namespace {

// A path ending in a slash gives an empty name.
std::string baseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the link at path points to, or nothing when path is no link or does
// not exist.
Result<std::optional<std::string>> readLink(const std::string& path) {
  std::string target(256, '\0');
  while (true) {
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
      // EINVAL means that the path exists but is no link.
      if (errno == EINVAL || errno == ENOENT) return std::nullopt;
      return fail(errnoError("readlink " + path, errno));
    }
    // A target that fills the buffer may have been cut.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    // readlink cuts a long target without an error, so the buffer doubles until there is room to
    // spare.
    target.resize(target.size() * 2);
  }
}

// stat follows links, so a link to a directory counts as one. Any failure, a missing path
// included, gives false.
bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Closes the old descriptor first, so fd must not be the one already held.
void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

// Returns 0 or the errno of the failure. A write may take only part of the data, so the rest is
// offered again until none is left.
int writeAllBytes(int fd, std::string_view data) noexcept {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor is full: wait, with no time limit, until it takes data again.
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, -1);
      continue;
    }
    if (n < 0) return errno;
    // A write that takes nothing would be tried for ever.
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

Result<> writeAll(int fd, std::string_view data, const std::string& name) {
  if (const int failed = writeAllBytes(fd, data); failed != 0) return fail(errnoError("write " + name, failed));
  return {};
}

Result<std::string> readFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return fail(errnoError("open " + path, errno));
  std::string content;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errnoError("read " + path, errno));
    }
    // Zero bytes mark the end of the file, so no size needs to be known beforehand.
    if (n == 0) return content;
    content.append(buffer, static_cast<size_t>(n));
  }
}

// Readers see the old content or the new, never a part. A link at path is itself replaced, not the
// file it points to; followLinks gives the target.
Result<> writeFileAtomic(const std::string& path, std::string_view data, mode_t mode) {
  std::string dir = parentDir(path);
  // The same directory keeps both names on one file system, which rename requires: "/etc/app.conf"
  // is written as "/etc/.app.conf.tmp-" plus six characters.
  std::string temp = dir + "/." + baseName(path) + ".tmp-XXXXXX";
  // mkostemp fills in the X's within temp, so later steps use the real name.
  UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd) return fail(errnoError("create temporary file in " + dir, errno));
  auto written = [&]() -> Result<> {
    // fchmod, unlike open, is not narrowed by the umask.
    if (::fchmod(fd.get(), mode) != 0) return fail(errnoError("chmod " + temp, errno));
    if (auto ok = writeAll(fd.get(), data, temp); !ok) return ok;
    // Synced before the rename, so that a crash cannot leave the new name on content that never
    // reached the disk.
    if (::fsync(fd.get()) != 0) return fail(errnoError("sync " + temp, errno));
    // release gives up ownership first, so the destructor does not close the descriptor a second
    // time, and a failing close is still reported.
    if (::close(fd.release()) != 0) return fail(errnoError("close " + temp, errno));
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errnoError("rename " + temp + " " + path, errno));
    return {};
  }();
  if (!written) {
    ::unlink(temp.c_str());
    return written;
  }
  // Makes the rename itself durable; some file systems cannot sync a directory.
  if (UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dirFd) ::fsync(dirFd.get());
  return {};
}

// Resolves only the last element, link after link. The result may name a file that does not exist
// yet, since a missing path ends the chain. A link "/a/b" to "../c" gives "/a/../c".
Result<std::string> followLinks(const std::string& path) {
  // As many links as the kernel follows in one lookup.
  constexpr int kMaxLinks = 40;
  std::string current = path;
  // Runs 41 lookups: 40 links may be followed, and the last lookup must find something that is no
  // link.
  for (int links = 0; links <= kMaxLinks; ++links) {
    auto target = readLink(current);
    if (!target) return fail(target.error());
    if (!*target) return current;
    // Not cleaned: ".." after a linked folder is the kernel's to resolve.
    current = (*target)->starts_with('/') ? **target : parentDir(current) + "/" + **target;
  }
  return fail(errnoError("follow links of " + path, ELOOP));
}

Result<> makeDirs(const std::string& path, mode_t mode) {
  if (isDirectory(path)) return {};
  // Each prefix that ends an element, from the top down.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // For "/a/b" the prefixes are "/a" and then the whole path. A doubled slash yields a prefix
    // ending in '/', which is skipped.
    std::string prefix = path.substr(0, end);
    if (!prefix.ends_with('/') && ::mkdir(prefix.c_str(), mode) != 0) {
      int error = errno;
      if (error != EEXIST) return fail(errnoError("mkdir " + prefix, error));
      // EEXIST is fine when another process made the directory first, but not when a file has the
      // name.
      if (!isDirectory(prefix)) return fail(errnoError("mkdir " + prefix, ENOTDIR));
    }
    if (end == std::string::npos) return {};
  }
}

Result<std::string> homeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may return -1 for no fixed limit. The entry's strings point into this buffer, so the
  // result is copied out before it goes.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && *found->pw_dir) {
    return std::string(found->pw_dir);
  }
  return fail("$HOME is not defined");
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
std::string parentDir(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string joinPath(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return "";
  // Joining an empty a with a slash would turn the relative "b" into "/b".
  if (a.empty()) return cleanPath(b);
  if (b.empty()) return cleanPath(a);
  return cleanPath(std::string(a) + "/" + std::string(b));
}

std::string expandHome(std::string_view path, std::string_view home) {
  if (path == "~") return std::string(home);
  // Another user's home, as in "~name/x", is left unchanged.
  if (path.starts_with("~/") || path.starts_with("~\\")) return joinPath(home, path.substr(2));
  return std::string(path);
}

// Works on the text alone, so ".." after a link may name another place than the kernel would
// reach. "/a/../../b" becomes "/b", as nothing lies above the root, while "a/../../b" becomes
// "../b".
std::string cleanPath(std::string_view path) {
  if (path.empty()) return ".";
  bool rooted = path.front() == '/';
  std::string out = rooted ? "/" : "";
  // out[0, floor) cannot be taken back by "..": the root, or leading ".."s.
  size_t floor = out.size();
  size_t i = 0, n = path.size();
  while (i < n) {
    if (path[i] == '/') {
      ++i;
    } else if (path[i] == '.' && (i + 1 == n || path[i + 1] == '/')) {
      ++i;
    } else if (path[i] == '.' && path[i + 1] == '.' && (i + 2 == n || path[i + 2] == '/')) {
      // A final single dot was taken by the branch above, so reading path[i + 1] stays within the
      // text.
      i += 2;
      if (out.size() > floor) {
        size_t cut = out.size() - 1;
        while (cut > floor && out[cut] != '/') --cut;
        out.resize(cut);
      } else if (!rooted) {
        if (!out.empty()) out += '/';
        out += "..";
        // Raising the floor keeps the next ".." from removing this one: "../.." stays as it is.
        floor = out.size();
      }
    } else {
      // No separator goes right after the root's slash or at the start of a relative path.
      if (out.size() != (rooted ? 1 : 0)) out += '/';
      while (i < n && path[i] != '/') out += path[i++];
    }
  }
  return out.empty() ? "." : out;
}

Result<std::string> absolutePath(std::string_view path) {
  if (path.starts_with('/')) return cleanPath(path);
  std::vector<char> buffer(4096);
  // ERANGE means that the buffer is too small, so it doubles from 4096. An empty path gives the
  // working directory itself.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return fail(errnoError("getwd", errno));
    buffer.resize(buffer.size() * 2);
  }
  return cleanPath(std::string(buffer.data()) + "/" + std::string(path));
}

}  // namespace ozmira::base
