/*
 * Exercises the catalog through answer and addToHello on one small fixture. Each test builds its
 * own catalog, so edits do not leak between tests, but within a test the steps build on each
 * other: a selection is followed by a listing that must show it, and a sync is repeated to show
 * that it adds nothing twice. The result helper expects success, while errorOf returns the message
 * of a refusal.
 */
#include "runtime/catalog.h"

#include <gtest/gtest.h>

namespace ozmira::testruntime {
namespace {

// Models are enabled by default because model.select refuses a disabled one; vision is off unless
// a test needs it.
json model(int id, int provider, const char* name, bool vision = false) {
  return {{"id", id},        {"channel_id", provider},      {"model_id", name},
          {"enabled", true}, {"supports_vision", vision}, {"supports_tools", true}};
}

// Provider 10 has models 1 and 2, provider 20 has model 3. Model 1 starts as the thinking model,
// while the second purpose has none and demands vision. The upstream of provider 10 offers
// "large", which is already listed, and "large-2", which is new.
std::shared_ptr<Catalog> catalog() {
  auto made = Catalog::fromJson({
      {"providers",
       {{{"id", 10}, {"name", "Lab"}, {"type", "openai compatible"}, {"protocol", "openai"}, {"enabled", true}},
        {{"id", 20}, {"name", "North"}, {"type", "anthropic message"}, {"protocol", "anthropic"}, {"enabled", true}}}},
      {"models", {model(1, 10, "large", true), model(2, 10, "small"), model(3, 20, "sonnet")}},
      {"model_purposes",
       {{{"purpose", "brain_thinking"}, {"description", "Reasons"}, {"current_model_id", 1}},
        {{"purpose", "tool_multimodal"}, {"requires_vision", true}, {"label", "Multimodal"}}}},
      {"upstream", {{"10", {{{"model_id", "large"}}, {{"model_id", "large-2"}, {"supports_vision", true}}}}}},
  });
  EXPECT_TRUE(made) << made.error();
  return made ? *made : nullptr;
}

json result(Catalog& catalog, std::string_view method, const json& params = json::object()) {
  // The expectation prints the error reply, so an unexpected refusal shows its reason, and the
  // null JSON returned below avoids dereferencing a missing result.
  auto reply = catalog.answer(method, params);
  EXPECT_TRUE(reply && reply->result) << method << " " << (reply && reply->error ? reply->error->dump() : "");
  return reply && reply->result ? *reply->result : json();
}

// Gives an empty text when the call succeeds, so comparing it with an expected message fails if
// the request was wrongly accepted.
std::string errorOf(Catalog& catalog, std::string_view method, const json& params) {
  auto reply = catalog.answer(method, params);
  return reply && reply->error ? (*reply->error)["message"].get<std::string>() : "";
}

TEST(Catalog, ListsCountEachProvidersModelsAndMarkTheCurrentOne) {
  auto lab = catalog();
  const json providers = result(*lab, "provider.list");
  ASSERT_EQ(providers.size(), 2u);
  EXPECT_EQ(providers[0]["model_count"], 2);
  EXPECT_EQ(providers[1]["model_count"], 1);
  const json models = result(*lab, "model.list");
  EXPECT_EQ(models["current_model"]["id"], 1);
  EXPECT_EQ(models["models"][0]["selected"], true);
  EXPECT_EQ(models["models"][1]["selected"], false);
  EXPECT_EQ(models["model_purposes"][0]["current_model"]["model_id"], "large");
  // This purpose has no current_model_id, so the key must be absent and not null.
  EXPECT_FALSE(models["model_purposes"][1].contains("current_model"));

  // The empty provider list stands for a value the scenario set itself: it must survive, while the
  // absent models and current_model are filled in.
  json hello{{"cwd", "/w"}, {"providers", json::array()}};
  lab->addToHello(hello);
  EXPECT_EQ(hello["providers"], json::array());  // the scenario's own hello wins
  EXPECT_EQ(hello["models"], models["models"]);
  EXPECT_EQ(hello["current_model"], models["current_model"]);
  EXPECT_FALSE(lab->answer("no.such", json::object()));
}

TEST(Catalog, ASelectionMovesTheAssignmentAndTellsEveryClient) {
  auto lab = catalog();
  auto reply = lab->answer("model.select", {{"purpose", "brain_thinking"}, {"model_id", 3}});
  ASSERT_TRUE(reply && reply->result);
  EXPECT_EQ((*reply->result)["purpose"], "brain_thinking");
  EXPECT_EQ((*reply->result)["model"]["model_id"], "sonnet");
  ASSERT_EQ(reply->events.size(), 1u);
  EXPECT_EQ(reply->events[0].event, "model.selected");
  // Clients that only hear the event must learn the same as the one that asked.
  EXPECT_EQ(reply->events[0].data(), *reply->result);
  const json models = result(*lab, "model.list");
  EXPECT_EQ(models["current_model"]["id"], 3);
  EXPECT_EQ(models["models"][0]["selected"], false);
  EXPECT_EQ(models["models"][2]["selected"], true);

  // A purpose the runtime had not listed yet is routed from now on.
  result(*lab, "model.select", {{"purpose", "context_compression"}, {"model_id", 2}});
  // The fixture has two purposes, so the added one is at index 2.
  EXPECT_EQ(result(*lab, "model.list")["model_purposes"][2]["current_model_id"], 2);
  EXPECT_EQ(result(*lab, "model.list")["current_model"]["id"], 3);  // thinking keeps its model
}

TEST(Catalog, SelectionsTheRuntimeRefuse) {
  auto lab = catalog();
  struct Case {
    json params;
    std::string error;
  } cases[] = {
      {{{"purpose", "brain_thinking"}, {"model_id", 99}}, "model 99 not found"},
      {{{"purpose", "tool_multimodal"}, {"model_id", 2}}, "Multimodal needs a model that accepts images"},
      {{{"purpose", ""}, {"model_id", 1}}, "model.select needs purpose (text) and model_id (a model's id)"},
      {{{"purpose", "brain_thinking"}, {"model_id", "1"}}, "model.select needs purpose (text) and model_id (a model's id)"},
  };
  // The cases cover an unknown model, a model without vision, an empty purpose and an id sent as
  // text, which is not converted to a number.
  for (const auto& c : cases) EXPECT_EQ(errorOf(*lab, "model.select", c.params), c.error) << c.params;
  // None of the refusals may have moved the thinking purpose away from model 1.
  EXPECT_EQ(result(*lab, "model.list")["current_model"]["id"], 1);
}

TEST(Catalog, AProviderAddedUpdatedAndSynced) {
  auto lab = catalog();
  const json added = result(*lab, "provider.add",
                            {{"name", "Local"}, {"type", "openai response"}, {"api_base", "http://127.0.0.1:9/v1"},
                             {"api_key", "sk-1"}, {"model_id", "tiny"}, {"supports_tools", true},
                             {"supports_vision", false}});
  // The highest model id is 3 and the highest provider id is 20, so the new records get 4 and 21.
  EXPECT_EQ(added["id"], 4);
  EXPECT_EQ(added["channel_id"], 21);
  // No display_name was sent, so the model's own name takes its place.
  EXPECT_EQ(added["display_name"], "tiny");
  EXPECT_EQ(added["protocol"], "openai_responses");
  json providers = result(*lab, "provider.list");
  ASSERT_EQ(providers.size(), 3u);
  EXPECT_EQ(providers[2]["name"], "Local");
  EXPECT_EQ(providers[2]["credential_configured"], true);
  EXPECT_EQ(providers[2]["model_count"], 1);
  EXPECT_FALSE(providers[2].dump().find("sk-1") != std::string::npos);  // the key is never kept
  // The type and API base differ from the first request, so the name alone causes the conflict.
  EXPECT_EQ(errorOf(*lab, "provider.add",
                    {{"name", "Local"}, {"type", "x"}, {"api_base", "b"}, {"api_key", ""}, {"model_id", "m"}}),
            "a provider named \"Local\" exists already");

  // api_key is left out here, which an update must accept.
  const json updated = result(*lab, "provider.update",
                              {{"id", 20}, {"name", "Northwind"}, {"type", "anthropic message"},
                               {"api_base", "https://north.invalid"}, {"enabled", false}});
  EXPECT_EQ(updated["name"], "Northwind");
  EXPECT_EQ(updated["enabled"], false);
  EXPECT_EQ(updated["model_count"], 1);
  // Index 2 is model 3, the only one of provider 20; it must take over the new name and the
  // disabled state.
  EXPECT_EQ(result(*lab, "model.list")["models"][2]["channel_name"], "Northwind");
  EXPECT_EQ(result(*lab, "model.list")["models"][2]["enabled"], false);
  EXPECT_EQ(errorOf(*lab, "provider.update",
                    {{"id", 7}, {"name", "n"}, {"type", "t"}, {"api_base", "b"}, {"enabled", true}}),
            "provider 7 not found");

  // A sync brings the upstream's new model once.
  for (int round = 0; round < 2; ++round) {
    const json synced = result(*lab, "provider.sync", {{"provider_id", 10}});
    // Two models were listed and one of the two offered is new, which makes three. The second
    // round must find "large-2" already known and stay at three.
    ASSERT_EQ(synced.size(), 3u);
    EXPECT_EQ(synced[2]["model_id"], "large-2");
    EXPECT_EQ(synced[2]["channel_name"], "Lab");
  }
  EXPECT_EQ(result(*lab, "provider.list")[0]["model_count"], 3);
  // An unknown provider is refused, not answered with an empty list.
  EXPECT_EQ(errorOf(*lab, "provider.sync", {{"provider_id", 99}}), "provider 99 not found");
}

TEST(Catalog, MalformedSpecsAreRefused) {
  // In order: a spec that is no object, a list given as an object, an id given as text, a purpose
  // without its name and an upstream key that is no number.
  for (const json& spec : {json::array(), json{{"models", json::object()}}, json{{"models", {{{"id", "1"}}}}},
                           json{{"model_purposes", {{{"label", "x"}}}}}, json{{"upstream", {{"ten", json::array()}}}}}) {
    EXPECT_FALSE(Catalog::fromJson(spec)) << spec;
  }
}

}  // namespace
}  // namespace ozmira::testruntime
