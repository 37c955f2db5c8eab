#include "client/update_apply_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;

UpdateApplyResult applied() {
  UpdateApplyResult result;
  result.Registry = "https://updates.test";
  result.Channel = "stable";
  return result;
}

// The lines a report of applied() begins with.
const std::string kAppliedHead = updatetest::applyReportHead("https://updates.test", "stable");

TEST(UpdateApplyReport, SuccessWithoutOutputEndsWithTheNextLine) {
  UpdateApplyResult result = applied();
  result.OK = true;
  result.Output = " \n ";
  result.Duration = 2min;
  EXPECT_EQ(FormatApplyReport(std::nullopt, result),
            kAppliedHead +
            "  duration: 2m0s\n"
            "  status:   ok\n"
            "  restart:  required\n"
            "  next:     Exit the TUI, restart ozmirad, then reopen to load new binaries");
}

TEST(UpdateApplyReport, SuccessWithoutRestartAndEmptyFields) {
  UpdateApplyResult result;
  result.OK = true;
  result.RestartRequired = false;
  result.Method = "";
  EXPECT_EQ(FormatApplyReport(std::nullopt, result),
            "Ozmira Rude update apply\n"
            "  registry: —\n"
            "  channel:  —\n"
            "  status:   ok");
}

TEST(UpdateApplyReport, ErrorTextFallsBackToTheReturnedError) {
  UpdateApplyResult result = applied();
  result.Error = "  ";
  EXPECT_EQ(FormatApplyReport(base::Error("first\nsecond"), result),
            kAppliedHead +
            "  status:   failed\n"
            "  error:    first");
  EXPECT_EQ(FormatApplyReport(std::nullopt, result),
            kAppliedHead +
            "  status:   failed");
}

TEST(UpdateApplyReport, OutputLinesAreTheLastEight) {
  UpdateApplyResult result = applied();
  result.OK = true;
  result.RestartRequired = false;
  result.Output = "\n a\n\nb\n";
  EXPECT_EQ(FormatApplyReport(std::nullopt, result),
            kAppliedHead +
            "  status:   ok\n"
            "  output:\n"
            "    a\n"
            "    \n"
            "    b");
}

TEST(UpdateApplyReport, DurationForms) {
  struct Case {
    std::chrono::nanoseconds duration;
    std::string line;  // empty: no duration line
  } cases[] = {
      {83456700us, "  duration: 1m23.457s"},
      {120s, "  duration: 2m0s"},
      {45200ms, "  duration: 45.2s"},
      {3605s, "  duration: 1h0m5s"},
      {850ms, "  duration: 850ms"},
      {850400us, "  duration: 850ms"},
      {999600us, "  duration: 1s"},
      {400us, "  duration: 0s"},
      {500us, "  duration: 1ms"},
      {0ns, ""},
      {-5s, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration.count());
    UpdateApplyResult result = applied();
    result.Duration = std::chrono::duration_cast<base::Clock::duration>(c.duration);
    std::string report = FormatApplyReport(std::nullopt, result);
    size_t at = report.find("  duration:");
    if (c.line.empty()) {
      EXPECT_EQ(at, std::string::npos) << report;
    } else {
      ASSERT_NE(at, std::string::npos) << report;
      EXPECT_EQ(report.substr(at, report.find('\n', at) - at), c.line);
    }
  }
}

TEST(UpdateApplyReport, RegistryPasswordIsNotShown) {
  UpdateApplyResult result = applied();
  result.Registry = "https://me:secret@updates.test";
  std::string report = FormatApplyReport(std::nullopt, result);
  EXPECT_NE(report.find("  registry: https://me:xxxxx@updates.test\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace ozmira::client
