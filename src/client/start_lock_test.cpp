/*
 * Exercises the start lock against real files in a temporary directory. The tests plant a lock
 * file with a chosen age, call acquire, and judge the outcome by the file's inode, mode, times and
 * existence. Ages are set through the modification time, so no test has to sleep until a lock goes
 * stale. The last test races threads over one stale lock.
 */
#include "client/start_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/temp_dir_for_tests.h"

namespace ozmira::client {
namespace {

namespace fs = std::filesystem;

// Sets the file's modification time to age ago.
void setAge(const std::string& path, std::chrono::seconds age) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= age.count();
  // utimensat takes the access time first and the modification time second; freshness is read from
  // the second.
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

class StartLockTest : public ::testing::Test {
 protected:
  // A lock file left by someone else, age old.
  void leaveLock(std::chrono::seconds age) {
    std::ofstream(path_) << "";
    setAge(path_, age);
  }

  base::TempDirForTests dir_{"ozmira-lock-"};
  std::string path_ = dir_ / "ozmira-code.start.lock";
};

TEST_F(StartLockTest, CreatesAnEmptyOwnerOnlyFileAndRemovesItWhenReleased) {
  {
    auto lock = StartLock::acquire(dir_.path());
    ASSERT_TRUE(lock) << lock.error().message();
    ASSERT_TRUE(lock->has_value());
    EXPECT_EQ((*lock)->path(), path_);
    auto info = statOf(path_);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
  }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(StartLockTest, AFreshLockBelongsToAnotherStarterAndStaysUntouched) {
  leaveLock(std::chrono::seconds(10));
  auto before = statOf(path_);
  {
    auto lock = StartLock::acquire(dir_.path());
    ASSERT_TRUE(lock) << lock.error().message();
    EXPECT_FALSE(lock->has_value());
  }
  auto after = statOf(path_);
  // The same inode and time show that the file was neither replaced nor rewritten.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(StartLockTest, AStaleLockIsTakenOverAndRemovedWhenReleased) {
  // One second past the 30-second limit, so acquire unlinks this file and creates its own.
  leaveLock(std::chrono::seconds(31));
  {
    auto lock = StartLock::acquire(dir_.path());
    ASSERT_TRUE(lock) << lock.error().message();
    ASSERT_TRUE(lock->has_value());
    // The planted file would show at least 31 seconds here, so a smaller age proves a new file.
    // Dropping the nanoseconds adds less than a second.
    auto age = std::chrono::system_clock::now() -
               std::chrono::system_clock::time_point(std::chrono::seconds(statOf(path_).st_mtim.tv_sec));
    EXPECT_LT(age, StartLock::kStaleAfter);
  }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(StartLockTest, ReleaseLeavesALockThatAnotherStarterPutInItsPlace) {
  auto lock = StartLock::acquire(dir_.path());
  ASSERT_TRUE(lock && lock->has_value());
  // Someone took our lock over and holds their own now.
  ASSERT_EQ(::unlink(path_.c_str()), 0);
  // The held lock still has the unlinked file open, so its inode can't be reused and this file is
  // sure to get a different one.
  std::ofstream(path_) << "";
  auto theirs = statOf(path_);
  lock->reset();
  ASSERT_TRUE(fs::exists(path_));
  EXPECT_EQ(statOf(path_).st_ino, theirs.st_ino);
}

TEST_F(StartLockTest, AMovedLockIsReleasedOnce) {
  auto lock = StartLock::acquire(dir_.path());
  ASSERT_TRUE(lock && lock->has_value());
  StartLock moved = std::move(**lock);
  // Destroys the moved-from lock, whose emptied path makes release return before it touches the
  // file.
  lock->reset();
  EXPECT_TRUE(fs::exists(path_));
  { StartLock last = std::move(moved); }
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(StartLockTest, FailuresToCreateAreReturned) {
  auto missing = StartLock::acquire(dir_ / "absent");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "open " + dir_ / "absent/ozmira-code.start.lock" + ": No such file or directory");

  // A stale entry that cannot be removed fails the second try.
  fs::create_directory(path_);
  // The entry is a directory: it counts as stale at 60 seconds, but unlink can't remove it, so the
  // second exclusive create meets it again and gives EEXIST.
  setAge(path_, std::chrono::seconds(60));
  auto blocked = StartLock::acquire(dir_.path());
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(), "open " + path_ + ": File exists");
}

using ConcurrentStartLockTest = StartLockTest;

TEST_F(ConcurrentStartLockTest, StartersFindingAStaleLockLetOnlyOneLaunch) {
  constexpr int kStarters = 8;
  for (int round = 0; round < 20; ++round) {
    leaveLock(std::chrono::seconds(45));
    std::atomic<int> holders{0};
    std::atomic<int> failures{0};
    // Each starter keeps what it got until all have tried.
    std::barrier tried(kStarters);
    std::vector<std::thread> starters;
    for (int i = 0; i < kStarters; ++i) {
      starters.emplace_back([&] {
        auto lock = StartLock::acquire(dir_.path());
        if (!lock) {
          ++failures;
        } else if (lock->has_value()) {
          ++holders;
        }
        // The lock is destroyed only after this wait. If a holder let go earlier, a late starter
        // could create a lock of its own and bring holders to 2.
        tried.arrive_and_wait();
      });
    }
    for (auto& starter : starters) starter.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(holders.load(), 1) << "round " << round;
    // Joining has run every starter's destructors, so the winner's file is gone and the next round
    // starts from an empty directory.
    EXPECT_FALSE(fs::exists(path_));
  }
}

}  // namespace
}  // namespace ozmira::client
