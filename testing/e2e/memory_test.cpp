// The memory panel in the real ozmira binary in tmux, against the test
// runtime serving a schema with the learning switches and an incomplete
// vector setup: "/memory" shows the rows, switching learning on jumps to
// the setup rows and names what is missing, and a setup field is edited
// and saved with "config.update". The panel covers the status line: it is
// read on the main screen once the panel is closed.
#include <string>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

using MemoryE2E = TmuxClientTest;

json memoryScenario() {
  const json fields = {
      {{"key", "memory.periodic_learning.episodic_enabled"}, {"type", "boolean"}, {"value", false}},
      {{"key", "memory.periodic_learning.cognition_enabled"}, {"type", "boolean"}, {"value", false}},
      {{"key", "memory.embedding.model"}, {"type", "string"}, {"value", ""}, {"default", ""}},
      {{"key", "memory.embedding.dimensions"}, {"type", "integer"}, {"value", 1536}, {"default", 1536}},
  };
  const json modules = {{{"module", "memory"}, {"title", "Memory"}, {"fields", fields}}};
  return {{"methods", {{"config.schema", {{"result", {{"modules", modules}}}}}, {"config.update", json::object()}}}};
}

TEST_F(MemoryE2E, LearningWaitsForSetupAndASetupFieldSaves) {
  start(memoryScenario());
  send("/memory");
  expectScreen("Episodic & cognition learning");
  expectScreen("Vector setup incomplete · missing embedding model");
  expectScreen("Learning · Episodic Learning");
  expectScreen("Setup · Embedding API Key");
  expectScreen("从近期经历提炼情景记忆。 · needs embedding model");
  EXPECT_EQ(requests("config.schema").size(), 1u);

  press({"Enter"});  // on while setup is incomplete: nothing is sent
  expectScreen("向量化模型名称。");  // the model's row is selected
  EXPECT_TRUE(requests("config.update").empty());
  press({"Escape"});
  expectGone("Episodic & cognition learning");
  expectScreen("Configure vector setup first · missing embedding model");

  send("/memory");
  expectScreen("Learning · Episodic Learning");
  press({"s", "Enter"});
  expectScreen("editing · enter saves · esc cancels");
  ASSERT_TRUE(tmux->sendText("bge-m3"));
  expectScreen("bge-m3");
  press({"Enter"});
  auto reloaded = tmux->waitFor([&](const std::string&) { return requests("config.schema").size() == 3; });
  ASSERT_TRUE(reloaded) << reloaded.error().message();
  const auto updates = requests("config.update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["params"], (json{{"key", "memory.embedding.model"}, {"value", "bge-m3"}}));
  press({"Escape"});
  expectScreen("Saved · memory.embedding.model applies immediately");
}

}  // namespace
}  // namespace ozmira::e2e
