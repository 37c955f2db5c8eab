/*
 * Runs the flag parser over a small tool with two text flags and one yes/no flag, and compares the
 * results with tables. parseArgs builds a new flag set and new targets for each case, so no case
 * sees what another one left behind. The success table checks the targets; the error table and the
 * help test also check the text meant for the user. The last test builds a set of its own and
 * looks at the usage text alone.
 */
#include "client/flags.h"

#include <gtest/gtest.h>

namespace ozmira::client {
namespace {

// A flag set with one text flag, one text flag with a secret default and one
// yes/no flag, as a table case parses it.
struct Parsed {
  // These initial values are also the declared defaults, so "anon" in a result means that no flag
  // wrote to the target.
  std::string name = "anon";
  // Not empty, so the usage would show it if the flag were not declared Secret; kToolUsage has no
  // such text.
  std::string token = "s3cret";
  bool quiet = false;
  std::expected<void, FlagError> result;
};

Parsed parseArgs(std::vector<std::string> args) {
  Parsed p;
  FlagSet flags("tool");
  flags.text("name", &p.name, "who to greet");
  flags.text("token", &p.token, "access token", FlagSet::Default::Secret);
  flags.yesNo("quiet", &p.quiet, "say less");
  // The set holds pointers into p, so parsing has to be finished before p is returned.
  p.result = flags.parse(args);
  return p;
}

// The flags are declared as name, token, quiet but listed as name, quiet, token, so this text also
// pins the sorting.
constexpr std::string_view kToolUsage =
    "Usage of tool:\n"
    "  -name string\n"
    "    \twho to greet (default \"anon\")\n"
    "  -quiet\n"
    "    \tsay less\n"
    "  -token string\n"
    "    \taccess token\n";

struct ValueCase {
  std::vector<std::string> args;
  std::string name;
  bool quiet;
};

TEST(FlagSet, AcceptsEveryFlagForm) {
  const ValueCase cases[] = {
      {{}, "anon", false},
      {{"-name", "bo"}, "bo", false},
      {{"--name", "bo"}, "bo", false},
      {{"-name=bo"}, "bo", false},
      {{"--name=bo"}, "bo", false},
      {{"-name="}, "", false},
      {{"-name=a=b"}, "a=b", false},
      {{"-name", "-quiet"}, "-quiet", false},  // the next argument is the value, whatever it looks like
      {{"-name", "a", "-name", "b"}, "b", false},
      {{"-quiet"}, "anon", true},
      {{"--quiet"}, "anon", true},
      {{"-quiet=true"}, "anon", true},
      {{"-quiet=1"}, "anon", true},
      {{"-quiet=t"}, "anon", true},
      {{"-quiet=T"}, "anon", true},
      {{"-quiet=TRUE"}, "anon", true},
      {{"-quiet=True"}, "anon", true},
      {{"-quiet", "-quiet=false"}, "anon", false},
      {{"-quiet", "-quiet=0"}, "anon", false},
      {{"-quiet", "-quiet=f"}, "anon", false},
      {{"-quiet", "-quiet=F"}, "anon", false},
      {{"-quiet", "-quiet=FALSE"}, "anon", false},
      {{"-quiet", "-quiet=False"}, "anon", false},
      // A bare yes/no flag takes no next argument: "false" ends the flags.
      {{"-quiet", "false", "-name", "x"}, "anon", true},
      // Parsing stops at the first non-flag, at "-" alone and after "--".
      {{"file", "-name", "x"}, "anon", false},
      {{"-", "-name", "x"}, "anon", false},
      {{"-quiet", "--", "-name", "x", "-bogus"}, "anon", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Parsed p = parseArgs(c.args);
    // Stops the test at a failing case; the error is read only then, as a successful result holds
    // none.
    ASSERT_TRUE(p.result.has_value()) << p.result.error().message;
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.quiet, c.quiet);
  }
}

struct ErrorCase {
  std::vector<std::string> args;
  std::string message;
};

// An undefined flag is reported with one dash and without its value, so "--bogus=1" gives
// "-bogus". A malformed one is repeated as typed, as in "--=x".
TEST(FlagSet, ReportsEachErrorWithTheUsage) {
  const ErrorCase cases[] = {
      {{"-bogus"}, "flag provided but not defined: -bogus"},
      {{"--bogus=1"}, "flag provided but not defined: -bogus"},
      {{"-Name", "x"}, "flag provided but not defined: -Name"},
      {{"-name"}, "flag needs an argument: -name"},
      {{"-quiet", "--name"}, "flag needs an argument: -name"},
      {{"-quiet=yes"}, R"(invalid boolean value "yes" for -quiet: parse error)"},
      {{"-quiet="}, R"(invalid boolean value "" for -quiet: parse error)"},
      {{"---name"}, "bad flag syntax: ---name"},
      {{"-=x"}, "bad flag syntax: -=x"},
      {{"--=x"}, "bad flag syntax: --=x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Parsed p = parseArgs(c.args);
    ASSERT_FALSE(p.result.has_value());
    EXPECT_EQ(p.result.error().message, c.message);
    EXPECT_EQ(p.result.error().output, c.message + "\n" + std::string(kToolUsage));
  }
}

TEST(FlagSet, HelpPrintsTheUsageAlone) {
  for (const char* arg : {"-h", "--h", "-help", "--help", "-help=1"}) {
    SCOPED_TRACE(arg);
    // The request stands between two valid flags, which shows that the earlier one took effect and
    // the later one was never reached.
    Parsed p = parseArgs({"-quiet", arg, "-name", "late"});
    ASSERT_FALSE(p.result.has_value());
    EXPECT_EQ(p.result.error().message, "flag: help requested");
    EXPECT_EQ(p.result.error().output, kToolUsage);
    EXPECT_TRUE(p.quiet);  // flags before the request were applied
    EXPECT_EQ(p.name, "anon");
  }
}

TEST(FlagSet, UsageSortsByNameAndShowsOnlyNonEmptyDefaults) {
  // The quotes and the line feed have to come out as escapes, so the default stays on one usage
  // line.
  std::string text = "\"quoted\"\n";
  std::string empty;
  // A yes/no default is shown only when true; kToolUsage covers the false one.
  bool on = true;
  FlagSet flags("x");
  flags.text("zeta", &empty, "no default");
  flags.text("alpha", &text, "quoted default");
  flags.yesNo("beta", &on, "on by default");
  EXPECT_EQ(flags.usage(),
            "Usage of x:\n"
            "  -alpha string\n"
            "    \tquoted default (default \"\\\"quoted\\\"\\n\")\n"
            "  -beta\n"
            "    \ton by default (default \"true\")\n"
            "  -zeta string\n"
            "    \tno default\n");
}

}  // namespace
}  // namespace ozmira::client
