// The provider panel and the provider form in the real ozmira binary in
// tmux, against the test runtime: listing with details, a model sync and
// the reload after it, creating a provider (and a creation the runtime
// refuses, or the form refuses), each answer read inside the panel or the
// form, editing one with and without a new key, and the typed key never on
// screen.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using ProvidersE2E = TmuxClientTest;

json acmeProvider() {
  return {{"id", 5},
          {"name", "Acme"},
          {"type", "openai compatible"},
          {"protocol", "openai"},
          {"api_base", "https://api.acme.test/v1"},
          {"credential_configured", true},
          {"model_count", 2},
          {"enabled", true},
          {"health_state", "healthy"}};
}

json acmeModel(int id, const std::string& name) {
  return {{"id", id}, {"channel_id", 5}, {"channel_name", "Acme"}, {"display_name", name}, {"enabled", true}};
}

json providerScenario(json methods = json::object()) {
  const json models = {acmeModel(1, "alpha-model"), acmeModel(2, "beta-model")};
  json answers = {{"model.list", {{"result", {{"models", models}, {"model_purposes", json::array()}}}}},
                  {"provider.list", {{"result", {acmeProvider()}}}},
                  {"provider.sync", {{"result", models}}},
                  {"provider.update", {{"result", acmeProvider()}}}};
  answers.update(methods);
  return {{"hello", {{"version", 1}, {"models", models}, {"providers", {acmeProvider()}}}}, {"methods", answers}};
}

class ProviderFormE2E : public TmuxClientTest {
 protected:
  // Ctrl+P, then "n", and the new provider's fields filled in.
  void fillNewProvider(const std::string& name, const std::string& key, const std::string& model) {
    press({"C-p"});
    expectScreen("Model Providers");
    press({"n"});
    expectScreen("New Provider");
    ASSERT_TRUE(tmux->sendText(name));
    press({"Tab", "Tab", "Tab"});
    ASSERT_TRUE(tmux->sendText(key));
    press({"Tab"});
    ASSERT_TRUE(tmux->sendText(model));
    expectScreen(model);
  }

  size_t requestCount(const std::string& method) { return requests(method).size(); }
  void waitForRequests(const std::string& method, size_t count) {
    auto reached = tmux->waitFor([&](const std::string&) { return requestCount(method) >= count; });
    ASSERT_TRUE(reached) << method << ": " << reached.error().message();
  }
};

TEST_F(ProvidersE2E, CtrlPListsTheProvidersWithDetailsAndSyncs) {
  start(providerScenario());
  press({"C-p"});
  expectScreen("Model Providers");
  expectScreen("Configured");
  expectScreen("https://api.acme.test/v1");
  expectScreen("healthy");
  auto loaded = tmux->waitFor([&](const std::string&) { return requests("provider.list").size() == 1; });
  ASSERT_TRUE(loaded) << loaded.error().message();

  press({"s"});
  auto reloaded = tmux->waitFor([&](const std::string&) { return requests("provider.list").size() == 2; });
  ASSERT_TRUE(reloaded) << reloaded.error().message();
  const auto syncs = requests("provider.sync");
  ASSERT_EQ(syncs.size(), 1u);
  EXPECT_EQ(syncs[0]["params"], json({{"provider_id", 5}}));
  press({"Escape"});
  expectScreen("Models synced · 2 available");
}

TEST_F(ProviderFormE2E, ANewProviderIsCreatedAndItsKeyNeverShows) {
  const json created = {{"id", 9},         {"channel_id", 6},         {"channel_name", "NewCo"},
                        {"display_name", "gpt-4o"}, {"enabled", true}};
  start(providerScenario({{"provider.add", {{"result", created}}}}));
  fillNewProvider("NewCo", "sk-typed-secret", "gpt-4o");
  auto screen = tmux->capture();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(shows(*screen, "sk-typed")) << *screen;
  EXPECT_TRUE(shows(*screen, "•••••••••••••••")) << *screen;

  press({"Tab", "Tab", "Enter"});  // on "Enabled", the last input: save
  expectScreen("Model Providers");
  waitForRequests("provider.list", 2);  // the reload after the creation
  const auto adds = requests("provider.add");
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0]["params"], json({{"name", "NewCo"},
                                     {"type", "openai compatible"},
                                     {"api_base", "https://api.openai.com/v1"},
                                     {"api_key", "sk-typed-secret"},
                                     {"model_id", "gpt-4o"},
                                     {"supports_tools", true},
                                     {"supports_vision", false}}));
  press({"Escape"});
  expectScreen("Provider created · NewCo / gpt-4o");
}

TEST_F(ProviderFormE2E, ARefusedCreationKeepsTheFormAndWhatWasTyped) {
  start(providerScenario(
      {{"provider.add", {{"error", {{"code", "invalid"}, {"message", "upstream rejected the key"}}}}}}));
  fillNewProvider("NewCo", "sk-bad", "gpt-4o");
  press({"Tab", "Tab", "Enter"});
  waitForRequests("provider.add", 1);
  expectScreen("New Provider");
  expectScreen("NewCo");
  expectScreen("gpt-4o");
  press({"Escape"});  // back to the panel, then to the main screen
  expectGone("New Provider");
  expectScreen("Model Providers");
  press({"Escape"});
  expectScreen("Provider setup failed: upstream rejected the key");
}

// The form covers the status line, so why it will not save shows on its
// subtitle row, where the form stays; a creation's answer shows in the
// panel the form returns to, and a refused one in the form, red after "✗"
// as on the status line, which keeps it.
TEST_F(ProviderFormE2E, ASaveAnswersInsideTheFormOrThePanel) {
  const json created = {{"id", 9},         {"channel_id", 6},         {"channel_name", "NewCo"},
                        {"display_name", "gpt-4o"}, {"enabled", true}};
  start(providerScenario({{"provider.add", {{"result", created}}}}));
  press({"C-p"});
  expectScreen("Model Providers");
  press({"n"});
  expectScreen("New Provider");
  press({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter"});  // through the empty form, then save
  expectSubtitle("New Provider", "Provider name and API base are required");
  EXPECT_TRUE(requests("provider.add").empty());
  press({"Escape"});
  expectScreen("Maintain upstream endpoints and credentials");
  press({"Escape"});
  expectGone("Model Providers");

  fillNewProvider("NewCo", "sk-typed-secret", "gpt-4o");
  press({"Tab", "Tab", "Enter"});
  expectSubtitle("Model Providers", "Provider created · NewCo / gpt-4o");
  waitForRequests("provider.add", 1);
}

TEST_F(ProviderFormE2E, ARefusedCreationAnswersInsideTheForm) {
  start(providerScenario(
      {{"provider.add", {{"error", {{"code", "invalid"}, {"message", "upstream rejected the key"}}}}}}));
  fillNewProvider("NewCo", "sk-bad", "gpt-4o");
  press({"Tab", "Tab", "Enter"});
  const std::string refused = expectSubtitle("New Provider", "✗ Provider setup failed: upstream rejected the key");
  press({"Escape"});  // back to the panel, where the failure is not the panel's
  expectSubtitle("Model Providers", "Maintain upstream endpoints and credentials");
  expectStatusLineAsInPanel(refused, "✗ Provider setup failed: upstream rejected the key");
}

TEST_F(ProviderFormE2E, AnEditWithoutAKeyKeepsTheStoredOne) {
  start(providerScenario());
  press({"C-p"});
  expectScreen("Model Providers");
  press({"e"});
  expectScreen("Edit Provider");
  expectScreen("Leave blank to keep the current key");
  press({"Enter", "Enter", "Enter", "Enter", "Enter"});  // through to "Enabled", then save
  waitForRequests("provider.update", 1);
  expectScreen("Model Providers");
  EXPECT_EQ(requests("provider.update")[0]["params"], json({{"id", 5},
                                                             {"name", "Acme"},
                                                             {"type", "openai compatible"},
                                                             {"api_base", "https://api.acme.test/v1"},
                                                             {"enabled", true}}));

  press({"e"});
  expectScreen("Edit Provider");
  press({"Tab", "Tab", "Tab"});
  ASSERT_TRUE(tmux->sendText("sk-new key"));
  press({"Tab", "Enter"});
  waitForRequests("provider.update", 2);
  EXPECT_EQ(requests("provider.update")[1]["params"]["api_key"], "sk-new key");
  press({"Escape"});
  expectScreen("Provider updated · Acme");
}

}  // namespace
}  // namespace ozmira::e2e
