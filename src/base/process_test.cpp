/*
 * Exercises child processes by running real shell commands and small system programs, then
 * checking captured output, exit status, error text and what /proc reports. Tests of run and
 * runFeeding work under a context with a deadline or a cancel, while the Process tests drive
 * spawn, pipes, kill and wait by hand. Where a grandchild matters, the shell reports its pid
 * through a file or its output, and endsSoon polls /proc for its end because the test is not its
 * parent and cannot wait for it. Some tests change the environment, working directory or signal
 * mask of the whole test program and put them back afterwards.
 */
#include "base/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/temp_dir_for_tests.h"

namespace ozmira::base {
namespace {

using namespace std::chrono_literals;

// Every run gets a generous limit, so a hang shows as a failure instead.
Context limited() { return Context::background().withTimeout(60s); }

// A run that returns an error is recorded as a test failure and yields an empty RunOutput, whose
// status code of -1 also fails success(). A child that merely exits with a nonzero code passes
// through, so callers check the status themselves.
RunOutput mustRun(std::vector<std::string> argv, std::string_view input = "",
                  Capture capture = Capture::Combined) {
  SpawnOptions options;
  options.argv = std::move(argv);
  auto result = run(limited(), options, input, capture);
  EXPECT_TRUE(result) << result.error().message();
  return result ? *result : RunOutput{};
}

// Whether pid is gone or a zombie, polled until it is or a minute passes.
bool endsSoon(pid_t pid) {
  // 6000 rounds of 10 ms make up the minute.
  for (int i = 0; i < 6000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The stat file disappears once the process has been reaped, so failing to read a line means
    // it is gone.
    if (!std::getline(stat, line)) return true;
    // The line reads "pid (name) state ...", and the name may itself hold spaces or parentheses,
    // so the last ')' is the one to trust. In "123 (sleep) Z 1" it sits at index 10 and the state
    // at index 12.
    auto close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Gives each test its own directory. The aliases further down reuse this fixture under other suite
// names.
class TempDir : public ::testing::Test {
 protected:
  TempDirForTests dir_{"ozmira-process-"};
};

TEST(Run, CapturesOutputAndStatus) {
  auto ok = mustRun({"sh", "-c", "echo out; echo err >&2; echo more"});
  EXPECT_EQ(ok.output, "out\nerr\nmore\n");
  EXPECT_TRUE(ok.status.success());
  EXPECT_EQ(ok.status.text(), "exit status 0");

  auto separate = mustRun({"sh", "-c", "echo out; echo err >&2; exit 3"}, "", Capture::Separate);
  EXPECT_EQ(separate.output, "out\n");
  EXPECT_EQ(separate.errorOutput, "err\n");
  EXPECT_EQ(separate.status.code, 3);
  EXPECT_EQ(separate.status.text(), "exit status 3");
}

TEST(Run, ReportsTheSignalThatEndedTheChild) {
  // $$ is the shell's own pid, so the shell ends itself by signal and has no exit code to report.
  auto killed = mustRun({"sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(killed.status.signal, SIGTERM);
  EXPECT_EQ(killed.status.code, -1);
  EXPECT_FALSE(killed.status.success());
  EXPECT_EQ(killed.status.text(), "signal: terminated");
  EXPECT_EQ((ExitStatus{-1, SIGKILL}).text(), "signal: killed");
}

TEST(Run, FeedsInputWhileReadingOutput) {
  // Larger than a pipe holds, both ways: writing all input before reading
  // any output would deadlock.
  std::string big;
  // This comes to about 2.3 MB, while a Linux pipe holds 64 KiB by default. cat blocks on its
  // output once nobody reads it and then stops taking input.
  for (int i = 0; i < 200000; ++i) big += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(mustRun({"cat"}, big).output, big);
  EXPECT_EQ(mustRun({"cat"}).output, "");
}

TEST(Run, WithoutInputStdinIsTheNullDevice) {
  // run starts readlink without a shell between, so /proc/self is readlink itself and descriptor 0
  // is exactly what run gave it.
  EXPECT_EQ(mustRun({"readlink", "/proc/self/fd/0"}).output, "/dev/null\n");
  EXPECT_TRUE(mustRun({"readlink", "/proc/self/fd/0"}, "x").output.starts_with("pipe:"));
}

TEST(Run, AChildThatIgnoresItsInputDoesNotStopUs) {
  // One MiB does not fit in the pipe, so input is still unwritten when true exits without reading.
  // The write that then finds no reader must neither fail the run nor end the test program.
  std::string big(1 << 20, 'x');
  auto result = mustRun({"true"}, big);
  EXPECT_TRUE(result.status.success());
}

TEST(Run, ChildrenStartWithDefaultSignalHandling) {
  // Ignored signals and the blocked mask both survive an exec, so the test sets one of each:
  // SIGPIPE ignored here, SIGWINCH blocked below. Without a reset in the child, both would show up
  // in its status.
  ignoreSigpipe();
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  auto status = mustRun({"grep", "-E", "^Sig(Ign|Blk)", "/proc/self/status"});
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  // The C library's own real-time signals (32 and 33) are not ours to check;
  // bit n-1 stands for signal n.
  unsigned long long blockedMask = 0, ignoredMask = 0;
  // SigBlk comes before SigIgn in the status file, and a space in the format also matches the tab
  // and the newline between them.
  ASSERT_EQ(std::sscanf(status.output.c_str(), "SigBlk: %llx SigIgn: %llx", &blockedMask, &ignoredMask), 2)
      << status.output;
  // The mask keeps bits 0 to 30, which are signals 1 to 31. SIGPIPE (13) would show as bit 12 and
  // SIGWINCH (28) as bit 27.
  EXPECT_EQ(blockedMask & 0x7FFFFFFF, 0u);
  EXPECT_EQ(ignoredMask & 0x7FFFFFFF, 0u);
  // With SIGPIPE at its default, a writer to a closed pipe ends quietly.
  EXPECT_EQ(mustRun({"sh", "-c", "yes | head -n 1"}).output, "y\n");
}

TEST(Run, PassesNoDescriptorButTheStandardThree) {
  // dup2 clears close-on-exec on the copy, so a plain exec would hand descriptor 100 to the child.
  int leaked = ::dup2(::open("/dev/null", O_RDONLY), 100);  // deliberately not close-on-exec
  ASSERT_EQ(leaked, 100);
  auto listing = mustRun({"sh", "-c", "ls /proc/$$/fd"});
  ::close(100);
  EXPECT_EQ(listing.output, "0\n1\n2\n");
}

TEST(Run, LaysTheEnvironmentOverOurs) {
  ::setenv("OZMIRA_PROCESS_TEST", "ours", 1);
  SpawnOptions options;
  options.argv = {"sh", "-c", "echo \"$OZMIRA_PROCESS_TEST/$OZ_A/$OZ_B\"; env | grep -c '^OZ_A='"};
  // OZ_A is given twice: the shell must see 2, and grep must count one entry, so the earlier one
  // is dropped rather than passed along as a duplicate.
  options.env = {"OZ_A=1", "OZ_B=b", "OZ_A=2"};
  auto result = run(limited(), options, "");
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->output, "ours/2/b\n1\n");
  options.env = {"OZMIRA_PROCESS_TEST=theirs"};
  // OZ_A and OZ_B are gone because entries from the earlier run do not carry over. grep exits with
  // 1 when it counts 0, so only the output is compared.
  EXPECT_EQ(run(limited(), options, "")->output, "theirs//\n0\n");
  ::unsetenv("OZMIRA_PROCESS_TEST");
}

using RunIn = TempDir;

TEST_F(RunIn, TheWorkingDirectoryGiven) {
  SpawnOptions options;
  options.argv = {"pwd", "-P"};
  options.dir = dir_.path();
  auto result = run(limited(), options, "");
  ASSERT_TRUE(result) << result.error().message();
  // pwd -P and canonical both resolve symbolic links, so the paths agree even when the temporary
  // directory is reached through one.
  EXPECT_EQ(result->output, std::filesystem::canonical(dir_.path()).string() + "\n");

  options.dir = dir_ / "missing";
  auto missing = run(limited(), options, "");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "chdir " + dir_ / "missing" + ": No such file or directory");
}

TEST(Run, RefusesWhatCannotStart) {
  SpawnOptions options;
  auto empty = run(limited(), options, "");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "start process: no program given");

  options.argv = {"ozmira-no-such-program"};
  auto missing = run(limited(), options, "");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(ErrorKind::NotExist));
  EXPECT_EQ(missing.error().message(), R"(exec: "ozmira-no-such-program": executable file not found in $PATH)");

  // The explicit length keeps the NUL and the b after it. Exec takes C strings, so the program
  // would otherwise receive just "a".
  options.argv = {"echo", std::string("a\0b", 3)};
  auto nul = run(limited(), options, "");
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error().message(), "start echo: argument contains a NUL byte");
}

TEST(Run, AnEndedContextStartsNothing) {
  auto [ctx, cancel] = Context::background().withCancel();
  cancel();
  SpawnOptions options;
  // true would succeed at once, so the context alone can make this run fail.
  options.argv = {"true"};
  auto result = run(ctx, options, "");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is(ErrorKind::Canceled));
}

using RunKill = TempDir;

TEST_F(RunKill, TheDeadlineKillsTheWholeGroup) {
  std::string pidFile = dir_ / "grandchild";
  SpawnOptions options;
  // The first argument after a sh -c script becomes $0, which passes the path without quoting it
  // into the script. The wait keeps the shell alive until the deadline, so both it and the
  // background sleep are there to be killed.
  options.argv = {"sh", "-c", "sleep 60 & echo $! > \"$0\"; wait", pidFile};
  auto result = run(Context::background().withTimeout(300ms), options, "");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is(ErrorKind::DeadlineExceeded));
  std::ifstream in(pidFile);
  pid_t grandchild = 0;
  ASSERT_TRUE(in >> grandchild);
  EXPECT_TRUE(endsSoon(grandchild));
}

TEST(Run, ACutShortRunKeepsWhatTheChildWroteWhenAsked) {
  SpawnOptions options;
  // exec turns the shell into sleep, so the process that wrote both lines is the one killed and
  // its status shows SIGKILL. The 300 ms leave time for both lines to be written first.
  options.argv = {"sh", "-c", "echo started; echo oops >&2; exec sleep 60"};
  RunOutput partial;
  auto result = run(Context::background().withTimeout(300ms), options, "", Capture::Separate, &partial);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is(ErrorKind::DeadlineExceeded));
  EXPECT_EQ(partial.output, "started\n");
  EXPECT_EQ(partial.errorOutput, "oops\n");
  EXPECT_EQ(partial.status.signal, SIGKILL);
  EXPECT_EQ(partial.status.text(), "signal: killed");
}

TEST(Run, DoesNotWaitForWhatTheChildLeftHoldingItsOutput) {
  // The background sleep keeps stdout open after sh exits.
  auto result = mustRun({"sh", "-c", "sleep 60 & echo $!"});
  EXPECT_TRUE(result.status.success());
  pid_t lingering = std::atoi(result.output.c_str());
  // atoi gives 0 for text that is no number, and kill with pid 0 would signal the test's own
  // process group.
  ASSERT_GT(lingering, 0);
  ::kill(lingering, SIGKILL);
  EXPECT_TRUE(endsSoon(lingering));
}

TEST(ConcurrentRun, CancelFromAnotherThreadStopsTheChild) {
  auto [ctx, cancel] = Context::background().withCancel();
  SpawnOptions options;
  options.argv = {"sleep", "60"};
  std::thread canceller([cancel = cancel] {
    std::this_thread::sleep_for(50ms);
    cancel();
  });
  auto result = run(ctx, options, "");
  // Joined before the assertions, since a failed ASSERT returns from the test and destroying a
  // thread not yet joined ends the program.
  canceller.join();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "context canceled");
}

using RunFeeding = TempDir;

TEST_F(RunFeeding, GivesTheChildItsInputAndItsStatus) {
  const std::string out = dir_ / "out";
  // runFeeding captures nothing, so the script saves its input to the file named by $0 for the
  // test to measure.
  auto result = runFeeding(limited(), {"sh", "-c", "cat > \"$0\"; exit 3", out}, std::string(200000, 'x'));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result->code, 3);
  auto written = readFile(out);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->size(), 200000u);
}

TEST_F(RunFeeding, LeavesWhatTheChildStartedRunning) {
  // A clipboard writer forks a child that keeps the clipboard; its output
  // goes to the null device, so nothing of ours waits for it.
  const std::string pidFile = dir_ / "holder";
  const auto started = Clock::now();
  auto result = runFeeding(limited(), {"sh", "-c", "sleep 60 & echo $! > \"$0\"", pidFile}, "text");
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_TRUE(result->success());
  // The background sleep lasts 60 s, so finishing within 5 s shows that it was not waited for.
  EXPECT_LT(Clock::now() - started, 5s);
  std::ifstream in(pidFile);
  pid_t holder = 0;
  ASSERT_TRUE(in >> holder);
  // Signal 0 delivers nothing; it just checks that the process exists.
  EXPECT_EQ(::kill(holder, 0), 0);  // still alive
  ::kill(holder, SIGKILL);
  EXPECT_TRUE(endsSoon(holder));
}

TEST(RunFeedingDeadline, KillsAChildThatDoesNotEndAndStartsNothingAfterwards) {
  const auto ctx = Context::background().withTimeout(300ms);
  // It reads nothing, so a large input fills the pipe: the write must not block either.
  auto result = runFeeding(ctx, {"sleep", "60"}, std::string(1 << 20, 'x'));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is(ErrorKind::DeadlineExceeded));
  // The same context is past its deadline by now, so even a program that would succeed at once is
  // refused.
  auto again = runFeeding(ctx, {"true"}, "x");
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().is(ErrorKind::DeadlineExceeded));
}

TEST(RunFeedingMissing, AProgramNotOnThePathFails) {
  auto result = runFeeding(limited(), {"ozmira-no-such-program"}, "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "exec: \"ozmira-no-such-program\": executable file not found in $PATH");
}

using Spawn = TempDir;

TEST_F(Spawn, PipesToAndFromTheChild) {
  SpawnOptions options;
  options.argv = {"cat"};
  options.in = Stdio::pipe();
  options.out = Stdio::pipe();
  auto child = Process::spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  EXPECT_GT(child->pid(), 0);
  // err was left at Inherit, so there is no end of a pipe for us to hold.
  EXPECT_FALSE(child->stderrPipe());
  ASSERT_EQ(::write(child->stdinPipe().get(), "ping", 4), 4);
  // cat ends when its input does, so leaving this end open would make the wait below block for
  // good.
  child->stdinPipe().reset();
  char buffer[16];
  ssize_t n = ::read(child->stdoutPipe().get(), buffer, sizeof buffer);
  // A failed read returns -1, which as a string length would become a huge number.
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "ping");
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
  // A child can be reaped just once, so this answer has to come from the status kept by the first
  // wait.
  EXPECT_EQ(child->wait()->code, 0);  // the same status again
}

TEST_F(Spawn, AppendsToAFileAndReadsTheNullDevice) {
  std::string log = dir_ / "daemon.log";
  for (const char* word : {"one", "two"}) {
    SpawnOptions options;
    options.argv = {"sh", "-c", std::string("cat; echo ") + word + "; echo " + word + " >&2"};
    options.in = Stdio::null();
    options.out = Stdio::appendFile(log);
    // stdout and stderr are opened separately on one file. Appending sends each write to the
    // current end; with plain offsets, both streams would start at 0 and overwrite each other.
    options.err = Stdio::appendFile(log);
    auto child = Process::spawn(options);
    ASSERT_TRUE(child) << child.error().message();
    EXPECT_TRUE(child->wait()->success());
  }
  EXPECT_EQ(readFile(log).value(), "one\none\ntwo\ntwo\n");
  EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  SpawnOptions bad;
  bad.argv = {"true"};
  bad.out = Stdio::appendFile(dir_ / "no/such/dir/log");
  auto failed = Process::spawn(bad);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "open " + dir_ / "no/such/dir/log" + ": No such file or directory");
}

TEST_F(Spawn, WritesToACopyOfADescriptorThatStaysOurs) {
  std::string log = dir_ / "log";
  UniqueFd fd(::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd);
  SpawnOptions options;
  options.argv = {"sh", "-c", "echo out; echo err >&2"};
  options.out = Stdio::descriptor(fd.get());
  options.err = Stdio::descriptor(fd.get());
  auto child = Process::spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  EXPECT_TRUE(child->wait()->success());
  // The child's copies share our file offset and its exit closes just those copies, so this write
  // still works and lands after the child's lines.
  ASSERT_EQ(::write(fd.get(), "ours\n", 5), 5);
  EXPECT_EQ(readFile(log).value(), "out\nerr\nours\n");

  options.out = Stdio::descriptor(-1);
  auto failed = Process::spawn(options);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "dup: Bad file descriptor");
}

TEST(Process, TryWaitKillAndWait) {
  SpawnOptions options;
  options.argv = {"sleep", "60"};
  auto child = Process::spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  auto running = child->tryWait();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->has_value());
  ASSERT_TRUE(child->kill(SIGTERM));
  EXPECT_EQ(child->wait()->signal, SIGTERM);
  // The child was reaped by wait, so tryWait must hand back the stored status too.
  EXPECT_EQ(child->tryWait()->value().signal, SIGTERM);
  auto late = child->kill(SIGTERM);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message(), "kill: process already finished");
}

TEST(Process, KillReachesTheWholeGroup) {
  SpawnOptions options;
  options.argv = {"sh", "-c", "sleep 60 & echo $!; wait"};
  options.out = Stdio::pipe();
  options.newProcessGroup = true;
  auto child = Process::spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  char buffer[32] = {};
  // Blocks until the shell has printed the pid, so the grandchild exists before the group is
  // killed. Reading one byte less than the zeroed buffer holds keeps the text terminated for atoi.
  ASSERT_GT(::read(child->stdoutPipe().get(), buffer, sizeof buffer - 1), 0);
  pid_t grandchild = std::atoi(buffer);
  ASSERT_GT(grandchild, 0);
  // A group's id is its leader's pid, and the background sleep inherits the group from the shell.
  EXPECT_EQ(::getpgid(grandchild), child->pid());
  ASSERT_TRUE(child->kill(SIGKILL));
  EXPECT_EQ(child->wait()->signal, SIGKILL);
  EXPECT_TRUE(endsSoon(grandchild));
}

TEST(ConcurrentProcess, KillFromAnotherThreadWhileWaiting) {
  SpawnOptions options;
  options.argv = {"sleep", "60"};
  auto child = Process::spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  std::thread killer([&] {
    // The pause lets the main thread reach wait first; if it does not, the outcome is the same.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(child->kill(SIGKILL));
  });
  auto status = child->wait();
  // The killer uses child by reference, so it must finish before the test can return and destroy
  // child.
  killer.join();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGKILL);
}

// PATH and the working directory belong to the whole test program, so they are saved here and
// restored in TearDown, which runs before the temporary directory member is destroyed.
class FindExecutable : public TempDir {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
    savedCwd_ = std::filesystem::current_path();
    std::filesystem::create_directory(dir_ / "bin");
    // The unnamed stream closes at the end of the statement, so the file is complete before its
    // permissions change. New files get no execute bit, which is what leaves not-executable as it
    // is.
    std::ofstream(dir_ / "bin/ozmira-probe") << "#!/bin/sh\n";
    std::filesystem::permissions(dir_ / "bin/ozmira-probe", std::filesystem::perms::owner_all);
    std::ofstream(dir_ / "bin/not-executable") << "data\n";
  }
  void TearDown() override {
    ::setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::current_path(savedCwd_);
  }
  std::string savedPath_;
  std::filesystem::path savedCwd_;
};

TEST_F(FindExecutable, SearchesAbsolutePathEntriesOnly) {
  auto sh = findExecutable("sh");
  ASSERT_TRUE(sh) << sh.error().message();
  EXPECT_TRUE(sh->starts_with("/"));

  ::setenv("PATH", ("/nonexistent::" + dir_ / "bin").c_str(), 1);
  // The search must get past a directory that does not exist and an empty entry, which by
  // convention means the working directory, before it reaches bin.
  EXPECT_EQ(findExecutable("ozmira-probe").value(), dir_ / "bin/ozmira-probe");
  EXPECT_FALSE(findExecutable("not-executable"));
  EXPECT_FALSE(findExecutable("bin"));  // a directory of that name in no PATH entry

  // Entries that name the working directory are not searched.
  std::filesystem::current_path(dir_ / "bin");
  ::setenv("PATH", ".:bin:", 1);
  // The probe is in the working directory, so searching either "." or the empty entry after the
  // last colon would find it.
  auto relative = findExecutable("ozmira-probe");
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.error().message(), R"(exec: "ozmira-probe": executable file not found in $PATH)");
  EXPECT_FALSE(findExecutable(""));
}

TEST_F(FindExecutable, ANameWithASlashIsCheckedAsItIs) {
  EXPECT_EQ(findExecutable(dir_ / "bin/ozmira-probe").value(), dir_ / "bin/ozmira-probe");
  std::filesystem::current_path(dir_.path());
  // The path comes back as given, not made absolute.
  EXPECT_EQ(findExecutable("./bin/ozmira-probe").value(), "./bin/ozmira-probe");
  auto plain = findExecutable("./bin/not-executable");
  ASSERT_FALSE(plain);
  // With no PATH search involved, the error gives the reason for this one file instead of saying
  // that nothing was found.
  EXPECT_EQ(plain.error().message(), R"(exec: "./bin/not-executable": Permission denied)");
  auto missing = findExecutable("./bin/missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is(ErrorKind::NotExist));
}

}  // namespace
}  // namespace ozmira::base
