/*
 * Guards the deadline table against repeated names, deadlines of zero or less, and a changed
 * number of rows.
 */
#include "protocol/methods.h"

#include <gtest/gtest.h>

#include <set>

namespace ozmira::protocol {
namespace {

TEST(Methods, TableNamesEveryMethodOnce) {
  std::set<std::string_view> names;
  for (const auto& entry : kMethodDeadlines) {
    // insert reports false for a name already present, so a repeated row is named in the failure.
    EXPECT_TRUE(names.insert(entry.method).second) << entry.method;
    EXPECT_GT(entry.deadline.count(), 0) << entry.method;
  }
  // 27 fixed methods and the three plugin actions.
  EXPECT_EQ(names.size(), 30u);
  for (std::string_view action : {kMethodPluginsEnable, kMethodPluginsDisable, kMethodPluginsReload}) {
    EXPECT_TRUE(action.starts_with(kMethodPluginActionPrefix)) << action;
  }
}

}  // namespace
}  // namespace ozmira::protocol
