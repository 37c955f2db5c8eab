/*
 * Runs a table of arguments through the parser, covering blanks, mixed case, synonyms and
 * refusals.
 */
#include "tui/catalog/update_argument.h"

#include <gtest/gtest.h>

namespace ozmira::tui {
namespace {

TEST(ParseUpdateArgument, ActionsAndRefusals) {
  struct Case {
    const char* argument;
    std::optional<std::string> action;
  };
  // A tab between two words refuses like a space does, since only the blanks around the text are
  // trimmed.
  const Case cases[] = {
      {"", "check"},       {"  ", "check"},    {"check", "check"},    {"STATUS", "check"},
      {" apply ", "apply"}, {"Install", "apply"}, {"upgrade", "apply"}, {"apply now", std::nullopt},
      {"check\tnow", std::nullopt}, {"later", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseUpdateArgument(c.argument), c.action) << c.argument;
}

}  // namespace
}  // namespace ozmira::tui
