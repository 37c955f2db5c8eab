#include "tui/shell/stop_confirm.h"

#include <chrono>

#include <gtest/gtest.h>

#include "term/key.h"
#include "tui/main_keys.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using namespace std::chrono_literals;
using testing_model::Labels;
using testing_model::labels;

constexpr const char* kArmed = "Press Esc again to stop this chain · Esc within 2s confirms";

// The chain in view works; the clock moves only when a test moves it.
class StopConfirmTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  std::chrono::steady_clock::time_point clock = std::chrono::steady_clock::time_point{} + 1h;

  void SetUp() override {
    m.now = [this] { return clock; };
    m.chainID = "c";
    m.working["c"] = true;
  }

  Labels press(std::string_view key) { return labels(handleKey(m, term::makeKey(key))); }
};

TEST_F(StopConfirmTest, ASecondEscInsideTheWindowStopsAndOneAtOrAfterItsEndRearms) {
  struct Case {
    std::chrono::milliseconds gap;
    bool stops;
  };
  const Case cases[] = {{0ms, true}, {1500ms, true}, {1999ms, true}, {2000ms, false}, {2500ms, false}};
  for (const Case& c : cases) {
    m.busy = false;
    m.stopConfirmUntil = {};
    EXPECT_EQ(press("esc"), Labels{});
    EXPECT_EQ(m.status, kArmed);
    EXPECT_EQ(m.stopConfirmUntil, clock + 2s);
    clock += c.gap;
    if (c.stops) {
      EXPECT_EQ(press("esc"), Labels{"stopChain"}) << c.gap.count();
      EXPECT_EQ(m.status, "Stopping current chain...");
      EXPECT_TRUE(m.busy);
      EXPECT_EQ(m.stopConfirmUntil, std::chrono::steady_clock::time_point{});
    } else {
      EXPECT_EQ(press("esc"), Labels{}) << c.gap.count();
      EXPECT_EQ(m.status, kArmed);
      EXPECT_EQ(m.stopConfirmUntil, clock + 2s);  // armed anew from this press
    }
  }
}

TEST_F(StopConfirmTest, AnyOtherMainScreenKeyDisarms) {
  press("esc");
  clock += 500ms;
  press("x");
  EXPECT_EQ(m.stopConfirmUntil, std::chrono::steady_clock::time_point{});
  clock += 500ms;
  EXPECT_EQ(press("esc"), Labels{});  // only arms again
  EXPECT_EQ(m.status, kArmed);
}

TEST_F(StopConfirmTest, AnEscThatDoesNotQualifyDisarmsAndShowsNothing) {
  press("esc");
  m.busy = true;  // busy: refused
  m.status = "working";
  EXPECT_EQ(press("esc"), Labels{});
  EXPECT_EQ(m.status, "working");
  EXPECT_EQ(m.stopConfirmUntil, std::chrono::steady_clock::time_point{});

  m.busy = false;
  press("esc");
  m.working["c"] = false;  // the chain finished meanwhile
  EXPECT_EQ(press("esc"), Labels{});
  EXPECT_EQ(m.stopConfirmUntil, std::chrono::steady_clock::time_point{});

  m.chainID.clear();
  m.working[""] = true;
  m.status = "working";
  EXPECT_EQ(press("esc"), Labels{});  // no chain in view
  EXPECT_EQ(m.status, "working");
}

TEST_F(StopConfirmTest, KeysGivenToAPanelLeaveTheWindowArmed) {
  press("esc");
  const auto until = m.stopConfirmUntil;
  m.mode = modeHelp;
  press("x");
  m.mode = modeMain;
  EXPECT_EQ(m.stopConfirmUntil, until);
  clock += 1s;
  EXPECT_EQ(press("esc"), Labels{"stopChain"});
}

}  // namespace
}  // namespace ozmira::tui
