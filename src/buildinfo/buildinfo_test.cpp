#include "buildinfo/buildinfo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "base/temp_dir_for_tests.h"
#include "base/time.h"

namespace ozmira::buildinfo {
namespace {

using namespace std::chrono_literals;

bool isHex(std::string_view text) { return text.find_first_not_of("0123456789abcdef") == std::string_view::npos; }

TEST(Current, DescribesThisBuild) {
  Info info = Current();
  EXPECT_FALSE(info.Version.empty());
  if (info.GitCommit != "unknown") {
    std::string_view commit = info.GitCommit;
    if (commit.ends_with("-dirty")) commit.remove_suffix(6);
    EXPECT_EQ(commit.size(), 12u) << info.GitCommit;
    EXPECT_TRUE(isHex(commit)) << info.GitCommit;
  }
  if (info.BuildTime != "unknown") {
    EXPECT_TRUE(base::parseRFC3339(info.BuildTime)) << info.BuildTime;
  }
  EXPECT_TRUE(info.ToolchainVersion.starts_with("g++ ") || info.ToolchainVersion.starts_with("clang "))
      << info.ToolchainVersion;
#if defined(__x86_64__)
  EXPECT_EQ(info.Platform, "linux/amd64");
#endif
}

TEST(ConcurrentCurrent, EveryCallerGetsTheSameValue) {
  std::vector<Info> seen(8);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = Current(); });
  for (auto& t : threads) t.join();
  for (const auto& info : seen) {
    EXPECT_EQ(info.Version, seen[0].Version);
    EXPECT_EQ(info.GitCommit, seen[0].GitCommit);
    EXPECT_EQ(info.BuildTime, seen[0].BuildTime);
  }
}

// Runs the script that writes the build record, as the build does.
class BuildRecordScript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tree_);
    std::filesystem::create_directories(dir_ / "out");
    if (auto found = base::findExecutable("git")) git_ = *found;
  }

  void writeRecord(std::string source, std::vector<std::string> defines = {}) {
    std::vector<std::string> argv = {OZMIRA_CMAKE_COMMAND, "-DSOURCE_DIR=" + source, "-DOUTPUT=" + header_,
                                     "-DGIT=" + git_};
    argv.insert(argv.end(), defines.begin(), defines.end());
    argv.push_back("-P");
    argv.push_back(OZMIRA_RECORD_SCRIPT);
    auto result = run(std::move(argv));
    EXPECT_TRUE(result.status.success()) << result.output;
  }

  base::RunOutput run(std::vector<std::string> argv, std::string dir = "") {
    base::SpawnOptions options;
    options.argv = std::move(argv);
    options.dir = std::move(dir);
    // A fixed identity and time, and no configuration of the machine's.
    options.env = {"GIT_CONFIG_NOSYSTEM=1",         "GIT_CONFIG_GLOBAL=/dev/null",
                   "GIT_AUTHOR_NAME=t",             "GIT_AUTHOR_EMAIL=t@example.invalid",
                   "GIT_COMMITTER_NAME=t",          "GIT_COMMITTER_EMAIL=t@example.invalid",
                   "GIT_AUTHOR_DATE=2024-05-06T07:08:09+02:00",
                   "GIT_COMMITTER_DATE=2024-05-06T07:08:09+02:00"};
    auto result = base::run(base::Context::background().withTimeout(60s), options, "");
    EXPECT_TRUE(result) << result.error().message();
    return result ? *result : base::RunOutput{};
  }

  void gitInTree(std::vector<std::string> args) {
    args.insert(args.begin(), git_);
    auto result = run(std::move(args), tree_);
    ASSERT_TRUE(result.status.success()) << result.output;
  }

  // The text of the string literal the header gives name, escapes kept.
  std::string literal(std::string_view name) {
    std::string header = base::readFile(header_).value_or("");
    std::string marker = std::string(name) + "[] = \"";
    auto start = header.find(marker);
    if (start == std::string::npos) return "<missing>";
    start += marker.size();
    return header.substr(start, header.find("\";\n", start) - start);
  }
  bool recorded() { return base::readFile(header_).value_or("").find("kHasRecord = true;") != std::string::npos; }

  void ageHeader() {
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, header_.c_str(), old, 0), 0);
  }
  bool headerAged() {
    struct stat info;
    return ::stat(header_.c_str(), &info) == 0 && info.st_mtim.tv_sec == 1000000000;
  }

  base::TempDirForTests dir_{"ozmira-buildinfo-"};
  std::string tree_ = dir_ / "tree";
  std::string header_ = dir_ / "out/build_record.h";
  std::string git_;
};

TEST_F(BuildRecordScript, OutsideARepositoryRecordsNothing) {
  writeRecord(tree_);
  EXPECT_FALSE(recorded());
  EXPECT_EQ(literal("kRevision"), "");
  EXPECT_EQ(literal("kVersion"), "");
}

TEST_F(BuildRecordScript, RewritesTheHeaderOnlyWhenItChanges) {
  writeRecord(tree_, {"-DVERSION=1.0"});
  ageHeader();
  writeRecord(tree_, {"-DVERSION=1.0"});
  EXPECT_TRUE(headerAged());
  writeRecord(tree_, {"-DVERSION=1.1"});
  EXPECT_FALSE(headerAged());
  EXPECT_EQ(literal("kVersion"), "1.1");
}

TEST_F(BuildRecordScript, EscapesTheConfiguredTexts) {
  writeRecord(tree_, {R"(-DVERSION=a"b\c)", "-DCOMMIT=feedface", "-DBUILD_TIME=noon"});
  EXPECT_EQ(literal("kVersion"), R"(a\"b\\c)");
  EXPECT_EQ(literal("kCommit"), "feedface");
  EXPECT_EQ(literal("kBuildTime"), "noon");
}

TEST_F(BuildRecordScript, ReadsRevisionTimeAndChangesFromGit) {
  if (git_.empty()) GTEST_SKIP() << "git is not installed";
  gitInTree({"init", "-q"});
  base::writeFileAtomic(tree_ + "/file", "one\n", 0644).value();
  gitInTree({"add", "file"});
  gitInTree({"commit", "-q", "-m", "first"});
  std::string revision = run({git_, "-C", tree_, "rev-parse", "HEAD"}).output;
  revision = revision.substr(0, revision.find('\n'));
  ASSERT_EQ(revision.size(), 40u);

  writeRecord(tree_);
  EXPECT_TRUE(recorded());
  EXPECT_EQ(literal("kRevision"), revision);
  EXPECT_EQ(literal("kRevisionTime"), "2024-05-06T05:08:09Z");
  EXPECT_EQ(literal("kModified"), "false");

  base::writeFileAtomic(tree_ + "/untracked", "", 0644).value();
  writeRecord(tree_);
  EXPECT_EQ(literal("kModified"), "true");

  // A folder inside the repository is not the top of a tree of ours.
  std::filesystem::create_directories(tree_ + "/sub");
  writeRecord(tree_ + "/sub");
  EXPECT_FALSE(recorded());
}

}  // namespace
}  // namespace ozmira::buildinfo
