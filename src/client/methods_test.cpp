/*
 * Runs the client's request functions against a test runtime that is started from a JSON scenario
 * and reached over its socket. A test describes the replies in the scenario, connects, calls a
 * function and checks the decoded result or the error message; some also read the runtime's
 * request log to see what went over the wire. One table pairs calls with the request text they
 * must produce, and two tests walk it: one with a live transport, one with a null one. The
 * remaining tests cover history paging, the decoding of hello, the shutdown answer, the two-step
 * catalog load and a result that does not decode.
 */
#include "client/methods.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <fmt/format.h>

#include "runtime/harness.h"

namespace ozmira::client {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testruntime::TestRuntime;

// Has static storage, so the lambdas of the method table use it without capturing it. It sets no
// deadline of its own, which leaves the methods' own deadlines in force.
const base::Context kBackground = base::Context::background();

// Owns both ends of one connection. Members are destroyed in reverse order, so this reference to
// the transport is dropped before the runtime goes. Tests unpack it with a structured binding,
// which keeps the whole object alive until the end of the scope.
struct Connected {
  std::unique_ptr<TestRuntime> runtime;
  std::shared_ptr<Transport> transport;
};

// Starts a runtime with the scenario and connects to it.
Connected connect(const json& scenario) {
  // Starts with both pointers null. A failure below returns it as it is at that point, so a null
  // transport is the sign of failure and callers assert on it before anything else.
  Connected out;
  auto runtime = TestRuntime::start(scenario);
  if (!runtime) {
    // ADD_FAILURE rather than an ASSERT macro: those return without a value, which does not
    // compile in a function that returns Connected.
    ADD_FAILURE() << runtime.error();
    return out;
  }
  // Stored before dialling, so a failed dial returns a runtime without a transport. A non-null
  // runtime therefore does not prove that the connection stands.
  out.runtime = std::move(*runtime);
  auto transport = Transport::Dial(out.runtime->socketPath());
  if (!transport) {
    ADD_FAILURE() << transport.error().message();
    return out;
  }
  out.transport = *transport;
  return out;
}

// The id follows from the sequence, so node("c1", 101) has id "n101" and ids stay distinct within
// one chain.
json node(const std::string& chain, int64_t sequence) {
  return {{"id", "n" + std::to_string(sequence)}, {"chain_id", chain}, {"sequence", sequence}, {"node_type", "system"}};
}

// One call of the table with the requests it must cause. A function that sends several requests,
// as loadCatalog does, lists one line for each, in sending order.
struct Sent {
  // Shown in failure messages and also looked up in the set of WithoutATransportNothingIsSent. A
  // rename here must be made there too, or that test expects kNotConnected for the entry.
  std::string name;
  std::function<base::Result<>(Transport*)> send;
  std::vector<std::string> lines;  // the request lines, ids left out
};

// Reduces a result of any type to success or error, so that calls with different result types fit
// the one signature of Sent::send. The error passes through unchanged. shutdownDaemon already
// returns base::Result<> and goes without it.
template <typename T>
base::Result<> dropValue(const base::Result<T>& r) {
  if (!r) return base::fail(r.error());
  return {};
}

// Every function of the method table with the exact params it puts on the wire.
std::vector<Sent> everyMethod() {
  // Builds the request text from "method" to the end, including the brace that closes the whole
  // request; the doubled brace in the format yields that single one. For "model.list" and "{}" it
  // gives "method":"model.list","params":{}} and the test puts the id in front.
  auto line = [](std::string_view method, std::string_view params) {
    return fmt::format(R"("method":"{}","params":{}}})", method, params);
  };
  protocol::SendMessageParams message{"", "", "/w", "hi <b>", {}};
  // The empty fifth value must not appear on the wire, whereas the empty api_key of provider.add
  // below is expected as "". The two requests treat empty strings differently, so the expected
  // lines are not interchangeable.
  protocol::ProviderUpdateParams update{3, "n", "openai", "http://x", "", true};
  // The false supports_tools must be sent, not dropped, while the empty string after "m1" must be
  // left out.
  protocol::ProviderInput input{"n", "openai", "http://x", "", "m1", "", false, true};
  // The order counts: the wire test makes the calls in this order and compares the request log by
  // position. The lambdas copy message, update and input, because the returned vector outlives
  // these locals.
  return {
      {"hello", [](Transport* t) { return dropValue(hello(t, kBackground, "/w")); },
       {line("hello", R"({"cwd":"/w"})")}},
      {"listChains", [](Transport* t) { return dropValue(listChains(t, kBackground, "")); },
       {line("chain.list", R"({"cwd":""})")}},
      {"loadHistory", [](Transport* t) { return dropValue(loadHistory(t, kBackground, "c1")); },
       {line("chain.nodes", R"({"chain_id":"c1","limit":500})")}},
      {"loadOlderHistory", [](Transport* t) { return dropValue(loadOlderHistory(t, kBackground, "c1", 0)); },
       {line("chain.nodes.page", R"({"chain_id":"c1","before_seq":0,"limit":500})")}},
      {"stopChain", [](Transport* t) { return dropValue(stopChain(t, kBackground, {"c1", ""})); },
       {line("chain.stop", R"({"chain_id":"c1"})")}},
      {"sendMessage", [message](Transport* t) { return dropValue(sendMessage(t, kBackground, message)); },
       {line("message.send", R"({"cwd":"/w","text":"hi \u003cb\u003e"})")}},
      {"resumeSession", [](Transport* t) { return dropValue(resumeSession(t, kBackground, {"s1", "c1", ""})); },
       {line("session.resume", R"({"session_id":"s1","chain_id":"c1"})")}},
      {"shutdownDaemon", [](Transport* t) { return shutdownDaemon(t, kBackground); },
       {line("daemon.shutdown", "{}")}},
      {"loadCatalog", [](Transport* t) { return dropValue(loadCatalog(t, kBackground)); },
       {line("model.list", "{}"), line("provider.list", "{}")}},
      {"selectModel", [](Transport* t) { return dropValue(selectModel(t, kBackground, "brain_thinking", 7)); },
       {line("model.select", R"({"purpose":"brain_thinking","model_id":7})")}},
      {"syncProvider", [](Transport* t) { return dropValue(syncProvider(t, kBackground, 3)); },
       {line("provider.sync", R"({"provider_id":3})")}},
      {"updateProvider", [update](Transport* t) { return dropValue(updateProvider(t, kBackground, update)); },
       {line("provider.update", R"({"id":3,"name":"n","type":"openai","api_base":"http://x","enabled":true})")}},
      {"addProvider", [input](Transport* t) { return dropValue(addProvider(t, kBackground, input)); },
       {line("provider.add",
             R"({"name":"n","type":"openai","api_base":"http://x","api_key":"","model_id":"m1","supports_tools":false,"supports_vision":true})")}},
      {"loadWorkspaceContext", [](Transport* t) { return dropValue(loadWorkspaceContext(t, kBackground, "/w")); },
       {line("workspace.context", R"({"cwd":"/w"})")}},
      {"loadConfigSchema", [](Transport* t) { return dropValue(loadConfigSchema(t, kBackground)); },
       {line("config.schema", "{}")}},
      {"updateConfig", [](Transport* t) { return dropValue(updateConfig(t, kBackground, {"k", nullptr})); },
       {line("config.update", R"({"key":"k","value":null})")}},
      {"loadAuthTokenStatus", [](Transport* t) { return dropValue(loadAuthTokenStatus(t, kBackground)); },
       {line("auth.token.status", R"({"reveal":true})")}},
      {"regenerateAuthToken", [](Transport* t) { return dropValue(regenerateAuthToken(t, kBackground)); },
       {line("auth.token.regenerate", "{}")}},
      {"listPlugins", [](Transport* t) { return dropValue(listPlugins(t, kBackground)); },
       {line("plugins.list", "{}")}},
      {"pluginAction enable",
       [](Transport* t) { return dropValue(pluginAction(t, kBackground, PluginAction::Enable, "p1")); },
       {line("plugins.enable", R"({"id":"p1"})")}},
      {"pluginAction disable",
       [](Transport* t) { return dropValue(pluginAction(t, kBackground, PluginAction::Disable, "p1")); },
       {line("plugins.disable", R"({"id":"p1"})")}},
      {"pluginAction reload",
       [](Transport* t) { return dropValue(pluginAction(t, kBackground, PluginAction::Reload, "p1")); },
       {line("plugins.reload", R"({"id":"p1"})")}},
      {"listSkills in view", [](Transport* t) { return dropValue(listSkills(t, kBackground, " c1 ")); },
       {line("skills.list", R"({"routing_key":"c1"})")}},
      {"listSkills", [](Transport* t) { return dropValue(listSkills(t, kBackground, "  ")); },
       {line("skills.list", "{}")}},
      {"skillAction activate",
       [](Transport* t) { return dropValue(skillAction(t, kBackground, SkillAction::Activate, "s", "")); },
       {line("skills.activate", R"({"name":"s"})")}},
      {"skillAction deactivate",
       [](Transport* t) { return dropValue(skillAction(t, kBackground, SkillAction::Deactivate, "s", "c1")); },
       {line("skills.deactivate", R"({"name":"s","routing_key":"c1"})")}},
      {"listApplications", [](Transport* t) { return dropValue(listApplications(t, kBackground)); },
       {line("applications.list", "{}")}},
      {"openApplication", [](Transport* t) { return dropValue(openApplication(t, kBackground, "a1", "")); },
       {line("applications.open", R"({"id":"a1"})")}},
      {"closeApplication", [](Transport* t) { return dropValue(closeApplication(t, kBackground, "i1", "c1")); },
       {line("applications.close", R"({"instance":"i1","chain_id":"c1"})")}},
      {"installApplication", [](Transport* t) { return dropValue(installApplication(t, kBackground, "/p")); },
       {line("applications.install", R"({"path":"/p"})")}},
  };
}

// Answers every method with a result its record accepts.
const json kEveryMethod = {
    {"methods",
     {
         {"chain.stop", {{"result", {{"stopped_chain_ids", {"c1"}}}}}},
         {"message.send", {{"result", {{"session", {{"id", "s1"}}}, {"chain_id", "c1"}}}}},
         {"session.resume", {{"result", {{"session", {{"id", "s1"}}}, {"chain_id", "c1"}}}}},
         {"daemon.shutdown", {{"result", {{"ok", true}}}}},
         {"model.list", {{"result", {{"models", json::array()}, {"model_purposes", json::array()}}}}},
         {"provider.list", {{"result", json::array()}}},
         {"model.select", {{"result", {{"purpose", "brain_thinking"}, {"model", {{"id", 7}}}}}}},
         {"provider.sync", {{"result", json::array()}}},
         {"provider.update", {{"result", {{"id", 3}}}}},
         {"provider.add", {{"result", {{"id", 11}}}}},
         {"workspace.context", {{"result", {{"cwd", "/w"}}}}},
         {"config.schema", {{"result", {{"modules", json::array()}}}}},
         {"config.update", {{"result", {{"key", "k"}, {"value", nullptr}}}}},
         {"auth.token.status", {{"result", {{"configured", true}}}}},
         {"auth.token.regenerate", {{"result", {{"ok", true}}}}},
         {"plugins.list", {{"result", json::array()}}},
         {"plugins.enable", {{"result", {{"id", "p1"}, {"status", "enabled"}}}}},
         {"plugins.disable", {{"result", {{"id", "p1"}, {"status", "disabled"}}}}},
         {"plugins.reload", {{"result", {{"id", "p1"}, {"status", "enabled"}}}}},
         {"skills.list", {{"result", json::array()}}},
         {"skills.activate", {{"result", {{"name", "s"}, {"status", "active"}}}}},
         {"skills.deactivate", {{"result", {{"name", "s"}, {"status", "inactive"}}}}},
         {"applications.list", {{"result", json::array()}}},
         {"applications.open", {{"result", {{"application_id", "a1"}, {"instance_id", "i1"}}}}},
         {"applications.close", {{"result", {{"application_id", "a1"}, {"instance_id", "i1"}}}}},
         {"applications.install", {{"result", {{"id", "a1"}, {"name", "App"}}}}},
     }},
};

// Makes all calls over one connection. The scenario scripts no reply for hello, chain.list,
// chain.nodes and chain.nodes.page, so these must succeed with what the runtime answers by itself.
TEST(ConcurrentMethods, EveryMethodSendsExactlyTheParamsOfTheTable) {
  auto [runtime, transport] = connect(kEveryMethod);
  ASSERT_TRUE(transport);
  std::vector<std::string> want;
  for (const auto& method : everyMethod()) {
    auto r = method.send(transport.get());
    // The error is read only when the check fails, since the streamed part of the macro is not
    // evaluated otherwise. EXPECT lets the remaining calls run, so one broken method does not hide
    // the others.
    EXPECT_TRUE(r) << method.name << ": " << r.error().message();
    for (const auto& line : method.lines) want.push_back(line);
  }
  auto log = runtime->requests();
  // Must stop the test on a mismatch, because the loop indexes want by positions of the log.
  ASSERT_EQ(log.size(), want.size());
  for (size_t i = 0; i < log.size(); ++i) {
    // Ids are decimal strings that count from 1 on the connection. The two requests of
    // loadCatalog, the ninth entry, take ids 9 and 10, so selectModel after it has 11.
    std::string id = std::to_string(i + 1);
    // Compares whole lines as text, so field order, spacing and omitted fields count too. The
    // first one must be {"id":"1","method":"hello","params":{"cwd":"/w"}}.
    EXPECT_EQ(log[i]["line"], R"({"id":")" + id + "\"," + want[i]);
  }
}

TEST(ConcurrentMethods, WithoutATransportNothingIsSent) {
  // Names of the table entries that must fail with kTransportUnavailable; an entry not listed here
  // must fail with kNotConnected. A new plugin, skill or application entry in the table has to be
  // added here as well.
  const std::set<std::string> unavailable{"listPlugins", "pluginAction enable", "pluginAction disable",
                                          "pluginAction reload", "listSkills in view", "listSkills",
                                          "skillAction activate", "skillAction deactivate", "listApplications",
                                          "openApplication", "closeApplication", "installApplication"};
  for (const auto& method : everyMethod()) {
    auto r = method.send(nullptr);
    // Has to come before the message check, which reads the error and so needs a failed result.
    ASSERT_FALSE(r) << method.name;
    EXPECT_EQ(r.error().message(), unavailable.contains(method.name) ? kTransportUnavailable : kNotConnected)
        << method.name;
  }
}

TEST(ConcurrentMethods, HistoryComesFromTheRuntimesNodes) {
  json nodes = json::array();
  // 600 nodes exceed the limit of 500, so the cut of a page becomes visible.
  for (int64_t i = 1; i <= 600; ++i) nodes.push_back(node("c1", i));
  auto [runtime, transport] = connect({{"nodes", {{"c1", nodes}}}});
  ASSERT_TRUE(transport);

  // Of the sequences 1 to 600 the newest 500 are 101 to 600, and they come in ascending order.
  auto newest = loadHistory(transport.get(), kBackground, "c1");
  ASSERT_TRUE(newest) << newest.error().message();
  ASSERT_EQ(newest->size(), 500u);
  EXPECT_EQ(newest->front().Sequence, 101);
  EXPECT_EQ(newest->back().Sequence, 600);

  // Passes the first sequence of the newest page. The bound is exclusive, so this page holds 1 to
  // 100 and joins the other with neither a gap nor a repeated node. It takes in the oldest node,
  // hence ReachedStart.
  auto page = loadOlderHistory(transport.get(), kBackground, "c1", 101);
  ASSERT_TRUE(page) << page.error().message();
  ASSERT_EQ(page->Nodes.size(), 100u);
  EXPECT_EQ(page->Nodes.front().Sequence, 1);
  EXPECT_TRUE(page->ReachedStart);

  // Below 550 lie 549 nodes, more than one page. The newest 500 of them are 50 to 549, and 1 to 49
  // remain, so the start is not reached.
  auto middle = loadOlderHistory(transport.get(), kBackground, "c1", 550);
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->Nodes.front().Sequence, 50);
  EXPECT_FALSE(middle->ReachedStart);
}

TEST(ConcurrentMethods, HelloDecodesTheSnapshot) {
  // The chain belongs to session s1, whose cwd is the directory the test passes to hello. The flag
  // InCurrentCWD checked below is not part of the scenario's chain.
  auto [runtime, transport] = connect({
      {"hello", {{"version", 2}, {"plugin_id", "ozmira-code"}, {"workspace_context", {{"project_root", "/w"}}}}},
      {"sessions", {{{"id", "s1"}, {"chain_id", "c1"}, {"cwd", "/w"}, {"created_at", "2024-05-01T10:00:00Z"}}}},
      {"chains", {{{"id", "c1"}, {"session_id", "s1"}, {"parent_chain_id", nullptr}}}},
  });
  ASSERT_TRUE(transport);
  auto snapshot = hello(transport.get(), kBackground, "/w");
  ASSERT_TRUE(snapshot) << snapshot.error().message();
  EXPECT_EQ(snapshot->Version, 2);
  // The scenario's hello block has no cwd; the expected value equals the directory sent with the
  // request.
  EXPECT_EQ(snapshot->CWD, "/w");
  EXPECT_EQ(snapshot->WorkspaceContext.ProjectRoot, "/w");
  ASSERT_EQ(snapshot->Sessions.size(), 1u);
  ASSERT_EQ(snapshot->Chains.size(), 1u);
  EXPECT_TRUE(snapshot->Chains[0].InCurrentCWD);
  // The JSON null must decode as no parent and not fail the whole snapshot.
  EXPECT_FALSE(snapshot->Chains[0].ParentChainID);
}

TEST(ConcurrentMethods, ShutdownNeedsOkToBeTrue) {
  struct Case {
    // The scripted reply to daemon.shutdown, holding either a result or an error.
    json reply;
    std::string error;  // empty: accepted
  };
  // The string "true" and the number 1 are there to rule out any loose reading of "ok". A null or
  // absent result counts as a rejection, not as a decoding error, and an error sent by the runtime
  // keeps its own message.
  const Case cases[] = {
      {{{"result", {{"ok", true}}}}, ""},
      {{{"result", {{"ok", false}}}}, std::string(kShutdownRejected)},
      {{{"result", json::object()}}, std::string(kShutdownRejected)},
      {{{"result", {{"ok", "true"}}}}, std::string(kShutdownRejected)},
      {{{"result", {{"ok", 1}}}}, std::string(kShutdownRejected)},
      {json::object(), std::string(kShutdownRejected)},  // no result at all
      {{{"result", nullptr}}, std::string(kShutdownRejected)},
      // An answer that is no object does not decode, as any other result.
      {{{"result", json::array()}}, "expected object, got array"},
      {{{"result", true}}, "expected object, got bool"},
      {{{"result", "ok"}}, "expected object, got string"},
      {{{"error", {{"code", "denied"}, {"message", "not from here"}}}}, "not from here"},
  };
  for (const auto& c : cases) {
    // The reply is part of the scenario given at start, so each case gets a runtime of its own.
    auto [runtime, transport] = connect({{"methods", {{"daemon.shutdown", c.reply}}}});
    ASSERT_TRUE(transport);
    auto r = shutdownDaemon(transport.get(), kBackground);
    // Success is mapped to the empty string, so one comparison covers accepted and refused cases
    // alike. The reply is printed to tell which case failed.
    EXPECT_EQ(r ? "" : r.error().message(), c.error) << c.reply;
  }
}

// Shared by two tests: one checks its decoded fields, the other needs a model.list that succeeds
// so that the load gets as far as provider.list.
const json kModelList = {{"result",
                          {{"models", {{{"id", 1}, {"display_name", "One"}}}},
                           {"model_purposes", {{{"purpose", "brain_thinking"}, {"current_model_id", 1}}}},
                           {"current_model", {{"id", 1}}}}}};

TEST(ConcurrentMethods, CatalogLoadsModelsThenProviders) {
  auto [runtime, transport] = connect(
      {{"methods", {{"model.list", kModelList}, {"provider.list", {{"result", {{{"id", 4}, {"name", "P"}}}}}}}}});
  ASSERT_TRUE(transport);
  auto catalog = loadCatalog(transport.get(), kBackground);
  ASSERT_TRUE(catalog) << catalog.error().message();
  ASSERT_EQ(catalog->Models.Models.size(), 1u);
  EXPECT_EQ(catalog->Models.Models[0].DisplayName, "One");
  EXPECT_EQ(catalog->Models.ModelPurposes[0].CurrentModelID, 1u);
  ASSERT_TRUE(catalog->Models.CurrentModel);
  ASSERT_EQ(catalog->Providers.size(), 1u);
  EXPECT_EQ(catalog->Providers[0].Name, "P");
}

TEST(ConcurrentMethods, CatalogStopsAtTheFirstFailure) {
  // Serves as the reply of model.list in the first block and of provider.list in the second. The
  // message is the same in both, so the request count is what shows that the first load stopped
  // early.
  json failing = {{"error", {{"code", "x"}, {"message", "no models"}}}};
  {
    auto [runtime, transport] = connect({{"methods", {{"model.list", failing}}}});
    ASSERT_TRUE(transport);
    auto catalog = loadCatalog(transport.get(), kBackground);
    ASSERT_FALSE(catalog);
    EXPECT_EQ(catalog.error().message(), "no models");
    EXPECT_EQ(runtime->requests().size(), 1u);  // provider.list never sent
  }
  {
    // Here the models have already arrived when the second request fails. The load still returns
    // only the error, with no half-filled Catalog.
    auto [runtime, transport] = connect({{"methods", {{"model.list", kModelList}, {"provider.list", failing}}}});
    ASSERT_TRUE(transport);
    auto catalog = loadCatalog(transport.get(), kBackground);
    ASSERT_FALSE(catalog);
    EXPECT_EQ(catalog.error().message(), "no models");
  }
}

TEST(ConcurrentMethods, CatalogRequestsShareOneDeadline) {
  // Each answer alone comes well within the caller's 3 s, both together do not.
  auto [runtime, transport] = connect({{"methods",
                                        {{"model.list", {{"result", json::object()}, {"delay_ms", 2000}}},
                                         {"provider.list", {{"result", json::array()}, {"delay_ms", 2000}}}}}});
  ASSERT_TRUE(transport);
  // The first answer comes after about 2 s and leaves about 1 s for a second one that takes 2 s.
  // If the 3 s began anew for each request, both would succeed after about 4 s and the test would
  // fail.
  auto catalog = loadCatalog(transport.get(), kBackground.withTimeout(3s));
  ASSERT_FALSE(catalog);
  EXPECT_EQ(catalog.error().message(), "context deadline exceeded");
  // Two logged requests show that the first answer was accepted and that time ran out on
  // provider.list; a deadline hit during model.list would leave one.
  auto log = runtime->requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1]["method"], "provider.list");
}

TEST(ConcurrentMethods, AResultOfTheWrongShapeFailsWithTheDecodingError) {
  // The id is the number 5 where chain ids are strings, so the reply arrives as a success and
  // fails only when it is decoded.
  auto [runtime, transport] = connect({{"methods", {{"chain.list", {{"result", {{{"id", 5}}}}}}}}});
  ASSERT_TRUE(transport);
  auto chains = listChains(transport.get(), kBackground, "/w");
  ASSERT_FALSE(chains);
  // Looks only for the field name in the message, which leaves the rest of the wording free to
  // change.
  EXPECT_NE(chains.error().message().find("id"), std::string::npos) << chains.error().message();
}

}  // namespace
}  // namespace ozmira::client
