// The API token row of the settings panel in the real ozmira binary in
// tmux: its status, a copy through a stand-in clipboard program (the bytes
// it gets are the token) and one without any, each answered inside the
// panel, a confirmed regeneration written into the profile the connection
// came from, and a profile file that cannot be written. The token itself
// never reaches the screen.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/e2e_support.h"
#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

constexpr const char* kToken = "tok-secret-a1b2c3";
constexpr const char* kRotated = "tok-rotated-d4e5f6";

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class AuthTokenE2E : public TmuxClientTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ozmira-token-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(dir_ + "/home/.ozmira/code");
    std::filesystem::create_directories(dir_ + "/bin");
    // wl-copy as a stand-in: what it is given lands in a file.
    const std::string copy = dir_ + "/bin/wl-copy";
    std::ofstream(copy) << "#!/bin/sh\ncat > '" << copiedFile() << "'\n";
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The client with `path` as its search path; by default the stand-in
  // clipboard's folder before ours.
  void startClient(std::string path = "") {
    if (path.empty()) path = dir_ + "/bin:" + std::getenv("PATH");
    const json status = {{"configured", true}, {"required", false}, {"token_preview", "tok-…c3"},
                         {"token", kToken},    {"source", "env"},   {"persist_available", false}};
    const json rotated = {{"ok", true},  {"token", kRotated}, {"token_preview", "tok-…f6"},
                          {"configured", true}, {"persisted", false}};
    start({{"methods",
            {{"config.schema", {{"result", {{"modules", json::array()}}}}},
             {"auth.token.status", {{"result", status}}},
             {"auth.token.regenerate", {{"result", rotated}}}}}},
          {"HOME=" + dir_ + "/home", "PATH=" + path});
  }

  std::string profileFile() const { return dir_ + "/home/.ozmira/code/runtimes.json"; }
  std::string copiedFile() const { return dir_ + "/copied"; }

  // The screen as it is now holds neither the token nor the new one.
  void expectNoToken() {
    auto screen = tmux->capture();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(shows(*screen, kToken)) << *screen;
    EXPECT_FALSE(shows(*screen, kRotated)) << *screen;
    EXPECT_FALSE(shows(*screen, "tok-secret")) << *screen;
  }

  std::string dir_;
};

TEST_F(AuthTokenE2E, TheRowShowsItsStateAndCCopiesTheToken) {
  startClient();
  press({"C-g"});
  expectScreen("Ozmira Settings");
  expectScreen("SET · tok-…c3");
  expectScreen("API auth token ready · press c/enter to copy · g regenerates");
  // Asked for on opening, and again once the schema is in.
  for (const json& request : requests("auth.token.status")) EXPECT_EQ(request["params"], (json{{"reveal", true}}));
  expectNoToken();
  press({"c"});
  auto copied = tmux->waitFor([&](const std::string&) { return fileText(copiedFile()) == kToken; });
  ASSERT_TRUE(copied) << fileText(copiedFile());
  expectNoToken();
  press({"Escape"});
  expectScreen("Copied API auth token · wl-copy");
  expectNoToken();
}

// The settings panel covers the status line, so a copy's answer shows on
// its subtitle row: the clipboard program that took the token, or, with no
// clipboard program to be found, why nothing was copied, red after "✗" as
// on the status line, which keeps it.
TEST_F(AuthTokenE2E, ACopyAnswersInsideThePanel) {
  startClient();
  press({"C-g"});
  expectScreen("SET · tok-…c3");
  expectScreen("API auth token ready · press c/enter to copy · g regenerates");
  press({"c"});
  expectSubtitle("Ozmira Settings", "Copied API auth token · wl-copy");
  press({"Down"});  // the panel's next key gives the row back to the panel
  expectSubtitle("Ozmira Settings", "API auth token ready · press c/enter to copy · g regenerates");
}

TEST_F(AuthTokenE2E, ACopyWithoutAClipboardSaysWhyInsideThePanel) {
  std::filesystem::create_directories(dir_ + "/nothing");
  startClient(dir_ + "/nothing");
  press({"C-g"});
  expectScreen("SET · tok-…c3");
  expectScreen("API auth token ready · press c/enter to copy · g regenerates");
  press({"c"});
  const std::string failed = expectSubtitle("Ozmira Settings", "✗ Copy failed: clipboard unavailable: wl-copy: ");
  expectNoToken();
  expectStatusLineAsInPanel(failed, "✗ Copy failed: clipboard unavailable: ");
}

TEST_F(AuthTokenE2E, GThenGRegeneratesIntoTheConnectedProfile) {
  // The client starts from the active profile "alpha" (the default API
  // base, no token); "beta" is another runtime's.
  const std::string beta = R"({"name":"beta","api_base":"http://10.9.8.7:9000","api_token":"beta-token"})";
  std::ofstream(profileFile()) << R"({"active":"alpha","runtimes":[{"name":"alpha","api_base":)"
                               << R"("http://127.0.0.1:8000"},)" << beta << "]}";
  startClient();
  press({"C-g"});
  expectScreen("SET · tok-…c3");
  press({"g"});
  expectScreen("Regenerate API auth token? g/enter confirms · esc cancels");  // the key's own text, in the panel
  EXPECT_TRUE(requests("auth.token.regenerate").empty());
  press({"g"});
  auto written = tmux->waitFor([&](const std::string&) { return shows(fileText(profileFile()), kRotated); });
  ASSERT_TRUE(written) << fileText(profileFile());
  EXPECT_EQ(requests("auth.token.regenerate").size(), 1u);
  const json store = json::parse(fileText(profileFile()));
  EXPECT_EQ(store["active"], "alpha");
  ASSERT_EQ(store["runtimes"].size(), 2u);
  EXPECT_EQ(store["runtimes"][0]["name"], "alpha");
  EXPECT_EQ(store["runtimes"][0]["api_token"], kRotated);
  EXPECT_EQ(store["runtimes"][1], json::parse(beta));
  struct stat info {};
  ASSERT_EQ(::stat(profileFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  expectNoToken();
  press({"Escape"});
  expectScreen("API auth token regenerated · synced local attach token · press c to copy");
  expectNoToken();
}

TEST_F(AuthTokenE2E, AProfileFileThatCannotBeWrittenGivesTheFailure) {
  // The tests run as root, for whom a read-only mode stops no write: the
  // profile file leads where no file can be made instead.
  std::filesystem::create_symlink("/proc/ozmira-none/runtimes.json", profileFile());
  startClient();
  press({"C-g"});
  expectScreen("SET · tok-…c3");
  press({"g", "Enter"});
  auto sent = tmux->waitFor([&](const std::string&) { return requests("auth.token.regenerate").size() == 1; });
  ASSERT_TRUE(sent) << sent.error().message();
  press({"Escape"});
  expectScreen("Token regenerated but runtime save failed: ");
  expectNoToken();
  EXPECT_FALSE(std::filesystem::exists(profileFile()));
}

}  // namespace
}  // namespace ozmira::e2e
