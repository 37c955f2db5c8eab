#include "tui/model_command.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "base/json.h"
#include "term/key.h"
#include "tui/main_keys.h"
#include "tui/slash_commands.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

protocol::Model channelModel(uint64_t id, uint64_t channel, std::string name, bool vision = false) {
  protocol::Model m;
  m.ID = id;
  m.ChannelID = channel;
  m.ChannelName = channel == 1 ? "Acme" : "Other";
  m.DisplayName = std::move(name);
  m.Enabled = true;
  m.SupportsVision = vision;
  return m;
}

TEST(ParseModelCommandArgument, PurposeQueryAndPanel) {
  struct Case {
    const char* argument;
    modelCommandArgument parsed;
  };
  const Case cases[] = {
      {"", {"brain_thinking", "", true}},
      {"   ", {"brain_thinking", "", true}},
      {"vision", {"tool_multimodal", "", true}},             // an alias alone opens the panel on it
      {" Compression ", {"context_compression", "", true}},  // any case
      {"vision  Big Eye ", {"tool_multimodal", "Big Eye", false}},
      {"gpt", {"brain_thinking", "gpt", false}},             // no purpose: all of it is the query
      {"GPT 4o", {"brain_thinking", "GPT 4o", false}},
      {"think 42", {"brain_thinking", "42", false}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseModelCommandArgument(c.argument), c.parsed) << c.argument;
}

class ModelCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Model 42's label does not hold its digits; model 7's does hold "42".
    // Model 12 of the other provider is named like model 42 ("Other / deep").
    m.models = {channelModel(7, 1, "gpt 42 mini"), channelModel(12, 2, "deep"), channelModel(42, 1, "deep"),
                channelModel(3, 1, "seer", true), channelModel(9, 2, "gpt other", true),
                channelModel(11, 1, "gpt disabled")};
    m.models[5].Enabled = false;
    protocol::Provider acme, other;
    acme.ID = 1;
    other.ID = 2;
    m.providers = {acme, other};
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ModelCommandTest, FindByIdThenByLabelPreferringTheHighlightedProvider) {
  struct Case {
    int64_t provider;  // modelProviderIndex
    const char* query;
    const char* purpose;
    uint64_t found;  // 0: none
  };
  const Case cases[] = {
      {0, "42", "brain_thinking", 42},     // the id, though model 7's label holds the digits
      {0, "  DEEP ", "brain_thinking", 42},
      {1, "deep", "brain_thinking", 12},   // the highlighted provider's model of two alike
      {-1, "deep", "brain_thinking", 12},  // no provider highlighted: the first in the list
      {0, "acme / gpt", "brain_thinking", 7},  // the label is provider / name
      {0, "gpt other", "brain_thinking", 9},   // another provider's model is found too
      {1, "gpt other", "brain_thinking", 9},
      {-1, "gpt other", "brain_thinking", 9},
      {0, "disabled", "brain_thinking", 0},
      {0, "", "tool_multimodal", 3},           // the first model that sees
      {1, "", "tool_multimodal", 9},
      {0, "gpt", "vision", 9},                 // of the models that see, only the other provider's holds it
      {0, "mini", "vision", 0},
      {0, "9", "brain_thinking", 9},           // the id of another provider's model
      {1, "7", "brain_thinking", 7},
      {0, "0042", "brain_thinking", 42},
      {0, "18446744073709551616", "brain_thinking", 0},  // past 64 bits: only text
  };
  for (const Case& c : cases) {
    m.modelProviderIndex = c.provider;
    const auto found = findModelForPurpose(m, c.query, c.purpose);
    EXPECT_EQ(found ? found->ID : 0, c.found) << c.provider << " " << c.query;
  }
}

TEST_F(ModelCommandTest, TheCommandSelectsOrSaysWhatMatchedNothing) {
  m.modelProviderIndex = 0;
  m.status = "kept";
  EXPECT_EQ(labels(handleCommand(m, "/model deep")), Labels{"selectModel"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "kept");

  m.busy = false;
  EXPECT_EQ(labels(handleCommand(m, "/model vision Deep Thought")), Labels{});
  EXPECT_EQ(m.status, "No multimodal model matches Deep Thought");
  EXPECT_EQ(labels(handleCommand(m, "/model nonsense")), Labels{});
  EXPECT_EQ(m.status, "No thinking model matches nonsense");
  EXPECT_FALSE(m.busy);

  // A purpose alone opens the panel on it, and the catalog is loaded afresh.
  EXPECT_EQ(labels(handleCommand(m, "/model memory-narrative")), Labels{"loadCatalog"});
  EXPECT_EQ(m.mode, modeModel);
  EXPECT_EQ(m.modelPurposes[static_cast<size_t>(m.modelPurposeIndex)].Purpose, "memory_narrative");
  EXPECT_EQ(m.modelColumnFocus, 2);
  m.mode = modeMain;
  EXPECT_EQ(labels(handleCommand(m, "/model")), Labels{"loadCatalog"});
  EXPECT_EQ(m.modelPurposes[static_cast<size_t>(m.modelPurposeIndex)].Purpose, "brain_thinking");
}

// Enter on the palette runs its highlighted row: the model the typed
// argument names as a whole, before models whose texts merely hold it.
TEST_F(ModelCommandTest, EnterSelectsTheModelTheArgumentNames) {
  struct Case {
    int64_t provider;  // modelProviderIndex
    const char* typed;
    uint64_t selected;
  };
  const Case cases[] = {
      {0, "/model default 42", 42},  // model 7's label holds "42" and comes first in the list
      {0, "/model default 9", 9},    // another provider's id
      {0, "/model default deep", 42},
      {1, "/model default deep", 12},
  };
  for (const Case& c : cases) {
    m.busy = false;
    m.modelProviderIndex = c.provider;
    m.input.setValue(c.typed);
    term::Cmd cmd = handleKey(m, term::makeKey("enter"));
    ASSERT_EQ(cmd.label(), "selectModel") << c.typed;
    auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
    auto request = base::json::parse(peer.readLine());
    ASSERT_TRUE(request.has_value()) << c.typed;
    EXPECT_EQ((*request)["method"], "model.select") << c.typed;
    EXPECT_EQ((*request)["params"]["model_id"], c.selected) << c.typed;
    peer.send(R"({"id":")" + (*request)["id"].get<std::string>() + R"(","result":{}})");
    running.get();
  }
}

}  // namespace
}  // namespace ozmira::tui
