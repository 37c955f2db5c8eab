/*
 * Drives the runtimes panel through its key, mouse and wheel handlers and reads the drawn screen
 * back as cells. The fixture stores two profiles beside the local one, giving the order local,
 * work, box that the row and index numbers in the tests depend on. Results are read from the
 * model's selection, status and mode, and from the labels of returned commands.
 */
#include "tui/catalog/runtime_panel.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "tui/catalog/runtime_store_use.h"
#include "tui/catalog/runtime_test_support.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using testing_cells::rectRows;
using testing_runtime::runtime;

class RuntimePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.width = 80;
    m.height = 24;
    // The attach settings go in before the first save, because the reload inside it fills the
    // local profile from them.
    m.attachAPIBase = "http://127.0.0.1:8000";
    m.attachSocket = "/run/o.sock";
    client::Runtime box = runtime("box", "");
    box.SSHHost = "host.test";
    box.SSHUser = "me";
    client::Runtime work = runtime("work", "https://w.test");
    work.SocketPath = "tcp://w.test:7000";  // its own: a profile without one is never switched to
    // Saved without use, so local stays active. Each save also moves the selection to its profile,
    // which is why the panel is opened last, back on index 0.
    saveRuntimeEntry(m, work, false);
    saveRuntimeEntry(m, box, false);
    openRuntimePanel(m);
  }

  std::vector<std::string> body() {
    // The body starts 3 columns and 5 rows inside the panel. Eight rows cover the count, the blank
    // and three profiles of two lines; the size must match the one in SetUp.
    const modalRect rect = runtimeModalGeometryFor(80, 24);
    return rectRows(text::decodeCells(runtimeModalView(m)), rect.left + 3, rect.top + 5, rect.width - 6, 8);
  }
  Labels key(const std::string& name) { return labels(handleRuntimeKey(m, term::makeKey(name))); }

  testing_runtime::TemporaryHome home;
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(RuntimePanelTest, RowsAndMetaLines) {
  const std::vector<std::string> rows = body();
  EXPECT_EQ(rows[0].rfind("3 runtime(s) · active local", 0), 0u) << rows[0];
  EXPECT_EQ(rows[2].rfind("● local", 0), 0u) << rows[2];
  EXPECT_EQ(rows[3].rfind("    " + m.runtimeStore.Runtimes[0].DisplayMeta(), 0), 0u) << rows[3];
  EXPECT_EQ(rows[4].rfind("  work ", 0), 0u) << rows[4];
  EXPECT_EQ(rows[6].rfind("  box  ssh ", 0), 0u) << rows[6];  // no tunnel running: no port
  const text::CellGrid grid = text::decodeCells(runtimeModalView(m));
  const modalRect rect = runtimeModalGeometryFor(80, 24);
  // Body row 2 is the first profile's name line, hence 5 + 2 rows below the panel's top.
  EXPECT_NE(grid.at(rect.top + 7, rect.left + 3).background, text::SgrColor());  // the selected row
}

TEST_F(RuntimePanelTest, KeysMoveAddAndRemove) {
  key("k");
  EXPECT_EQ(m.runtimeIndex, 2);  // wraps
  key("j");
  EXPECT_EQ(m.runtimeIndex, 0);
  key("G");
  EXPECT_EQ(m.runtimeIndex, 2);
  key("g");
  EXPECT_EQ(m.runtimeIndex, 0);
  key("d");  // the active one, while others exist
  EXPECT_EQ(m.status, "cannot remove active runtime \"local\"; switch first with /runtime use <name>");
  key("end");
  key("x");
  EXPECT_EQ(m.status, "Removed runtime box");
  EXPECT_EQ(m.runtimeStore.Runtimes.size(), 2u);
  // Box was at index 2; with two profiles left, the selection is clamped to 1, which is work.
  EXPECT_EQ(m.runtimeIndex, 1);
  key("r");
  EXPECT_EQ(m.status, "Runtimes refreshed");
  EXPECT_EQ(key("t"), Labels{"runtimeHealth"});
  EXPECT_EQ(m.status, "Testing runtime work...");
  // Cleared by hand, since the test's health check never reports back here to end the busy state.
  m.busy = false;
  EXPECT_EQ(key(" "), Labels{"runtimeHealth"});
  EXPECT_EQ(m.status, "Connecting runtime work...");
  key("s");
  EXPECT_EQ(m.mode, modeRuntimeForm);
  EXPECT_EQ(m.runtimeFormKind, "ssh");
  m.mode = modeRuntime;
  key("q");
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(RuntimePanelTest, ClicksSelectThenUse) {
  const modalRect rect = runtimeModalGeometryFor(80, 24);
  EXPECT_EQ(labels(handleRuntimeMouse(m, rect, 1)), Labels{});  // the line under the count
  // (5 - 2) / 2 is 1, so the meta line selects work; row 4 below belongs to the same profile and
  // therefore uses it.
  EXPECT_EQ(labels(handleRuntimeMouse(m, rect, 5)), Labels{});  // the second profile's meta line
  EXPECT_EQ(m.runtimeIndex, 1);
  EXPECT_EQ(labels(handleRuntimeMouse(m, rect, 4)), Labels{"runtimeHealth"});  // the selected one: use
  // (12 - 2) / 2 is 5, beyond the three profiles.
  EXPECT_EQ(labels(handleRuntimeMouse(m, rect, 12)), Labels{});  // past the list
  handleRuntimeWheel(m, +3);
  EXPECT_EQ(m.runtimeIndex, 2);
}

TEST_F(RuntimePanelTest, TheWindowFitsTheFrame) {
  EXPECT_EQ(runtimeWindowSize(24), 7);
  EXPECT_EQ(runtimeWindowSize(18), 4);
  EXPECT_EQ(runtimeWindowSize(9), 1);
  // The capped panel is centred: (200 - 96) / 2 is 52 and (60 - 24) / 2 is 18.
  EXPECT_EQ(runtimeModalGeometryFor(200, 60), (modalRect{52, 18, 96, 24}));
}

}  // namespace
}  // namespace ozmira::tui
