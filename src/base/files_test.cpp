/*
 * Runs the file, path and descriptor helpers against the real system: a temporary directory, the
 * process environment, a pipe and /dev/null. Tests that touch files build on a fixture that fixes
 * the umask, so the modes they expect don't depend on who runs them. Tests of the home directory
 * change HOME and have their fixture put it back. The umask and HOME belong to the whole process,
 * so these tests must not run at the same time as others in one process. The purely lexical path
 * functions are checked with tables of input and result.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/temp_dir_for_tests.h"

namespace ozmira::base {
namespace {

class Files : public ::testing::Test {
 protected:
  // umask returns the mask it replaces, which is the only way to learn the old value for TearDown.
  // Under 022 a plain open with 0666 would give 0644, so a mode narrowed by the umask shows up.
  void SetUp() override { previousUmask_ = ::umask(022); }
  void TearDown() override { ::umask(previousUmask_); }
  // stat follows links, so this is the mode of the target. The mask 07777 drops the file type bits
  // and keeps the permissions with setuid, setgid and sticky.
  static mode_t modeOf(const std::string& path) {
    struct stat info;
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  TempDirForTests dir_{"ozmira-files-"};
  mode_t previousUmask_ = 0;
};

TEST_F(Files, ReadFileReturnsTheWholeContent) {
  std::string big(200000, 'x');
  // The zero byte would cut the content to 123456 bytes if it passed through a C string anywhere
  // between write and read.
  big[123456] = '\0';
  ASSERT_TRUE(writeFileAtomic(dir_ / "big", big, 0644));
  EXPECT_EQ(readFile(dir_ / "big").value(), big);
}

TEST_F(Files, ReadingAMissingFileIsNotExist) {
  auto missing = readFile(dir_ / "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(ErrorKind::NotExist));
  // The slash binds tighter than the plus, so the path is joined first and the message is built
  // around it.
  EXPECT_EQ(missing.error().message(), "open " + dir_ / "missing" + ": No such file or directory");
  // A directory is there but can't be read as a file, so the error must be of another kind:
  // callers may take NotExist to mean that nothing is at the path.
  auto directory = readFile(dir_.path());
  ASSERT_FALSE(directory);
  EXPECT_FALSE(directory.error().is(ErrorKind::NotExist));
}

TEST_F(Files, WriteAtomicGivesExactlyTheModeAndLeavesNoTemporaryFile) {
  std::string target = dir_ / "profile.json";
  ASSERT_TRUE(writeFileAtomic(target, "old", 0666));
  EXPECT_EQ(modeOf(target), 0666u);  // not narrowed by the umask
  // The second write replaces a file of mode 0666, so 0600 here proves that the old permissions
  // are not carried over.
  ASSERT_TRUE(writeFileAtomic(target, "new", 0600));
  EXPECT_EQ(modeOf(target), 0600u);
  EXPECT_EQ(readFile(target).value(), "new");
  // The temporary file lives beside the target, so one left behind would make this count 2.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(Files, WriteAtomicIntoAMissingFolderFails) {
  auto written = writeFileAtomic(dir_ / "no/such/file", "x", 0600);
  ASSERT_FALSE(written);
  // The message names the parent folder, not the target, because creating the temporary file there
  // is the step that fails.
  EXPECT_EQ(written.error().message(),
            "create temporary file in " + dir_ / "no/such" + ": No such file or directory");
}

TEST_F(Files, WriteAtomicOverADirectoryFailsAndCleansUp) {
  ASSERT_TRUE(makeDirs(dir_ / "taken", 0700));
  // A regular file can't be renamed over a directory, so the failure comes at the last step, when
  // the temporary file already exists. The one entry counted below is the directory itself.
  ASSERT_FALSE(writeFileAtomic(dir_ / "taken", "x", 0600));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(Files, FollowLinksEndsAtTheFileTheChainNames) {
  namespace fs = std::filesystem;
  fs::create_directories(dir_ / "a/b");
  // The target is read from the link's own folder: "b/file" in a means a/b/file, not b/file under
  // the root of the test. No such file is created, so this also covers a dangling end.
  fs::create_symlink("b/file", dir_ / "a/relative");
  // Two links in a row: this one leads to a/relative, which leads to a/b/file.
  fs::create_symlink(dir_ / "a/relative", dir_ / "absolute");
  fs::create_symlink("../a", dir_ / "a/b/up");
  // Only the last name of a path is followed. The expected end therefore still contains "up",
  // although that is itself a link.
  fs::create_symlink("up/b/missing", dir_ / "a/b/through-a-linked-folder");
  struct Case {
    std::string path, end;
  } cases[] = {
      {dir_ / "plain", dir_ / "plain"},
      {dir_ / "no/such/folder/file", dir_ / "no/such/folder/file"},
      {dir_ / "a/relative", dir_ / "a/b/file"},
      {dir_ / "absolute", dir_ / "a/b/file"},
      {dir_ / "a/b/through-a-linked-folder", dir_ / "a/b/up/b/missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(followLinks(c.path).value(), c.end) << c.path;
}

TEST_F(Files, FollowLinksRefusesALoop) {
  namespace fs = std::filesystem;
  // Each link names the other, so the chain has no end and only the limit on its length stops it.
  // The error names the path the caller gave, not the link reached last.
  fs::create_symlink("two", dir_ / "one");
  fs::create_symlink("one", dir_ / "two");
  auto followed = followLinks(dir_ / "one");
  ASSERT_FALSE(followed);
  EXPECT_EQ(followed.error().message(), "follow links of " + dir_ / "one" + ": Too many levels of symbolic links");
}

TEST_F(Files, MakeDirsCreatesEveryMissingParent) {
  // The doubled and the trailing slash must not count as folders with empty names.
  std::string deep = dir_ / "a/b//c/";
  ASSERT_TRUE(makeDirs(deep, 0750));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "a/b/c"));
  // 0750 has no bits in common with the umask 022, so it arrives unchanged, and the parent gets
  // the same mode as the last folder.
  EXPECT_EQ(modeOf(dir_ / "a/b"), 0750u);
  EXPECT_TRUE(makeDirs(deep, 0750));  // already there
}

TEST_F(Files, MakeDirsRefusesAFileInTheWay) {
  ASSERT_TRUE(writeFileAtomic(dir_ / "file", "", 0600));
  auto made = makeDirs(dir_ / "file/sub", 0700);
  ASSERT_FALSE(made);
  // The error names the file that blocks the way, not the deeper path that was asked for.
  EXPECT_EQ(made.error().message(), "mkdir " + dir_ / "file" + ": Not a directory");
}

class Home : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because the pointer from getenv may become invalid once a test calls
    // setenv.
    if (const char* home = std::getenv("HOME")) saved_ = home;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  // Empty when HOME was not set at all, which TearDown must tell from a HOME set to the empty
  // text.
  std::optional<std::string> saved_;
};

TEST_F(Home, HomeDirPrefersHOME) {
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(homeDir().value(), "/home/someone");
}

TEST_F(Home, HomeDirFallsBackToTheUserDatabase) {
  ::unsetenv("HOME");
  // This needs an entry for the current user in the user database; without one the assertion below
  // prints the error.
  auto home = homeDir();
  ASSERT_TRUE(home) << home.error().message();
  EXPECT_FALSE(home->empty());
  ::setenv("HOME", "", 1);
  // An empty HOME counts as unset, so the same fallback answer is expected.
  EXPECT_EQ(homeDir(), home);
}

TEST(ExpandHome, OnlyALeadingTildeOfHome) {
  const struct {
    std::string path, home, want;
  } cases[] = {
      {"~", "/home/u", "/home/u"},
      {"~/", "/home/u", "/home/u"},
      {"~/a/../b/", "/home/u", "/home/u/b"},
      {"~\\a", "/home/u", "/home/u/a"},
      {"~user/a", "/home/u", "~user/a"},
      {"/abs/~/a", "/home/u", "/abs/~/a"},
      {"a/./b", "/home/u", "a/./b"},
      {"", "/home/u", ""},
      {"~", "", ""},
      {"~/a", "", "a"},
  };
  // Only expanded paths are cleaned: "~/a/../b/" becomes "/home/u/b", while "a/./b" comes back
  // untouched. With an empty home "~/a" gives the relative "a", not "/a".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " in " + c.home);
    EXPECT_EQ(expandHome(c.path, c.home), c.want);
  }
}

TEST(CleanPath, IsLexicalAndShortest) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "."},
      {".", "."},
      {"./", "."},
      {"/", "/"},
      {"//", "/"},
      {"abc", "abc"},
      {"abc/", "abc"},
      {"a//b///c", "a/b/c"},
      {"a/./b/.", "a/b"},
      {"/./a", "/a"},
      {"a/b/..", "a"},
      {"a/b/../..", "."},
      {"a/b/../../..", ".."},
      {"../../a", "../../a"},
      {"../a/../..", "../.."},
      {"a/../../b", "../b"},
      {"/..", "/"},
      {"/../../a/..", "/"},
      {"/a/b/../c/./d/", "/a/c/d"},
      {"...", "..."},
      {"a/.../b", "a/.../b"},
      {"a/..b/.c", "a/..b/.c"},
      {"~/x/../y", "~/y"},
  };
  for (const auto& [input, want] : cases) {
    EXPECT_EQ(cleanPath(input), want) << input;
    // Cleaning must be stable: a result cleaned again stays the same, so cleaned paths can be
    // compared as text.
    EXPECT_EQ(cleanPath(want), want) << "clean again: " << want;
  }
}

TEST(AbsolutePath, JoinsTheWorkingDirectory) {
  std::string cwd = std::filesystem::current_path();
  // cleanPath on the expected side covers a working directory of "/", where cwd + "/y" would read
  // "//y".
  EXPECT_EQ(absolutePath("x/../y/").value(), cleanPath(cwd + "/y"));
  EXPECT_EQ(absolutePath("").value(), cwd);
  EXPECT_EQ(absolutePath("/a//b/..").value(), "/a");
}

// A non-blocking pipe takes far less than this at once: the writer waits
// for the reader instead of giving up on EAGAIN.
TEST(WriteAll, WaitsWhileANonBlockingPipeIsFull) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  UniqueFd reader(ends[0]), writer(ends[1]);
  const std::string data(1 << 20, 'x');
  std::string read;
  // The reader needs its own thread: with nobody draining the pipe, the writer would wait forever
  // once it is full.
  std::thread drain([&] {
    char buffer[65536];
    // The loop counts bytes because the write end stays open until the test returns, so no end of
    // file would tell it to stop.
    while (read.size() < data.size()) {
      const ssize_t n = ::read(reader.get(), buffer, sizeof buffer);
      if (n > 0) read.append(buffer, static_cast<size_t>(n));
      if (n < 0 && errno == EAGAIN) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (n == 0 || (n < 0 && errno != EAGAIN)) break;
    }
  });
  // EXPECT rather than ASSERT, since returning before the join would destroy a joinable thread and
  // terminate the program.
  EXPECT_TRUE(writeAll(writer.get(), data, "pipe").has_value());
  drain.join();
  EXPECT_EQ(read, data);
}

TEST(WriteAll, AFailedWriteNamesTheFileAndReturnsItsErrno) {
  // Writing to a descriptor opened only for reading fails with EBADF, whatever the file is.
  UniqueFd readOnly(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(readOnly);
  const auto written = writeAll(readOnly.get(), "x", "/dev/null");
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().message().find("write /dev/null"), std::string::npos) << written.error().message();
  EXPECT_EQ(writeAllBytes(readOnly.get(), "x"), EBADF);
}

TEST(UniqueFd, ClosesWhatItOwns) {
  int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueFd fd(raw);
    UniqueFd moved(std::move(fd));
    EXPECT_FALSE(fd);
    EXPECT_EQ(moved.get(), raw);
  }
  // The number must no longer be open after the scope. The moved-from object holds -1, so only the
  // second one closes it. The check relies on nothing opening a descriptor in between, as the
  // number could be reused.
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
}

}  // namespace
}  // namespace ozmira::base
