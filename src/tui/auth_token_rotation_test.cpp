// A regenerated token written into the runtime profile the live connection
// came from: the other profiles untouched, mode 0600, and every way the
// write can be refused or fail reported instead of the success text.
#include "tui/config/auth_token_rotation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "client/runtime_store.h"
#include "tui/catalog/runtime_test_support.h"
#include "tui/config/auth_token_results.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

constexpr const char* kNewToken = "tok-new-81d0";
// The full status after a successful save, compared exactly; refusals and failures are matched by
// prefix instead.
constexpr const char* kSuccess = "API auth token regenerated · synced local attach token · press c to copy";

// Members are built in the order declared, so the temporary home exists before the model and
// outlives it, and peer is ready when m takes its transport.
class AuthTokenSaveTest : public ::testing::Test {
 protected:
  // Hands the handler a successful answer directly, without sending a request, over the same
  // transport the model was built with. What differs between tests is the profile file and the
  // attach fields set beforehand.
  void regenerate() {
    protocol::AuthTokenRegenerateResult result;
    // The blanks around the token must be trimmed before it is stored or shown: the tests compare
    // the results with the bare kNewToken.
    result.Token = std::string(" ") + kNewToken + "\n";
    result.Configured = true;
    handleAuthTokenRegenerateResult(m, {result, std::nullopt, peer.transport()});
  }

  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// The file marks beta as active while the connection came from Alpha. The token must follow the
// connection, and the save also moves the active mark to Alpha, in the spelling the file uses.
TEST_F(AuthTokenSaveTest, TheConnectedProfileGetsTheTokenAndTheOthersStayAsTheyWere) {
  home.writeProfileFile(R"({"active":"beta","runtimes":[
    {"name":"Alpha","api_base":"http://alpha.test","api_token":"old-alpha","socket_path":"/a.sock"},
    {"name":"beta","api_base":"http://beta.test","api_token":"beta-token"}]})");
  m.attachProfile = "alpha";  // names compare ignoring case
  regenerate();
  EXPECT_EQ(m.status, kSuccess);
  auto store = client::LoadRuntimeStore(home.profilePath());
  ASSERT_TRUE(store);
  // An assertion that stops the test, because the checks below index both entries.
  ASSERT_EQ(store->Runtimes.size(), 2u);
  EXPECT_EQ(store->Runtimes[0].APIToken, kNewToken);
  EXPECT_EQ(store->Runtimes[0].APIBase, "http://alpha.test");
  EXPECT_EQ(store->Runtimes[0].SocketPath, "/a.sock");
  EXPECT_EQ(store->Runtimes[1].APIToken, "beta-token");
  EXPECT_EQ(store->Active, "Alpha");  // the live connection's profile
  struct stat info {};
  ASSERT_EQ(::stat(home.profilePath().c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds, leaving only the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The attach settings are the saved profile's.
  EXPECT_EQ(m.attachAPIToken, kNewToken);
  EXPECT_EQ(m.attachConfig.APIToken, kNewToken);
  EXPECT_EQ(m.attachAPIBase, "http://alpha.test");
  EXPECT_EQ(m.authTokenRevealed, kNewToken);
}

// With nothing on disk to take an address from, the new profile gets its base from the model's
// attachAPIBase.
TEST_F(AuthTokenSaveTest, WithNoProfileFileTheLocalProfileIsCreated) {
  m.attachProfile = "local";
  m.attachAPIBase = "http://127.0.0.1:8100";
  regenerate();
  EXPECT_EQ(m.status, kSuccess);
  auto store = client::LoadRuntimeStore(home.profilePath());
  ASSERT_TRUE(store);
  ASSERT_EQ(store->Runtimes.size(), 1u);
  EXPECT_EQ(store->Active, "local");
  EXPECT_EQ(store->Runtimes[0].APIToken, kNewToken);
  EXPECT_EQ(store->Runtimes[0].APIBase, "http://127.0.0.1:8100");
}

// The three cases share one model, so each round sets the file and the profile name again before
// it regenerates. The status must name the problem, the file must stay as written, and the model
// must go on with the new token.
TEST_F(AuthTokenSaveTest, RefusalsAndFailuresAreReportedAndTheNewTokenIsStillHeld) {
  struct Case {
    std::string name;
    std::string file;  // empty: none
    std::string profile;
    std::string status;  // a prefix
    bool fileKept;
  };
  const std::string failed = std::string(kTokenSaveFailedPrefix);
  const Case cases[] = {
      {"a connection from no profile", R"({"runtimes":[{"name":"a","api_base":"http://a.test"}]})", "",
       std::string(kTokenNotSavedStatus), true},
      {"a file that cannot be read is never replaced", "{not json", "local", failed, true},
      {"a profile no longer in the file", R"({"runtimes":[{"name":"a","api_base":"http://a.test"}]})", "gone",
       failed + "runtime \"gone\" not found", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    home.writeProfileFile(c.file);
    m.attachProfile = c.profile;
    regenerate();
    // rfind from position 0 can only match at the start, so this is a prefix test; the rest of the
    // message is left open.
    EXPECT_EQ(m.status.rfind(c.status, 0), 0u) << m.status;
    // A message about a failed save must not show the token itself.
    EXPECT_EQ(m.status.find(kNewToken), std::string::npos);
    // Compared as raw text, so even a rewrite with equal content but other spacing would be
    // noticed.
    EXPECT_EQ(home.profileFile(), c.file);
    // The live settings take the new token although the file did not.
    EXPECT_EQ(m.attachConfig.APIToken, kNewToken);
    EXPECT_EQ(m.authTokenRevealed, kNewToken);
  }
}

TEST_F(AuthTokenSaveTest, AWriteThatFailsIsReported) {
  // A profile file linked to where no folder can be made: it reads as
  // missing, and its write fails.
  std::filesystem::create_directories(std::filesystem::path(home.profilePath()).parent_path());
  // /proc refuses new folders even to root, so the write fails whatever user runs the test.
  std::filesystem::create_symlink("/proc/ozmira-none/runtimes.json", home.profilePath());
  // "local" is the profile that gets created when the file is missing, so the save goes as far as
  // the write instead of ending at a profile that was not found.
  m.attachProfile = "local";
  regenerate();
  EXPECT_EQ(m.status.rfind(kTokenSaveFailedPrefix, 0), 0u) << m.status;
  // As with a refused save, the model holds the new token even though none reached the disk.
  EXPECT_EQ(m.attachConfig.APIToken, kNewToken);
  EXPECT_EQ(m.authTokenRevealed, kNewToken);
}

}  // namespace
}  // namespace ozmira::tui
