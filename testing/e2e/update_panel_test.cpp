// The version and update panel in the real ozmira binary in tmux, against
// the test runtime and a loopback update registry: a check and its report,
// an apply running the registry's installer, its progress and answer on the
// panel's subtitle row, a registry that fails, and a check that finishes
// while another panel is open.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "client/update_test_support.h"
#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using client::updatetest::Answer;
using client::updatetest::catalogueJson;
using nlohmann::json;

class UpdatePanelE2E : public TmuxClientTest {
 protected:
  void startWithRegistry() { start(json::object(), {"OZMIRA_REGISTRY_URL=" + registry.base()}); }
  // The install record the installer left: an older runtime.
  void writeInstallRecord() {
    std::filesystem::create_directories(tmux->dir() + "/.ozmira/code");
    std::ofstream(tmux->dir() + "/.ozmira/code/installed.json")
        << json{{"channel", "stable"}, {"runtime", {{"name", "ozmirad"}, {"version", "1.0.0"}}}}.dump();
  }
  // Goes to the panel's last page until it shows text: a result arriving
  // sends the panel back to its top.
  void expectAtTheEnd(const std::string& text) {
    for (int i = 0; i < 40; ++i) {
      press({"End"});
      auto screen = tmux->capture();
      ASSERT_TRUE(screen);
      if (shows(*screen, text)) return;
      std::this_thread::sleep_for(250ms);
    }
    ADD_FAILURE() << "never showed " << text;
  }
  void serveCatalogue(std::chrono::milliseconds delay = 0ms) {
    Answer latest{200, catalogueJson("stable", "1.2.0", registry.base() + "/install.sh")};
    latest.delay = delay;
    registry.answer("/v1/channels/stable/latest", latest);
  }

  client::updatetest::LoopbackRegistry registry;
};

TEST_F(UpdatePanelE2E, UpdateShowsTheCheckReportAndAAppliesWithTheInstallersOutput) {
  serveCatalogue();
  registry.answer("/install.sh",
                  {200, "echo \"installer got $*\"\necho \"from $OZMIRA_REGISTRY_URL\"\n", "text/x-shellscript"});
  startWithRegistry();
  writeInstallRecord();
  send("/update");
  expectScreen("Version / Update");
  expectScreen("Ozmira Rude update check");
  expectScreen("  registry: " + registry.base());
  expectScreen("Updates available · press a to apply");
  expectAtTheEnd("runtime  ozmirad  current=1.0.0  latest=1.2.0");  // the component rows
  press({"a"});
  expectAtTheEnd("installer got --noninteractive");
  expectScreen("from " + registry.base());
  press({"q"});
  expectScreen("Update applied · restart required");
}

// The panel covers the status line, so an apply's progress and its answer
// take the subtitle's place, where "Updates available · press a to apply"
// stood: a failed one red after "✗" as on the status line, which keeps it.
TEST_F(UpdatePanelE2E, AnApplyAnswersOnTheSubtitleRow) {
  serveCatalogue();
  Answer installer{200, "echo \"installer got $*\"\n", "text/x-shellscript"};
  installer.delay = 1000ms;  // a slow download: the apply is seen under way
  registry.answer("/install.sh", installer);
  startWithRegistry();
  writeInstallRecord();
  send("/update");
  expectSubtitle("Version / Update", "Updates available · press a to apply");
  press({"a"});
  expectSubtitle("Version / Update", "Applying update…");
  expectSubtitle("Version / Update", "Update applied · restart required");

  registry.answer("/install.sh", {200, "echo \"installer broke\"\nexit 3\n", "text/x-shellscript"});
  press({"a"});
  const std::string failed = expectSubtitle("Version / Update", "✗ Update apply failed");
  expectStatusLineAsInPanel(failed, "✗ Update apply failed");
}

TEST_F(UpdatePanelE2E, ARegistryThatFailsShowsItsErrorInTheReport) {
  registry.answer("/v1/channels/stable/latest", {500, "broken\n", "text/plain"});
  startWithRegistry();
  writeInstallRecord();
  send("/version");
  expectScreen("Ozmira Rude build");
  press({"Escape"});
  expectGone("Version / Update");
  expectScreen("Version panel open · press c to check updates");
  send("/version");
  press({"c"});
  expectAtTheEnd("Error: ");
  expectScreen("500");
  press({"Escape"});
  expectScreen("Update check failed");
}

TEST_F(UpdatePanelE2E, ACheckFinishingInAnotherPanelIsOnlyStored) {
  serveCatalogue(1500ms);
  startWithRegistry();
  send("/update");
  expectScreen("working…");
  press({"Escape"});
  expectScreen("Checking updates…");  // the main screen's status line
  // Enter runs no command while the check holds busy; Ctrl+R still opens
  // the sessions panel.
  press({"C-r"});
  expectScreen("Current project sessions are shown first");
  std::this_thread::sleep_for(2500ms);  // the check has finished meanwhile
  auto screen = tmux->capture();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(shows(*screen, "Version / Update")) << *screen;
  EXPECT_TRUE(shows(*screen, "Current project sessions are shown first")) << *screen;
  press({"Escape"});
  expectGone("Current project sessions are shown first");
  expectScreen("Updates available");
  send("/version");
  expectScreen("Ozmira Rude update check");
}

}  // namespace
}  // namespace ozmira::e2e
