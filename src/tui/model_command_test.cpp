#include "tui/model_command.h"

#include <gtest/gtest.h>

#include <string>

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
    m.models = {channelModel(7, 1, "gpt 42 mini"), channelModel(42, 1, "deep"), channelModel(3, 1, "seer", true),
                channelModel(9, 2, "gpt other", true), channelModel(11, 1, "gpt disabled")};
    m.models[4].Enabled = false;
    protocol::Provider acme, other;
    acme.ID = 1;
    other.ID = 2;
    m.providers = {acme, other};
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ModelCommandTest, FindByIdThenByLabelWithinTheHighlightedProvider) {
  struct Case {
    int64_t provider;  // modelProviderIndex
    const char* query;
    const char* purpose;
    uint64_t found;  // 0: none
  };
  const Case cases[] = {
      {0, "42", "brain_thinking", 42},     // the id, though model 7's label holds the digits
      {0, "  DEEP ", "brain_thinking", 42},
      {0, "acme / gpt", "brain_thinking", 7},  // the label is provider / name
      {0, "other", "brain_thinking", 0},       // another provider's model
      {1, "other", "brain_thinking", 9},
      {-1, "other", "brain_thinking", 9},      // no provider highlighted: every provider
      {0, "disabled", "brain_thinking", 0},
      {0, "", "tool_multimodal", 3},           // the first model that sees
      {0, "gpt", "vision", 0},
      {0, "9", "brain_thinking", 0},           // a number no model of the provider has, and no label holds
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

}  // namespace
}  // namespace ozmira::tui
