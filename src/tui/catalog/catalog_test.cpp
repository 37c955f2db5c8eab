/*
 * Exercises the catalog functions on a Model built around a test transport, without sending a
 * request. Most tests fill m.models and m.providers by hand, let ensureModelPurposes build the
 * purpose list, move the purpose cursor by name and then read the filtered lists or cursors. Label
 * and page-size rules need no Model and are run as plain tables.
 */
#include "tui/catalog/catalog.h"

#include <gtest/gtest.h>

#include "protocol/purposes.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_catalog::model;
using testing_catalog::provider;

// Leaves the current model, its id and the vision flag at their defaults; tests that need them set
// them afterwards.
protocol::ModelPurpose purpose(std::string id, std::string label, std::string description) {
  protocol::ModelPurpose p;
  p.Purpose = std::move(id);
  p.Label = std::move(label);
  p.Description = std::move(description);
  return p;
}

class CatalogTest : public ::testing::Test {
 protected:
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

std::vector<std::string> purposeNames(const Model& m) {
  std::vector<std::string> names;
  for (const auto& p : m.modelPurposes) names.push_back(p.Purpose);
  return names;
}

TEST_F(CatalogTest, PurposesBecomeTheCanonicalTableInItsOrder) {
  const auto canonical = protocol::SupportedModelPurposes();
  ASSERT_GE(canonical.size(), 3u);
  // Three held entries cover the merge: one unknown purpose to drop and two entries for the same
  // purpose. The later one has blank texts and a flipped vision flag, so the merged entry shows
  // which fields are held and which are canonical.
  const auto unknown = purpose("nonsense", "x", "");
  const auto first = purpose(canonical[2].Purpose, "first", "d1");
  auto second = purpose(canonical[2].Purpose, "", "");
  second.RequiresVision = !canonical[2].RequiresVision;
  second.CurrentModelID = 9;
  m.modelPurposes = {unknown, first, second};
  m.modelPurposeIndex = 40;

  ensureModelPurposes(m);

  std::vector<std::string> expected;
  for (const auto& p : canonical) expected.push_back(p.Purpose);
  EXPECT_EQ(purposeNames(m), expected);
  const auto& merged = m.modelPurposes[2];
  EXPECT_EQ(merged.CurrentModelID, 9u);  // the later duplicate won
  // The label comes from the canonical table and not from the earlier duplicate's "first", because
  // the winning entry replaces the other one whole.
  EXPECT_EQ(merged.Label, canonical[2].Label);
  EXPECT_EQ(merged.Description, canonical[2].Description);
  EXPECT_EQ(merged.RequiresVision, canonical[2].RequiresVision);
  EXPECT_EQ(m.modelPurposeIndex, static_cast<int64_t>(canonical.size()) - 1);
}

TEST_F(CatalogTest, ThinkingWithoutModelTakesTheCurrentOne) {
  // With no held entries, each purpose starts from its canonical record, so a model found on any
  // of them can have come only from m.current.
  m.current = model(3, 1, "gpt");
  m.modelPurposes.clear();
  ensureModelPurposes(m);
  for (const auto& p : m.modelPurposes) {
    if (p.Purpose == "brain_thinking") {
      ASSERT_TRUE(p.CurrentModel);
      EXPECT_EQ(p.CurrentModel->ID, 3u);
      EXPECT_EQ(p.CurrentModelID, 3u);
    } else {
      EXPECT_FALSE(p.CurrentModel) << p.Purpose;
    }
  }
}

TEST_F(CatalogTest, ProvidersDerivedFromChannels) {
  // Models a and b share channel 5, so the provider takes a's name, trimmed to "Alpha", and b's
  // "Other" is ignored. Model c has channel 0 and yields nothing. Model d has no channel name and
  // a blank provider text, which leaves the numbered name "Provider 7".
  auto a = model(1, 5);
  a.ChannelName = " Alpha ";
  a.Protocol = "openai";
  auto b = model(2, 5);
  b.ChannelName = "Other";
  auto c = model(3, 0);
  auto d = model(4, 7);
  d.Provider = "  ";
  d.Protocol = "anthropic";
  m.models = {a, b, c, d};
  m.providers.clear();

  ensureProviders(m);

  ASSERT_EQ(m.providers.size(), 2u);
  EXPECT_EQ(m.providers[0].ID, 5u);
  EXPECT_EQ(m.providers[0].Name, "Alpha");
  EXPECT_EQ(m.providers[0].Provider, "Alpha");
  EXPECT_EQ(m.providers[0].Type, "openai compatible");
  EXPECT_TRUE(m.providers[0].Enabled);
  EXPECT_EQ(m.providers[1].ID, 7u);
  EXPECT_EQ(m.providers[1].Name, "Provider 7");
  EXPECT_EQ(m.providers[1].Type, "anthropic message");
  EXPECT_EQ(m.providers[1].Protocol, "anthropic");
}

TEST_F(CatalogTest, HeldProvidersAreNeverSupplemented) {
  // Channel 9 has a model but no provider, and it must stay that way because the held list is not
  // empty.
  m.models = {model(1, 5), model(2, 9)};
  m.providers = {provider(5, "five")};
  ensureProviders(m);
  ASSERT_EQ(m.providers.size(), 1u);
  EXPECT_EQ(m.providers[0].Name, "five");
}

TEST(ProviderTypeLabel, KnownProtocols) {
  struct Case {
    std::string in, out;
  };
  // The padded, mixed-case entry checks the trimming and lower-casing; "gemini" and the empty text
  // check that unknown input comes back unchanged.
  for (const Case& c : {Case{"openai", "openai compatible"}, Case{" OpenAI_Responses ", "openai response"},
                        Case{"anthropic", "anthropic message"}, Case{"gemini", "gemini"}, Case{"", ""}}) {
    EXPECT_EQ(providerTypeLabel(c.in), c.out) << c.in;
  }
}

TEST(ModelPurposeLabel, NamesAndAliasesInAnyCase) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"brain_thinking", "Thinking"}, Case{"", "Thinking"}, Case{" VISION ", "Multimodal"},
                        Case{"fallback", "Default"}, Case{"nonsense", "Model"}}) {
    EXPECT_EQ(modelPurposeLabel(c.in), c.out) << c.in;
  }
}

TEST_F(CatalogTest, APurposeEntryIsFoundByNameOrAlias) {
  // The labels differ from the canonical ones, so a match proves that the entry came from
  // m.modelPurposes and not from the built-in table.
  m.modelPurposes = {purpose("tool_multimodal", "Eyes", ""), purpose("brain_thinking", "Brain", "")};
  EXPECT_EQ(modelPurposeByID(m, "Vision")->Label, "Eyes");
  EXPECT_EQ(modelPurposeByID(m, "")->Label, "Brain");  // blank is the default purpose
  EXPECT_FALSE(modelPurposeByID(m, "compression"));     // a purpose not held
  EXPECT_FALSE(modelPurposeByID(m, "nonsense"));

  // The helper creates models without vision unless told otherwise, so the alias "media" is
  // refused here and the seeing model in the next check is accepted.
  EXPECT_FALSE(modelSupportsPurpose(model(1, 1), "media"));
  EXPECT_TRUE(modelSupportsPurpose(model(1, 1, "", true), "tool_multimodal"));
  EXPECT_TRUE(modelSupportsPurpose(model(1, 1), "brain_thinking"));
}

// Moves the purpose cursor without syncing the provider or model cursor. A name that is not in the
// list leaves the cursor where it was, so ensureModelPurposes has to run first.
void selectPurpose(Model& m, std::string_view purpose) {
  for (size_t i = 0; i < m.modelPurposes.size(); ++i) {
    if (m.modelPurposes[i].Purpose == purpose) m.modelPurposeIndex = static_cast<int64_t>(i);
  }
}

TEST_F(CatalogTest, MultimodalPurposeHidesModelsWithoutVision) {
  m.models = {model(1, 5, "plain"), model(2, 5, "seeing", true)};
  m.providers = {provider(5)};
  ensureModelPurposes(m);
  selectPurpose(m, "tool_multimodal");
  ASSERT_EQ(filteredModels(m).size(), 1u);
  EXPECT_EQ(filteredModels(m)[0].ID, 2u);
  selectPurpose(m, "brain_thinking");
  EXPECT_EQ(filteredModels(m).size(), 2u);
}

TEST_F(CatalogTest, SearchMatchesAcrossTheJoiningBlank) {
  // Neither field of the first model contains "gpt 4"; it appears where "fast gpt" and "4o-mini"
  // are joined. The disabled model matches by its display name alone, so its absence from the
  // result is due to the Enabled test.
  auto a = model(1, 5, "fast gpt");
  a.ModelID = "4o-mini";
  auto b = model(2, 5, "other");
  auto disabled = model(3, 5, "gpt 4");
  disabled.Enabled = false;
  m.models = {a, b, disabled};
  m.providers = {provider(5)};
  m.modelSearch.setValue("  GPT 4 ");
  const auto found = filteredModels(m);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].ID, 1u);
}

TEST_F(CatalogTest, SelectionFollowsTheCurrentModel) {
  // Model 22 is third in m.models but second among the models of provider 7, so the expected
  // modelIndex of 1 shows that the cursor counts within the filtered list.
  const auto current = model(22, 7, "b");
  m.models = {model(11, 5, "x"), model(21, 7, "a"), current};
  m.providers = {provider(5), provider(7)};
  m.current = current;
  m.modelPurposes.clear();
  ensureModelPurposes(m);
  selectPurpose(m, "brain_thinking");
  syncModelSelection(m);
  EXPECT_EQ(m.modelProviderIndex, 1);
  EXPECT_EQ(m.modelIndex, 1);

  // Both cursors stand at 1 from the first half, so reading 0 afterwards proves that they were
  // reset and not merely left alone.
  selectPurpose(m, "tool_multimodal");  // no current model there
  syncModelSelection(m);
  EXPECT_EQ(m.modelProviderIndex, 0);
  EXPECT_EQ(m.modelIndex, 0);
}

TEST_F(CatalogTest, OutOfRangeCursorsFindNothing) {
  // One cursor lies past the end and the other below zero, which covers both halves of the range
  // test.
  m.modelPurposeIndex = 99;
  m.modelProviderIndex = -1;
  EXPECT_FALSE(selectedModelPurpose(m));
  EXPECT_FALSE(selectedModelProvider(m));
  EXPECT_TRUE(filteredModels(m).empty());
  // Without a selected purpose there is nothing to refuse, so even a model without vision is
  // accepted.
  EXPECT_TRUE(modelSupportsSelectedPurpose(m, model(1, 1)));
}

TEST_F(CatalogTest, ClampKeepsCursorsInsideTheirLists) {
  struct Case {
    size_t providers;
    int64_t provider, panel, model;                  // modelProviderIndex, providerIndex, modelIndex before
    int64_t wantProvider, wantPanel, wantModel;
  };
  // Provider 5 (the first) lists two models, provider 7 one.
  const Case cases[] = {
      {2, 1, 0, 0, 1, 0, 0},
      {2, 9, 9, 9, 1, 1, 0},     // provider 7 has one model
      {2, 0, -3, 5, 0, 0, 1},
      {1, 4, 4, 1, 0, 0, 1},
      {0, 4, 4, 4, 0, 0, 0},     // no providers: all three 0
  };
  // The lists and cursors are rebuilt for each case because the call changes the Model. In the
  // third case provider 5 stays selected, so model cursor 5 drops to 1, the last of its two
  // models, and panel cursor -3 rises to 0.
  for (const Case& c : cases) {
    m.models = {model(1, 5), model(2, 5), model(3, 7)};
    m.providers.clear();
    if (c.providers > 0) m.providers.push_back(provider(5));
    if (c.providers > 1) m.providers.push_back(provider(7));
    m.modelProviderIndex = c.provider;
    m.providerIndex = c.panel;
    m.modelIndex = c.model;
    m.modelPurposeIndex = 3;
    clampCatalogSelection(m);
    EXPECT_EQ(m.modelProviderIndex, c.wantProvider) << c.providers << " " << c.provider;
    EXPECT_EQ(m.providerIndex, c.wantPanel) << c.providers << " " << c.panel;
    EXPECT_EQ(m.modelIndex, c.wantModel) << c.providers << " " << c.model;
    EXPECT_EQ(m.modelPurposeIndex, 3);  // never touched
  }
}

TEST_F(CatalogTest, ProviderCountsSuitThePurposeButIgnoreTheSearch) {
  // The disabled model has vision, so it would raise provider 5's count under either purpose if
  // Enabled were not tested. The counts are 2 for thinking and 1 once vision is required.
  auto off = model(4, 5, "off", true);
  off.Enabled = false;
  m.models = {model(1, 5, "plain"), model(2, 5, "seeing", true), off, model(3, 7, "elsewhere", true)};
  m.providers = {provider(5), provider(7)};
  ensureModelPurposes(m);
  m.modelSearch.setValue("nothing matches this");
  selectPurpose(m, "brain_thinking");
  EXPECT_EQ(providerModelCount(m, 5), 2);
  selectPurpose(m, "tool_multimodal");
  EXPECT_EQ(providerModelCount(m, 5), 1);
  EXPECT_EQ(providerModelCount(m, 7), 1);
  EXPECT_EQ(providerModelCount(m, 99), 0);
}

TEST_F(CatalogTest, TheHighlightedModelAndItsMark) {
  m.models = {model(1, 5, "a"), model(2, 5, "b")};
  m.providers = {provider(5)};
  ensureModelPurposes(m);
  selectPurpose(m, "brain_thinking");
  // CurrentModel is left unset and only the id is written, which shows that the mark depends on
  // the id alone.
  m.modelPurposes[static_cast<size_t>(m.modelPurposeIndex)].CurrentModelID = 2;
  m.modelIndex = 1;
  ASSERT_TRUE(selectedModel(m));
  EXPECT_EQ(selectedModel(m)->ID, 2u);
  EXPECT_TRUE(modelSelectedForPurpose(m, m.models[1]));
  EXPECT_FALSE(modelSelectedForPurpose(m, m.models[0]));
  // Index 2 is one past the end of the two listed models.
  m.modelIndex = 2;
  EXPECT_FALSE(selectedModel(m));
  m.modelPurposeIndex = 40;  // no purpose selected: nothing is marked
  EXPECT_FALSE(modelSelectedForPurpose(m, m.models[1]));
}

TEST(ModelPageRows, PanelHeightLessTwelveWithinFiveAndSixteen) {
  // The pairs sit on both sides of each limit: 17 - 12 gives exactly 5 and 18 gives 6, while 28
  // gives exactly 16 and 29 would give 17 but is held at 16.
  const std::pair<int, int> cases[] = {{0, 5}, {17, 5}, {18, 6}, {20, 8}, {28, 16}, {29, 16}, {60, 16}};
  for (const auto& [height, rows] : cases) EXPECT_EQ(modelPageRows(height), rows) << height;
}

}  // namespace
}  // namespace ozmira::tui
