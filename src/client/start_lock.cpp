#include "client/start_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/files.h"

namespace ozmira::client {

namespace {

// Holds an exclusive advisory lock on a directory while it lives, so the
// look at an existing lock file and what follows from it are one step for
// every starter. A file system without such locks leaves the step unguarded.
class DirectoryGuard {
 public:
  explicit DirectoryGuard(const std::string& directory)
      : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!fd_) return;
    while (::flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }

 private:
  base::UniqueFd fd_;  // closing it drops the lock
};

base::Result<base::UniqueFd> createExclusive(const std::string& path) {
  base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return base::fail(base::errnoError("open " + path, errno));
  return fd;
}

bool sameFile(const std::string& path, int fd) {
  struct stat atPath, open;
  return ::lstat(path.c_str(), &atPath) == 0 && ::fstat(fd, &open) == 0 && atPath.st_dev == open.st_dev &&
         atPath.st_ino == open.st_ino;
}

bool isFresh(const struct stat& info) {
  auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  return std::chrono::system_clock::now() - modified < StartLock::kStaleAfter;
}

}  // namespace

base::Result<std::optional<StartLock>> StartLock::acquire(const std::string& directory) {
  std::string path = directory + "/" + std::string(kFileName);
  DirectoryGuard guard(directory);
  auto created = createExclusive(path);
  if (!created) {
    if (created.error().errnum() != EEXIST) return base::fail(created.error());
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && isFresh(info)) return std::optional<StartLock>();
    // Left by a starter that died: take it over.
    ::unlink(path.c_str());
    created = createExclusive(path);
    if (!created) return base::fail(created.error());
  }
  return std::optional<StartLock>(StartLock(directory, std::move(path), std::move(*created)));
}

StartLock::StartLock(StartLock&& other) noexcept { *this = std::move(other); }

StartLock& StartLock::operator=(StartLock&& other) noexcept {
  if (this != &other) {
    release();
    directory_ = std::move(other.directory_);
    path_ = std::exchange(other.path_, std::string());
    file_ = std::move(other.file_);
  }
  return *this;
}

StartLock::~StartLock() { release(); }

void StartLock::release() {
  if (path_.empty()) return;
  DirectoryGuard guard(directory_);
  if (sameFile(path_, file_.get())) ::unlink(path_.c_str());
  path_.clear();
  file_.reset();
}

}  // namespace ozmira::client
