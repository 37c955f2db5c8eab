/*
 * Tests the installer download against a loopback registry, with TMPDIR pointing at a folder that
 * belongs to the test. Listing that folder shows whether a script file was made or left behind.
 * Some answers are held back, so that a time limit ends the request and the folder can be looked
 * at while the download is still waiting.
 */
#include "client/install_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using updatetest::Answer;
using updatetest::LoopbackRegistry;
using updatetest::ScopedEnv;
using updatetest::TempDir;

// Downloads from a registry served on a thread of its own, into a private
// temporary folder.
class ConcurrentInstallScript : public ::testing::Test {
 protected:
  std::string scriptURL() const { return registry_.base() + "/install.sh"; }

  // Has to be declared before tmpEnv_, whose initializer reads this folder's path; members are set
  // up in order of declaration.
  TempDir tmp_;
  ScopedEnv tmpEnv_{"TMPDIR", tmp_.path()};
  LoopbackRegistry registry_;
};

TEST_F(ConcurrentInstallScript, DownloadsWholeIntoAnOwnerOnlyScript) {
  // Larger than the HTTP layer's default body limit: the script has none.
  std::string body = "#!/bin/bash\necho hi\n" + std::string(17 << 20, '#');
  registry_.answer("/install.sh", {200, body, "text/x-shellscript"});
  auto path = downloadInstallScript(base::Context::background(), DownloadClient{}, scriptURL());
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_TRUE(path->starts_with(tmp_.path() + "/ozmira-install-")) << *path;
  EXPECT_TRUE(path->ends_with(".sh")) << *path;
  // The filler alone is 17 << 20 = 17,825,792 bytes, so a body cut at a limit would show here.
  EXPECT_EQ(updatetest::readText(*path), body);
  struct stat info;
  ASSERT_EQ(::stat(path->c_str(), &info), 0);
  // The mask 07777 keeps the set-ID and sticky bits too, so the mode has to be exactly 0700.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  ASSERT_EQ(tmp_.entries().size(), 1u);
}

TEST_F(ConcurrentInstallScript, EmptyScriptIsAFile) {
  // An empty body with status 200 is still a success and has to produce a file.
  registry_.answer("/install.sh", {200, "", "text/plain"});
  auto path = downloadInstallScript(base::Context::background(), DownloadClient{}, scriptURL());
  ASSERT_TRUE(path) << path.error().message();
  EXPECT_EQ(updatetest::readText(*path), "");
}

TEST_F(ConcurrentInstallScript, FailuresLeaveNoFile) {
  registry_.answer("/held.sh", {200, "echo late", "text/plain", true});
  registry_.answer("/gone.sh", {410, "gone", "text/plain"});
  // No answer is set for "/install.sh" in this test; the first case counts on the 404 that follows
  // from that.
  struct Case {
    std::string name, url;
    DownloadClient client;
    std::string message;
  } cases[] = {
      {"404", scriptURL(), {}, "GET " + scriptURL() + ": status 404"},
      {"410", registry_.base() + "/gone.sh", {}, "GET " + registry_.base() + "/gone.sh: status 410"},
      {"client time limit", registry_.base() + "/held.sh", {300ms},
       "Get \"" + registry_.base() + "/held.sh\": client timeout exceeded"},
      {"unreachable", "http://127.0.0.1:1/install.sh", {}, "Get \"http://127.0.0.1:1/install.sh\": connection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = downloadInstallScript(base::Context::background(), c.client, c.url);
    ASSERT_FALSE(path);
    EXPECT_EQ(path.error().message(), c.message);
    // The folder is shared by the cases, so a file left by an earlier one would show up here too.
    EXPECT_TRUE(tmp_.entries().empty());
  }
}

// The temporary file is made once a good answer is in, not while waiting.
TEST_F(ConcurrentInstallScript, NoFileIsMadeBeforeTheAnswer) {
  registry_.answer("/install.sh", {200, "echo late", "text/plain", true});
  // The download blocks until its limit ends it, so it runs on another thread while this one
  // watches the folder.
  auto download = std::async(std::launch::async, [this] {
    return downloadInstallScript(base::Context::background().withTimeout(2s), DownloadClient{}, scriptURL());
  });
  // Waits up to 500 x 10 ms = 5 s for the request to arrive; before that, an empty folder would
  // prove nothing.
  for (int i = 0; i < 500 && registry_.seen().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(registry_.seen().size(), 1u);
  EXPECT_TRUE(tmp_.entries().empty());
  // get() waits for the download to end, so the next check sees the folder as the failure left it.
  EXPECT_FALSE(download.get());
  EXPECT_TRUE(tmp_.entries().empty());
}

TEST_F(ConcurrentInstallScript, ContextEndsTheDownload) {
  registry_.answer("/install.sh", {200, "echo late", "text/plain", true});
  // The client's own limit stays at its default of 120 s, so the 300 ms of the context is what
  // ends this request.
  auto path = downloadInstallScript(base::Context::background().withTimeout(300ms), DownloadClient{}, scriptURL());
  ASSERT_FALSE(path);
  EXPECT_TRUE(path.error().is(base::ErrorKind::DeadlineExceeded)) << path.error().message();
  EXPECT_TRUE(tmp_.entries().empty());
}

}  // namespace
}  // namespace ozmira::client
