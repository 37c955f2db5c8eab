#include "client/update_apply.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "client/update_apply_report.h"
#include "client/update_test_support.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using updatetest::LoopbackRegistry;
using updatetest::readText;
using updatetest::ScopedEnv;
using updatetest::TempDir;

TEST(UpdateApply, FirstLine) {
  EXPECT_EQ(firstLine(""), "");
  EXPECT_EQ(firstLine(" \n\t "), "");
  EXPECT_EQ(firstLine("  one  "), "one");
  EXPECT_EQ(firstLine("\n  one \n two"), "one");
  EXPECT_EQ(firstLine("install.sh failed: exit status 3\nline 1\nline 2"), "install.sh failed: exit status 3");
}

TEST(UpdateApply, DefaultApplyTimeoutIsTenMinutes) { EXPECT_EQ(DefaultApplyTimeout(), 10min); }

// A process that has ended: gone, or a zombie its new parent has not
// reaped yet.
bool hasEnded(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::string stat = readText(fmt::format("/proc/{}/stat", pid));
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Every apply here runs with a private home (no install record), temporary
// folder and work folder, against a loopback registry on its own thread.
class ConcurrentUpdateApply : public ::testing::Test {
 protected:
  // Serves body as the registry's install.sh.
  void serveInstaller(const std::string& body) { registry_.answer("/install.sh", {200, body, "text/x-shellscript"}); }

  UpdateApplyOptions options() const {
    UpdateApplyOptions options;
    options.Registry = registry_.base();
    return options;
  }

  // A shell line that appends "name=value" to the record file.
  std::string record(const std::string& name, const std::string& value) const {
    return fmt::format("printf '%s=%s\\n' '{}' \"{}\" >> '{}'\n", name, value, work_ / "record.txt");
  }
  std::string recorded() const { return readText(work_ / "record.txt"); }

  TempDir home_, tmp_, work_;
  ScopedEnv homeEnv_{"HOME", home_.path()};
  ScopedEnv tmpEnv_{"TMPDIR", tmp_.path()};
  ScopedEnv registryEnv_{"OZMIRA_REGISTRY_URL", std::nullopt};
  ScopedEnv channelEnv_{"OZMIRA_CHANNEL", std::nullopt};
  LoopbackRegistry registry_;
};

TEST_F(ConcurrentUpdateApply, HarmlessInstallerSeesItsArgumentsAndEnvironment) {
  ScopedEnv inheritedRegistry("OZMIRA_REGISTRY_URL", "https://inherited.test");
  ScopedEnv inheritedChannel("OZMIRA_CHANNEL", "inherited");
  ScopedEnv other("OZMIRA_TEST_INHERITED", "kept");
  serveInstaller(record("script", "$0") + record("args", "$*") + record("registry", "$OZMIRA_REGISTRY_URL") +
                 record("channel", "$OZMIRA_CHANNEL") + record("other", "$OZMIRA_TEST_INHERITED") +
                 record("mode", "$(stat -c %a \"$0\")") + record("stdin", "$(cat)") +
                 record("stdin device", "$(readlink /proc/self/fd/0)") +
                 "echo 'installing ozmirad 1.5.0'\n"
                 "echo 'a warning' >&2\n"
                 "echo 'installed'\n");
  UpdateApplyOptions opts = options();
  opts.Channel = " beta ";
  auto [result, err] = ApplyUpdate(base::Context::background(), opts);
  ASSERT_FALSE(err) << err->message();
  EXPECT_TRUE(result.OK);
  EXPECT_EQ(result.Error, "");
  EXPECT_TRUE(result.RestartRequired);
  EXPECT_EQ(result.Registry, registry_.base());
  EXPECT_EQ(result.Channel, "beta");
  EXPECT_EQ(result.Method, "install.sh --noninteractive");
  EXPECT_EQ(result.Output, "installing ozmirad 1.5.0\na warning\ninstalled");
  EXPECT_GT(result.Duration, base::Clock::duration::zero());

  std::string text = recorded();
  std::string script = text.substr(7, text.find('\n') - 7);  // after "script="
  EXPECT_TRUE(script.starts_with(tmp_.path() + "/ozmira-install-")) << text;
  EXPECT_EQ(result.Command, "bash " + script + " --noninteractive");
  EXPECT_EQ(text, "script=" + script +
                      "\n"
                      "args=--noninteractive\n"
                      "registry=" +
                      registry_.base() +
                      "\n"
                      "channel=beta\n"
                      "other=kept\n"
                      "mode=700\n"
                      "stdin=\n"
                      "stdin device=/dev/null\n");
  // The downloaded script is gone.
  EXPECT_FALSE(updatetest::exists(script));
  EXPECT_TRUE(tmp_.entries().empty());
  ASSERT_EQ(registry_.seen().size(), 1u);
  EXPECT_EQ(registry_.seen()[0].path, "/install.sh");

  result.Duration = 83456700us;
  EXPECT_EQ(FormatApplyReport(err, result),
            updatetest::applyReportHead(registry_.base(), "beta") +
            "  duration: 1m23.457s\n"
            "  status:   ok\n"
            "  restart:  required\n"
            "  next:     Exit the TUI, restart ozmirad, then reopen to load new binaries\n"
            "  output:\n"
            "    installing ozmirad 1.5.0\n"
            "    a warning\n"
            "    installed");
}

TEST_F(ConcurrentUpdateApply, RegistryAndChannelComeFromTheInstallRecord) {
  home_.write(".ozmira/code/installed.json",
              fmt::format(R"({{"registry": "{}/", "channel": "nightly"}})", registry_.base()));
  serveInstaller(record("registry", "$OZMIRA_REGISTRY_URL") + record("channel", "$OZMIRA_CHANNEL"));
  auto [result, err] = ApplyUpdate(base::Context::background(), {});
  ASSERT_FALSE(err) << err->message();
  EXPECT_EQ(result.Registry, registry_.base());
  EXPECT_EQ(result.Channel, "nightly");
  EXPECT_EQ(recorded(), "registry=" + registry_.base() + "\nchannel=nightly\n");
}

TEST_F(ConcurrentUpdateApply, LocalScriptRunsUnchangedAndStays) {
  std::string script = work_.write("my install.sh", record("args", "$*") + "echo local\n");
  UpdateApplyOptions opts = options();
  opts.ScriptPath = "  " + script + " ";
  auto [result, err] = ApplyUpdate(base::Context::background(), opts);
  ASSERT_FALSE(err) << err->message();
  EXPECT_TRUE(result.OK);
  EXPECT_EQ(result.Command, "bash " + script + " --noninteractive");
  EXPECT_EQ(result.Output, "local");
  EXPECT_EQ(recorded(), "args=--noninteractive\n");
  EXPECT_TRUE(updatetest::exists(script));
  EXPECT_TRUE(registry_.seen().empty());
}

TEST_F(ConcurrentUpdateApply, MissingInstallerRunsNothing) {
  auto [result, err] = ApplyUpdate(base::Context::background(), options());
  std::string want = "download install.sh: GET " + registry_.base() + "/install.sh: status 404";
  EXPECT_FALSE(result.OK);
  EXPECT_EQ(result.Error, want);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->message(), want);
  EXPECT_EQ(result.Command, "");
  EXPECT_EQ(result.Output, "");
  EXPECT_TRUE(tmp_.entries().empty());

  result.Duration = 850ms;
  EXPECT_EQ(FormatApplyReport(err, result),
            updatetest::applyReportHead(registry_.base(), "stable") +
            "  duration: 850ms\n"
            "  status:   failed\n"
            "  error:    " + want);
}

TEST_F(ConcurrentUpdateApply, SlowDownloadEndsAtTheClientLimit) {
  registry_.answer("/install.sh", {200, "echo late\n", "text/plain", true});
  UpdateApplyOptions opts = options();
  opts.HTTPClient = DownloadClient{300ms};
  auto [result, err] = ApplyUpdate(base::Context::background(), opts);
  EXPECT_EQ(result.Error,
            "download install.sh: Get \"" + registry_.base() + "/install.sh\": client timeout exceeded");
  ASSERT_TRUE(err);
  EXPECT_EQ(result.Command, "");
  EXPECT_TRUE(tmp_.entries().empty());
}

TEST_F(ConcurrentUpdateApply, FailingInstallerKeepsItsOutput) {
  serveInstaller("for i in $(seq 1 20); do echo \"line $i\"; done\nexit 3\n");
  auto [result, err] = ApplyUpdate(base::Context::background(), options());
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += fmt::format("{}line {}", i == 1 ? "" : "\n", i);
  EXPECT_FALSE(result.OK);
  EXPECT_EQ(result.Output, lines);
  EXPECT_EQ(result.Error, "install.sh failed: exit status 3\n" + lines);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->message(), "install.sh failed: exit status 3");
  EXPECT_TRUE(tmp_.entries().empty());

  result.Duration = 45200ms;
  EXPECT_EQ(FormatApplyReport(err, result),
            updatetest::applyReportHead(registry_.base(), "stable") +
            "  duration: 45.2s\n"
            "  status:   failed\n"
            "  error:    install.sh failed: exit status 3\n"
            "  output:\n"
            "    line 13\n    line 14\n    line 15\n    line 16\n"
            "    line 17\n    line 18\n    line 19\n    line 20");
}

TEST_F(ConcurrentUpdateApply, OutputKeepsTheLast8000Bytes) {
  serveInstaller("echo; for i in $(seq 1 2000); do printf 'line%04d\\n' $i; done; echo '  '\n");
  auto [result, err] = ApplyUpdate(base::Context::background(), options());
  ASSERT_FALSE(err) << err->message();
  std::string all;
  for (int i = 1; i <= 2000; ++i) all += fmt::format("{}line{:04}", i == 1 ? "" : "\n", i);
  ASSERT_EQ(result.Output.size(), 8000u);
  EXPECT_EQ(result.Output, all.substr(all.size() - 8000));
}

TEST_F(ConcurrentUpdateApply, MissingBashIsARunFailure) {
  serveInstaller("echo never\n");
  ScopedEnv path("PATH", work_.path());
  auto [result, err] = ApplyUpdate(base::Context::background(), options());
  EXPECT_FALSE(result.OK);
  EXPECT_EQ(result.Error, "install.sh failed: exec: \"bash\": executable file not found in $PATH");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->message(), result.Error);
  EXPECT_TRUE(result.Command.starts_with("bash " + tmp_.path() + "/ozmira-install-")) << result.Command;
  EXPECT_TRUE(tmp_.entries().empty());
}

TEST_F(ConcurrentUpdateApply, HangingInstallerIsKilledWithItsChildrenAtTheDeadline) {
  serveInstaller(fmt::format("sleep 300 &\n"
                             "echo $! > '{0}.tmp' && mv '{0}.tmp' '{0}'\n"
                             "echo $$ > '{1}.tmp' && mv '{1}.tmp' '{1}'\n"
                             "echo waiting\n"
                             "wait\n",
                             work_ / "child.pid", work_ / "bash.pid"));
  auto [result, err] = ApplyUpdate(base::Context::background().withTimeout(3s), options());
  EXPECT_FALSE(result.OK);
  // What the installer wrote before it was killed stays in the report.
  EXPECT_EQ(result.Output, "waiting");
  // The run failed by the kill, and says so as a killed run does.
  EXPECT_EQ(result.Error, "install.sh failed: signal: killed\nwaiting");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->message(), "install.sh failed: signal: killed");
  EXPECT_TRUE(err->is(base::ErrorKind::DeadlineExceeded));
  EXPECT_TRUE(tmp_.entries().empty());

  ASSERT_TRUE(updatetest::exists(work_ / "child.pid")) << "the installer did not start its child in time";
  ASSERT_TRUE(updatetest::exists(work_ / "bash.pid"));
  for (const char* name : {"bash.pid", "child.pid"}) {
    pid_t pid = std::stoi(readText(work_ / name));
    // The orphaned child is reaped by whoever adopts it; allow for that.
    auto until = std::chrono::steady_clock::now() + 10s;
    while (!hasEnded(pid) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(hasEnded(pid)) << name << " " << pid;
  }
}

// A plain-http registry that is not on this machine is refused before any
// request; nothing is downloaded or run. Resolving "registry.invalid" would
// fail anyway, so the refusal's own text proves no request was tried.
TEST_F(ConcurrentUpdateApply, PlainHttpRegistryElsewhereIsRefused) {
  std::string marker = work_ / "ran";
  std::string script = work_.write("install.sh", "touch '" + marker + "'\n");
  struct Case {
    std::string name;
    std::string registryOption, scriptPath, record, env;
    std::string registry;
  } cases[] = {
      {"option", "http://registry.invalid", "", "", "", "http://registry.invalid"},
      {"option with a local script", "http://registry.invalid/", script, "", "", "http://registry.invalid"},
      {"install record", "", "", R"({"registry": "http://mirror.invalid:8080"})", "", "http://mirror.invalid:8080"},
      {"environment", "", "", "", "http://10.1.2.3", "http://10.1.2.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string recordPath = home_ / ".ozmira/code/installed.json";
    std::filesystem::remove(recordPath);
    if (!c.record.empty()) home_.write(".ozmira/code/installed.json", c.record);
    ScopedEnv env("OZMIRA_REGISTRY_URL", c.env.empty() ? std::nullopt : std::optional(c.env));
    UpdateApplyOptions opts;
    opts.Registry = c.registryOption;
    opts.ScriptPath = c.scriptPath;
    auto [result, err] = ApplyUpdate(base::Context::background(), opts);
    std::string want = "refusing to download and run install.sh from " + c.registry +
                       ": the registry must use https or a loopback address";
    EXPECT_FALSE(result.OK);
    EXPECT_EQ(result.Registry, c.registry);
    EXPECT_EQ(result.Error, want);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->message(), want);
    EXPECT_EQ(result.Command, "");
    EXPECT_FALSE(updatetest::exists(marker));
    EXPECT_TRUE(tmp_.entries().empty());

    result.Duration = {};
    EXPECT_EQ(FormatApplyReport(err, result), updatetest::applyReportHead(c.registry, "stable") +
                                              "  status:   failed\n"
                                              "  error:    " + want);
  }
  EXPECT_TRUE(registry_.seen().empty());
}

}  // namespace
}  // namespace ozmira::client
