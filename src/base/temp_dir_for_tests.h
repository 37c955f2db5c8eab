#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::base {

// A fresh directory, the prefix and a unique suffix under parent (the
// system's temporary directory unless given), removed with everything in it
// when the test ends. Test code only.
class TempDirForTests {
 public:
  // A parent short enough for Unix socket paths (about 100 bytes at most)
  // under the directory, and plain enough to stand unquoted in a shell line.
  static constexpr const char* kShortParent = "/tmp";

  explicit TempDirForTests(std::string_view prefix = "ozmira-test-",
                           const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern + " failed");
    path_ = pattern;
  }
  ~TempDirForTests() {
    std::error_code ignored;
    // Entries made unreadable by a test must be opened up again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (!it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirForTests(const TempDirForTests&) = delete;
  TempDirForTests& operator=(const TempDirForTests&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes a file under the directory, making its folders, and returns its
  // path.
  std::string write(std::string_view name, std::string_view content) const {
    std::string file = *this / name;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

  // The names directly inside the directory.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace ozmira::base
