// The model-routes panel in the real ozmira binary in tmux, against the test
// runtime: a failed catalog load, a model assigned from the panel with the
// header following, a runtime's pushed assignment moving the marks, and the
// header's model chip opening the panel.
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

using ModelsE2E = TmuxClientTest;

// Two models of one provider; alpha is thinking's model.
json catalogScenario(json methods = json::object()) {
  const json models = {modelRecord(1, "alpha-model"), modelRecord(2, "beta-model")};
  const json providers = {{{"id", 5}, {"name", "Acme"}, {"protocol", "openai"}, {"enabled", true}}};
  const json current = models[0];
  const json purposes = {{{"purpose", "brain_thinking"}, {"current_model_id", 1}, {"current_model", current}}};
  json answers = {{"model.list", {{"result", {{"models", models}, {"model_purposes", purposes},
                                              {"current_model", current}}}}},
                  {"provider.list", {{"result", providers}}}};
  answers.update(methods);
  return {{"hello",
           {{"version", 1}, {"models", models}, {"providers", providers}, {"model_purposes", purposes},
            {"current_model", current}}},
          {"methods", answers}};
}

// The screen's first row.
std::string headerOf(const std::string& screen) { return screen.substr(0, screen.find('\n')); }

TEST_F(ModelsE2E, AFailedCatalogLoadIsReportedAndAsksForNoProviders) {
  start(catalogScenario({{"model.list", {{"error", {{"code", "unavailable"}, {"message", "catalog is down"}}}}}}));
  send("/model");
  expectScreen("Model Routes");  // the held catalog is shown meanwhile
  press({"Escape"});
  expectScreen("Provider catalog failed: catalog is down");
  EXPECT_EQ(requests("model.list").size(), 1u);
  EXPECT_TRUE(requests("provider.list").empty());
}

TEST_F(ModelsE2E, AModelAssignedInThePanelReachesTheRuntimeAndTheHeader) {
  const json beta = modelRecord(2, "beta-model");
  start(catalogScenario({{"model.select", {{"result", {{"purpose", "brain_thinking"}, {"model", beta}}}}}}));
  expectScreen("Thinking  ›  Acme  ›  alpha-model");
  ASSERT_NO_FATAL_FAILURE(pickBetaModelForThinking());
  press({"Escape"});
  expectScreen("Thinking · Acme / beta-model");
  auto header = tmux->waitFor([](const std::string& s) { return shows(headerOf(s), "Acme  ›  beta-model"); });
  EXPECT_TRUE(header) << header.error().message();
}

TEST_F(ModelsE2E, APushedAssignmentMovesTheMarksAndAnIdOfZeroIsIgnored) {
  // The panel's own catalog load, which would put alpha back, lands before
  // the events; it shows by a third model.
  const json loaded = {modelRecord(1, "alpha-model"), modelRecord(2, "beta-model"), modelRecord(3, "gamma-model")};
  const json purposes = {{{"purpose", "brain_thinking"}, {"current_model_id", 1}, {"current_model", loaded[0]}}};
  start(catalogScenario({{"model.list", {{"result", {{"models", loaded}, {"model_purposes", purposes},
                                                     {"current_model", loaded[0]}}}}}}));
  send("/model");
  expectScreen("MODELS  3");
  expectScreen("✓ alpha-model");

  json zero = modelRecord(2, "beta-model");
  zero["id"] = 0;
  ASSERT_TRUE(runtime->pushEvent("model.selected", {{"purpose", "brain_thinking"}, {"model", zero}}));
  ASSERT_TRUE(runtime->pushEvent("model.selected", {{"purpose", "vision"}, {"model", modelRecord(2, "beta-model")}}));
  // Events are handled in order: once the vision route shows its model, the
  // one before it was ignored and thinking still has alpha.
  expectScreen("✓ Multimodal");
  std::string screen = tmux->capture().value_or("");
  EXPECT_TRUE(shows(screen, "✓ alpha-model")) << screen;

  ASSERT_TRUE(runtime->pushEvent("model.selected",
                                 {{"purpose", "brain_thinking"}, {"model", modelRecord(2, "beta-model")}}));
  expectScreen("✓ beta-model");
  screen = tmux->capture().value_or("");
  EXPECT_FALSE(shows(screen, "✓ alpha-model")) << screen;
}

TEST_F(ModelsE2E, AClickOnTheHeadersModelChipOpensThePanel) {
  start(catalogScenario());
  // A left press on the last column of the first row, in SGR mouse encoding.
  ASSERT_TRUE(tmux->sendBytes("\x1b[<0;130;1M"));
  expectScreen("Model Routes");
  auto loaded = tmux->waitFor([&](const std::string&) { return !requests("model.list").empty(); });
  EXPECT_TRUE(loaded) << loaded.error().message();
}

}  // namespace
}  // namespace ozmira::e2e
