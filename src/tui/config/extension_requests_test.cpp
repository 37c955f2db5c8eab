/*
 * Runs the request commands against a peer socket and checks both directions: the method and
 * parameters that go out, and the message made from the reply. A command waits for its answer, so
 * it runs on a second thread while the test thread reads the request and sends the reply. The
 * commands built without a transport are the exception and run directly on the test thread.
 */
#include "tui/config/extension_requests.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "base/json.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

// Google Test builds a fresh fixture for each test, so no request or reply carries over from one
// test to the next.
class ExtensionRequestsTest : public ::testing::Test {
 protected:
  // Runs cmd against the peer, which answers with `reply` (a result or an
  // error member).
  template <typename Msg>
  Msg exchange(term::Cmd cmd, const std::string& reply) {
    // On this thread run() would wait for a reply that nobody is free to send. Capturing cmd by
    // reference is fine because running.get() finishes before cmd goes out of scope.
    auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
    auto request = base::json::parse(peer.readLine());
    EXPECT_TRUE(request.has_value());
    // The request's own id is echoed so that the reply is matched to it. The reply text is spliced
    // in as a bare member: "result":{} becomes {"id":"...","result":{}}, so callers pass it
    // without outer braces.
    peer.send(R"({"id":")" + (*request)["id"].get<std::string>() + R"(",)" + reply + "}");
    // The cast throws std::bad_any_cast when the command returns another message type, so the type
    // is checked as well.
    return std::any_cast<Msg>(running.get());
  }

  testing_model::PeerSocket peer;
};

TEST_F(ExtensionRequestsTest, WhatEachCommandSends) {
  struct Case {
    term::Cmd cmd;
    const char* method;
    const char* params;
  };
  const auto& t = peer.transport();
  // Parameters are compared as dumped text, so key order counts: "chain_id" stands before "id".
  // The cases also pin what is left out: an empty routing key or chain id disappears, but an empty
  // instance is still sent as "". The chain id " c-1" keeps its leading space.
  Case cases[] = {
      {loadPluginsCmd(t), "plugins.list", "{}"},
      {loadSkillsCmd(t, ""), "skills.list", "{}"},
      {loadSkillsCmd(t, "c-1"), "skills.list", R"({"routing_key":"c-1"})"},
      {loadApplicationsCmd(t), "applications.list", "{}"},
      {pluginActionCmd(t, client::PluginAction::Disable, "p1"), "plugins.disable", R"({"id":"p1"})"},
      {pluginActionCmd(t, client::PluginAction::Reload, "p1"), "plugins.reload", R"({"id":"p1"})"},
      {skillActionCmd(t, true, "review", ""), "skills.activate", R"({"name":"review"})"},
      {skillActionCmd(t, false, "review", "c-1"), "skills.deactivate", R"({"name":"review","routing_key":"c-1"})"},
      {openApplicationCmd(t, "notes", ""), "applications.open", R"({"id":"notes"})"},
      {openApplicationCmd(t, "notes", " c-1"), "applications.open", R"({"chain_id":" c-1","id":"notes"})"},
      {closeApplicationCmd(t, "", "c-1"), "applications.close", R"({"chain_id":"c-1","instance":""})"},
      {installApplicationCmd(t, "./tools/app dir"), "applications.install", R"({"path":"./tools/app dir"})"},
  };
  for (Case& c : cases) {
    auto running = std::async(std::launch::async, [&c] { return c.cmd.run(); });
    auto request = base::json::parse(peer.readLine());
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ((*request)["method"], c.method);
    EXPECT_EQ((*request)["params"].dump(), c.params) << c.method;
    // Any reply would do to end the call, so one error serves every method. The message itself is
    // ignored here.
    peer.send(R"({"id":")" + (*request)["id"].get<std::string>() + R"(","error":{"code":"x","message":"no"}})");
    // Waiting here keeps one request in flight at a time, so the next readLine belongs to the next
    // case.
    running.get();
  }
}

TEST_F(ExtensionRequestsTest, ListsAndActionResults) {
  const auto listed = exchange<pluginsResultMsg>(loadPluginsCmd(peer.transport()),
                                                 R"("result":[{"id":"p1","is_enabled":true}])");
  ASSERT_FALSE(listed.err);
  ASSERT_EQ(listed.plugins.size(), 1u);
  EXPECT_TRUE(listed.plugins[0].IsEnabled);
  // The message must name the very transport that was asked, not just an equivalent one.
  EXPECT_EQ(listed.source, peer.transport());

  const auto acted = exchange<skillActionResultMsg>(skillActionCmd(peer.transport(), true, "s", ""),
                                                    R"("result":{"status":"activated","name":"s"})");
  EXPECT_EQ(acted.result.Status, "activated");

  const auto failed = exchange<applicationsResultMsg>(loadApplicationsCmd(peer.transport()),
                                                      R"("error":{"code":"x","message":"busy runtime"})");
  ASSERT_TRUE(failed.err);
  EXPECT_EQ(failed.err->message(), "busy runtime");
}

// The cases come in pairs: the first reply holds the preferred name, the second leaves it blank or
// out and must show the fallback.
TEST_F(ExtensionRequestsTest, ApplicationStatusesNameWhatTheRuntimeReturned) {
  struct Case {
    term::Cmd cmd;
    const char* reply;
    const char* status;
  };
  const auto& t = peer.transport();
  Case cases[] = {
      {openApplicationCmd(t, "notes", ""), R"("result":{"application_id":"notes","instance_id":"notes-1"})",
       "Opened notes-1"},
      {openApplicationCmd(t, "notes", ""), R"("result":{"application_id":"notes","instance_id":" "})",
       "Opened notes"},
      {closeApplicationCmd(t, "notes-1", ""), R"("result":{"instance_id":"notes-1b"})", "Closed notes-1b"},
      {closeApplicationCmd(t, "notes-1", ""), R"("result":{})", "Closed notes-1"},
      {installApplicationCmd(t, "/a"), R"("result":{"id":"notes","name":"Notes"})", "Installed application Notes"},
      {installApplicationCmd(t, "/a"), R"("result":{"id":"notes","name":""})", "Installed application notes"},
  };
  for (Case& c : cases) {
    // exchange takes the command by value, so each case gives its command away and runs once;
    // reply and status remain readable for the checks.
    const auto msg = exchange<applicationActionResultMsg>(std::move(c.cmd), c.reply);
    EXPECT_FALSE(msg.err) << c.reply;
    EXPECT_EQ(msg.status, c.status) << c.reply;
  }
  const auto failed = exchange<applicationActionResultMsg>(installApplicationCmd(t, "/a"),
                                                           R"("error":{"code":"x","message":"bad"})");
  ASSERT_TRUE(failed.err);
  EXPECT_EQ(failed.err->message(), "bad");
  // "Installed application " is put together even for a failure, so this proves that the
  // unfinished text does not reach the message.
  EXPECT_EQ(failed.status, "");
}

// No second thread is needed, because a command without a transport returns its error without
// waiting for a peer.
TEST_F(ExtensionRequestsTest, WithoutATransportNothingIsSent) {
  const auto plugins = std::any_cast<pluginsResultMsg>(loadPluginsCmd(nullptr).run());
  ASSERT_TRUE(plugins.err);
  EXPECT_EQ(plugins.err->message(), "transport unavailable");
  const auto skills = std::any_cast<skillsResultMsg>(loadSkillsCmd(nullptr, "c").run());
  EXPECT_EQ(skills.err->message(), "transport unavailable");
  const auto install = std::any_cast<applicationActionResultMsg>(installApplicationCmd(nullptr, "/a").run());
  EXPECT_EQ(install.err->message(), "transport unavailable");
  const auto action =
      std::any_cast<pluginActionResultMsg>(pluginActionCmd(nullptr, client::PluginAction::Enable, "p").run());
  EXPECT_EQ(action.err->message(), "transport unavailable");
}

}  // namespace
}  // namespace ozmira::tui
