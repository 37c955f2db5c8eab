// The status line's text counts every time it is set, whatever it is set
// from and even to the words it held; appending and reading do not count.
#include "tui/state/status_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace ozmira::tui {
namespace {

// std::function gives lambdas of different types one field, so each way of setting the text is a
// row of the table. A new way to set it needs only one more row, with the text and the count it
// must leave.
TEST(StatusText, EverySettingCounts) {
  const std::string held = "Saved";
  const struct {
    const char* name;
    std::function<void(statusText&)> change;
    std::string text;
    uint64_t sets;
  } cases[] = {
      {"a literal", [](statusText& s) { s = "Refreshing plugins..."; }, "Refreshing plugins...", 1},
      {"a string", [&](statusText& s) { s = held; }, "Saved", 1},
      {"a string built in place", [](statusText& s) { s = std::string("Copied ") + "token"; }, "Copied token", 1},
      {"a view", [](statusText& s) { s = std::string_view("Ready when you are"); }, "Ready when you are", 1},
      {"the same words twice",
       [](statusText& s) {
         s = "Provider name and API base are required";
         s = "Provider name and API base are required";
       },
       "Provider name and API base are required", 2},
      {"cleared", [](statusText& s) { s.clear(); }, "", 1},
      {"appended to, which sets nothing new", [](statusText& s) { s += " · tunnel :9"; }, " · tunnel :9", 0},
  };
  for (const auto& c : cases) {
    // Names the case in a failure, since the checks below are shared by the whole table.
    SCOPED_TRACE(c.name);
    // A new object per case keeps the counts apart; its default construction must itself count as
    // no setting.
    statusText status;
    EXPECT_EQ(status.sets(), 0u);
    c.change(status);
    EXPECT_EQ(status, c.text);
    EXPECT_EQ(status.sets(), c.sets);
  }
}

TEST(StatusText, ReadsAndPrintsAsItsText) {
  statusText status;
  status = "Plugin action failed: plugin is locked";
  EXPECT_TRUE(status.starts_with("Plugin action failed: "));
  // "Plugin action failed: " takes 22 characters and "plugin is " another 10, so "locked" starts
  // at 32.
  EXPECT_EQ(status.find("locked"), 32u);
  const std::string& text = status;
  EXPECT_EQ(text, "Plugin action failed: plugin is locked");
  std::ostringstream printed;
  // PrintTo is the hook GoogleTest prints values with, so a failed comparison shows the quoted
  // text.
  PrintTo(status, &printed);
  EXPECT_EQ(printed.str(), "\"Plugin action failed: plugin is locked\"");
}

}  // namespace
}  // namespace ozmira::tui
