#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace ozmira::base {

// An owned file descriptor, closed when it goes out of scope.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Writes all of data to fd, however many writes it takes, waiting while a
// non-blocking fd is full; 0, or the errno of the write that failed. It
// allocates nothing, so a crash handler may restore a terminal with it.
int writeAllBytes(int fd, std::string_view data) noexcept;

// writeAllBytes with an error that names the file as name.
Result<> writeAll(int fd, std::string_view data, const std::string& name);

// The whole content of a file; a missing file fails with kind NotExist.
Result<std::string> readFile(const std::string& path);

// Replaces path with data in one step: writes a temporary file beside it
// with exactly the given mode, syncs it and renames it over path. Readers
// see the old content or the new, never a part; a file that was there keeps
// none of its old permissions.
Result<> writeFileAtomic(const std::string& path, std::string_view data, mode_t mode);

// The file a chain of symbolic links starting at path ends in: path itself
// when it is no link or nothing is there; a relative link is read from the
// link's folder. The end of a dangling link is returned like any other.
// More than 40 links in a row fail with ELOOP.
Result<std::string> followLinks(const std::string& path);

// Creates path and every missing parent with mode (less the umask); an
// existing directory is fine.
Result<> makeDirs(const std::string& path, mode_t mode);

// $HOME, else the home directory of the user database's entry for us.
Result<std::string> homeDir();

// "~" is home; "~/rest" (or "~\\rest") is rest joined to home and cleaned;
// other paths are returned unchanged.
std::string expandHome(std::string_view path, std::string_view home);

// a and b joined by one slash and cleaned; an empty part is left out, and two
// empty parts give the empty text.
std::string joinPath(std::string_view a, std::string_view b);

// Everything before the last slash: "." without one, "/" for a top-level name.
std::string parentDir(const std::string& path);

// The shortest path naming the same file by lexical processing alone: one
// slash between elements, no "." elements, ".." removed with the element
// before it (and at the start of a rooted path), no trailing slash but the
// root's; "." when nothing is left.
std::string cleanPath(std::string_view path);

// path joined to the working directory unless it is absolute, then cleaned.
Result<std::string> absolutePath(std::string_view path);

}  // namespace ozmira::base
