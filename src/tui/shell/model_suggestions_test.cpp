#include "tui/shell/model_suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/purposes.h"
#include "tui/shell/command_palette.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using Strings = std::vector<std::string>;

protocol::Model listedModel(uint64_t id, uint64_t channel, std::string name, bool vision = false, bool tools = false) {
  protocol::Model m;
  m.ID = id;
  m.ChannelID = channel;
  m.ChannelName = channel == 1 ? "Acme" : "Other";
  m.DisplayName = std::move(name);
  m.ModelID = "id-" + std::to_string(id);
  m.Enabled = true;
  m.SupportsVision = vision;
  m.SupportsTools = tools;
  return m;
}

protocol::Provider listedProvider(uint64_t id) {
  protocol::Provider p;
  p.ID = id;
  return p;
}

// Two providers; a disabled model; the thinking purpose's current model is
// model 2.
class ModelSuggestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.models = {listedModel(1, 1, "gpt fast"), listedModel(2, 1, "gpt deep", false, true), listedModel(3, 1, "seer", true),
                listedModel(4, 2, "gpt other", true), listedModel(5, 1, "gpt off")};
    m.models[4].Enabled = false;
    m.providers = {listedProvider(1), listedProvider(2)};
    m.modelProviderIndex = 5;  // no provider highlighted: every provider's models
    for (auto& entry : m.modelPurposes) {
      if (entry.Purpose == "brain_thinking") {
        entry.CurrentModelID = 2;
        entry.CurrentModel = m.models[1];
      }
    }
  }

  Strings executes(const std::string& composer) {
    m.input.setValue(composer);
    Strings out;
    for (const commandCompletion& row : commandSuggestions(m)) out.push_back(row.Execute);
    return out;
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ModelSuggestionsTest, PurposeRowsWhileThePurposeWordIsTyped) {
  m.input.setValue("/model ");
  const auto rows = commandSuggestions(m);
  ASSERT_EQ(rows.size(), protocol::SupportedModelPurposes().size());
  EXPECT_EQ(rows[0], (commandCompletion{"/model thinking ", "/model thinking", "Thinking model",
                                        "current · Acme / gpt deep"}));
  EXPECT_EQ(rows[1], (commandCompletion{"/model multimodal ", "/model multimodal", "Multimodal model",
                                        "Analyzes images, video frames, and rich files"}));

  EXPECT_EQ(executes("/model MULTI"), Strings{"/model multimodal"});
  EXPECT_EQ(executes("/model think"), Strings{"/model thinking"});  // a purpose alias, still typed
  EXPECT_EQ(executes("/model recall-q"), Strings{"/model auto-recall-query"});
  EXPECT_EQ(executes("/model summar"),  // labels, purposes and descriptions count too
            (Strings{"/model compression", "/model memory-narrative", "/model recall", "/model task"}));
}

TEST_F(ModelSuggestionsTest, ModelRowsOnceAPurposeWordIsFollowedByABlank) {
  EXPECT_EQ(executes("/model thinking "),
            (Strings{"/model thinking 1", "/model thinking 2", "/model thinking 3", "/model thinking 4"}));
  // An alias names the purpose; the multimodal purpose offers only models
  // that see.
  EXPECT_EQ(executes("/model vision "), (Strings{"/model multimodal 3", "/model multimodal 4"}));
  EXPECT_EQ(executes("/model vision other"), Strings{"/model multimodal 4"});
  EXPECT_EQ(executes("/model think DEEP"), Strings{"/model thinking 2"});
  EXPECT_EQ(executes("/model think id-3"), Strings{"/model thinking 3"});  // the model id
  EXPECT_EQ(executes("/model think 4"), Strings{"/model thinking 4"});     // the numeric id

  m.input.setValue("/model thinking ");
  const auto rows = commandSuggestions(m);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (commandCompletion{"/model thinking 1", "/model thinking 1", "Acme  ›  gpt fast", "model id 1"}));
  EXPECT_EQ(rows[1], (commandCompletion{"/model thinking 2", "/model thinking 2", "✓  Acme  ›  gpt deep",
                                        "current · model id 2 · tools"}));
  EXPECT_EQ(rows[2].Description, "model id 3 · vision");
}

TEST_F(ModelSuggestionsTest, AWordThatNamesNoPurposeSearchesTheDefaultPurposesModels) {
  EXPECT_EQ(executes("/model gpt"), (Strings{"/model thinking 1", "/model thinking 2", "/model thinking 4"}));
  EXPECT_EQ(executes("/model gpt de"), Strings{"/model thinking 2"});
  EXPECT_EQ(executes("/model nothing-like-it"), Strings{});
}

TEST_F(ModelSuggestionsTest, TheHighlightedProviderNarrowsTheModels) {
  m.modelProviderIndex = 1;
  EXPECT_EQ(executes("/model thinking "), Strings{"/model thinking 4"});
  m.modelProviderIndex = 0;
  EXPECT_EQ(executes("/model vision "), Strings{"/model multimodal 3"});
}

// Enter runs the first row: a model whose id or name is the whole argument
// comes first, ahead of models whose texts merely hold it.
TEST_F(ModelSuggestionsTest, AModelTheArgumentNamesComesFirst) {
  m.models.insert(m.models.begin(), {listedModel(13, 1, "gpt-13"), listedModel(23, 1, "seer pro"),
                                     listedModel(14, 1, "gpt-4.5")});
  m.models.push_back(listedModel(31, 2, "Seer"));
  struct Case {
    int64_t provider;  // modelProviderIndex; 5 highlights none
    const char* typed;
    Strings rows;
  };
  const Case cases[] = {
      {5, "/model think 3", {"/model thinking 3", "/model thinking 13", "/model thinking 23", "/model thinking 31"}},
      {0, "/model think 3", {"/model thinking 3", "/model thinking 13", "/model thinking 23"}},
      {0, "/model think seer", {"/model thinking 3", "/model thinking 23"}},  // the name, in any case
      {5, "/model think seer", {"/model thinking 3", "/model thinking 23", "/model thinking 31"}},
      {1, "/model think seer", {"/model thinking 31"}},  // the highlighted provider's of two alike
      {0, "/model think ID-23", {"/model thinking 23"}},
      // The model named is the other provider's: it comes first all the same.
      {0, "/model think 4", {"/model thinking 4", "/model thinking 14"}},
      {0, "/model think gpt other", {"/model thinking 4"}},
      // Only a model that can serve the purpose: 5 is disabled, 13 does not see.
      {0, "/model think 5", {"/model thinking 14"}},
      {0, "/model vision 13", {}},
  };
  for (const Case& c : cases) {
    m.modelProviderIndex = c.provider;
    EXPECT_EQ(executes(c.typed), c.rows) << c.provider << " " << c.typed;
  }
}

}  // namespace
}  // namespace ozmira::tui
