/*
 * Runs startDaemon against a temporary directory with a shell script as the daemon, and checks
 * daemonSpawnOptions and parentDir directly. The fixture points socket, executable and log below
 * that directory without creating them, so a test can tell what startDaemon made by what exists
 * afterwards. Tests that launch call writeDaemon first. launchedLine then waits for the script's
 * output and reaps the process, which startDaemon itself leaves running.
 */
#include "client/daemon_launch.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/temp_dir_for_tests.h"
#include "client/connect_test_peers.h"
#include "client/start_lock.h"

namespace ozmira::client {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(ParentDirTest, GivesTheCleanedDirectoryPart) {
  struct Case {
    const char* path;
    const char* parent;
  } cases[] = {
      {"/a/b/c.log", "/a/b"}, {"/c.log", "/"}, {"c.log", "."}, {"a//b/", "a/b"}, {"/a/./b/../c", "/a"}, {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(parentDir(c.path), c.parent) << c.path;
}

// Shared setup for the launch tests. SetUp only fills in paths. The script, and any directory,
// lock or socket that must exist beforehand, is made by the test that needs it.
class DaemonLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.SocketPath = dir_ / "run/plugin.sock";
    config_.APIBase = "http://127.0.0.1:8000";
    config_.DaemonBinary = dir_ / "bin/ozmirad";
    config_.DaemonLog = dir_ / "logs/daemon.log";
  }

  // A daemon that writes its pid and arguments to its log and ends.
  void writeDaemon() {
    fs::create_directories(dir_ / "bin");
    std::ofstream(config_.DaemonBinary) << "#!/bin/sh\necho \"launched $$ $*\"\n";
    fs::permissions(config_.DaemonBinary, fs::perms::owner_all);
  }

  // The launched daemon's line, once it has written it; the daemon is reaped.
  std::string launchedLine() {
    // The daemon writes on its own time after startDaemon has returned, so the log is read again
    // every 10 ms, up to 1000 times, or about ten seconds. An empty result means that no line
    // came.
    for (int i = 0; i < 1000; ++i) {
      std::ifstream log(config_.DaemonLog);
      std::string line;
      if (std::getline(log, line) && line.starts_with("launched ")) {
        // "launched " is nine characters long, so the pid starts at index 9, and stoi stops at the
        // space behind it.
        pid_t pid = std::stoi(line.substr(9));
        int status = 0;
        ::waitpid(pid, &status, 0);
        return line;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  std::string lockPath() const { return dir_ / ("logs/" + std::string(StartLock::kFileName)); }

  // The socket path below this directory has to fit into the small fixed sun_path array of a Unix
  // socket address.
  base::TempDirForTests dir_{"ozmira-launch-", base::TempDirForTests::kShortParent};
  Config config_;
};

// The three cases are an empty setting, a missing file and a directory. Only bin is created up
// front, so the absence of logs and run at the end shows that the check came before any directory
// was made.
TEST_F(DaemonLaunchTest, AnUnusableExecutableIsReportedBeforeAnythingIsMade) {
  fs::create_directories(dir_ / "bin");
  struct Case {
    std::string binary;
    std::string error;
  } cases[] = {
      {"", "daemon binary is not configured"},
      {dir_ / "bin/ozmirad",
       "daemon binary " + dir_ / "bin/ozmirad" + ": stat " + dir_ / "bin/ozmirad" + ": No such file or directory"},
      {dir_ / "bin", "daemon binary " + dir_ / "bin" + ": path is a directory"},
  };
  for (const auto& c : cases) {
    config_.DaemonBinary = c.binary;
    auto started = startDaemon(config_);
    ASSERT_FALSE(started) << c.binary;
    EXPECT_EQ(started.error().message(), c.error);
  }
  EXPECT_FALSE(fs::exists(dir_ / "logs"));
  EXPECT_FALSE(fs::exists(dir_ / "run"));
}

TEST_F(DaemonLaunchTest, MakesOwnerOnlyDirectoriesLaunchesAndRemovesTheLock) {
  writeDaemon();
  config_.DaemonConfig = dir_ / "daemon.yaml";
  ASSERT_TRUE(startDaemon(config_));
  EXPECT_FALSE(fs::exists(lockPath()));
  std::string line = launchedLine();
  // Drops the word and the pid: in "launched 4242 -config x" the search from index 9 finds the
  // space at 13, and the arguments start at 14.
  EXPECT_EQ(line.substr(line.find(' ', 9) + 1), "-config " + config_.DaemonConfig);
  for (const char* sub : {"/logs", "/run"}) {
    struct stat info {};
    ASSERT_EQ(::stat((dir_.path() + sub).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << sub;
  }
  struct stat log {};
  ASSERT_EQ(::stat(config_.DaemonLog.c_str(), &log), 0);
  EXPECT_EQ(log.st_mode & 0777, 0600u);
}

TEST_F(DaemonLaunchTest, ATcpSocketGetsNoSocketDirectory) {
  writeDaemon();
  config_.SocketPath = "tcp://127.0.0.1:" + std::to_string(testing::TcpPort(false).port());
  ASSERT_TRUE(startDaemon(config_));
  EXPECT_NE(launchedLine(), "");
  EXPECT_TRUE(fs::exists(dir_ / "logs"));
  EXPECT_FALSE(fs::exists(dir_ / "run"));
}

// The lock file was written just now, so it counts as held. startDaemon reports success, leaves
// the other starter's lock in place and returns before opening the log.
TEST_F(DaemonLaunchTest, AFreshLockOfAnotherStarterMeansNoLaunch) {
  writeDaemon();
  fs::create_directories(dir_ / "logs");
  std::ofstream(lockPath()) << "";
  ASSERT_TRUE(startDaemon(config_));
  EXPECT_TRUE(fs::exists(lockPath()));
  EXPECT_FALSE(fs::exists(config_.DaemonLog));
}

TEST_F(DaemonLaunchTest, AStaleLockIsTakenOverForTheLaunch) {
  writeDaemon();
  fs::create_directories(dir_ / "logs");
  std::ofstream(lockPath()) << "";
  // Backdating the file by 31 seconds makes it old enough for acquire to treat it as abandoned.
  fs::last_write_time(lockPath(), fs::file_time_type::clock::now() - std::chrono::seconds(31));
  ASSERT_TRUE(startDaemon(config_));
  EXPECT_NE(launchedLine(), "");
  EXPECT_FALSE(fs::exists(lockPath()));
}

// The listener is up before startDaemon runs, so the probe under the lock succeeds. The log is
// missing because the probe comes before the open, and the lock is gone because it is released on
// this path too.
TEST_F(DaemonLaunchTest, ASocketThatAnswersMeanwhileMeansNoLaunch) {
  writeDaemon();
  fs::create_directories(dir_ / "run");
  testing::UnixListener socket(config_.SocketPath);
  ASSERT_TRUE(socket.ok());
  ASSERT_TRUE(startDaemon(config_));
  EXPECT_FALSE(fs::exists(config_.DaemonLog));
  EXPECT_FALSE(fs::exists(lockPath()));
}

// A regular file stands where a parent directory is needed, so making the log directory fails. The
// message names that file rather than the full log directory, and startDaemon adds nothing to it.
TEST_F(DaemonLaunchTest, AFailingDirectoryIsReturnedAsItComes) {
  writeDaemon();
  std::ofstream(dir_ / "file") << "";
  config_.DaemonLog = dir_ / "file/logs/daemon.log";
  auto started = startDaemon(config_);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "mkdir " + dir_ / "file" + ": Not a directory");
}

// The log is opened before the launch, so the hint that names it leads to
// the log even when the daemon never ran.
TEST_F(DaemonLaunchTest, AFailedLaunchLeavesTheLog) {
  writeDaemon();
  struct Case {
    std::string name;
    mode_t binaryMode;
    std::string workdir;
    std::string error;
  } cases[] = {
      {"not executable", 0600, "", "exec: \"" + config_.DaemonBinary + "\": Permission denied"},
      {"no working folder", 0700, dir_ / "gone", "chdir " + dir_ / "gone" + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts without a log, so the one found below was created by this round's failed
    // launch.
    fs::remove_all(dir_ / "logs");
    ASSERT_EQ(::chmod(config_.DaemonBinary.c_str(), c.binaryMode), 0);
    config_.DaemonWorkdir = c.workdir;
    auto started = startDaemon(config_);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message(), c.error);
    struct stat log {};
    ASSERT_EQ(::stat(config_.DaemonLog.c_str(), &log), 0);
    EXPECT_EQ(log.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(lockPath()));
  }
}

// The directory at the log's own path also creates logs, so the lock can be taken and the failure
// comes from open. The lock must still be released.
TEST_F(DaemonLaunchTest, ALogThatCannotBeOpenedIsReportedAndNothingRuns) {
  writeDaemon();
  fs::create_directories(config_.DaemonLog);  // a folder where the log should be
  auto started = startDaemon(config_);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "open " + config_.DaemonLog + ": Is a directory");
  EXPECT_FALSE(fs::exists(lockPath()));
}

// Nothing is spawned here, so 7 is just a number to find again in both output streams. ElementsAre
// also fixes the order of arguments and variables, and the token arrives without its surrounding
// spaces.
TEST_F(DaemonLaunchTest, SpawnOptionsDescribeTheDetachedDaemon) {
  config_.DaemonConfig = dir_ / "daemon.yaml";
  config_.APIToken = "  s3cret ";
  auto options = daemonSpawnOptions(config_, 7);
  ASSERT_TRUE(options) << options.error().message();
  EXPECT_THAT(options->argv, ElementsAre(config_.DaemonBinary, "-config", config_.DaemonConfig));
  EXPECT_THAT(options->env, ElementsAre("OZMIRA_CODE_SOCKET=" + config_.SocketPath,
                                        "OZMIRA_API_BASE=http://127.0.0.1:8000", "OZMIRA_API_TOKEN=s3cret"));
  EXPECT_EQ(options->dir, dir_ / "bin");
  EXPECT_EQ(options->in.kind, base::Stdio::Kind::Null);
  for (const auto& stream : {options->out, options->err}) {
    EXPECT_EQ(stream.kind, base::Stdio::Kind::Descriptor);
    EXPECT_EQ(stream.fd, 7);
  }
  EXPECT_TRUE(options->newProcessGroup);
}

TEST_F(DaemonLaunchTest, SpawnOptionsWithoutConfigTokenOrWorkdirDefaults) {
  config_.DaemonWorkdir = dir_ / "work";
  auto options = daemonSpawnOptions(config_, 7);
  ASSERT_TRUE(options);
  EXPECT_THAT(options->argv, ElementsAre(config_.DaemonBinary));
  EXPECT_EQ(options->env.size(), 2u);
  EXPECT_EQ(options->dir, dir_ / "work");
  // A token of blanks trims to nothing, so the list stays at the two variables for the socket and
  // the API base.
  config_.APIToken = " ";
  EXPECT_EQ(daemonSpawnOptions(config_, 7)->env.size(), 2u);
}

// With no DaemonWorkdir set, the working directory must come from the absolute path as well, not
// from the relative "bin".
TEST_F(DaemonLaunchTest, ARelativeExecutableRunsTheFileThatWasChecked) {
  config_.DaemonBinary = "bin/ozmirad";
  auto options = daemonSpawnOptions(config_, 7);
  ASSERT_TRUE(options);
  auto expected = base::absolutePath("bin/ozmirad");
  ASSERT_TRUE(expected);
  EXPECT_THAT(options->argv, ElementsAre(*expected));
  EXPECT_EQ(options->dir, parentDir(*expected));
}

}  // namespace
}  // namespace ozmira::client
