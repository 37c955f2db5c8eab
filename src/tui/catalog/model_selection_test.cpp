/*
 * Checks applyModelSelection on a small catalog: which purpose entry receives the model, whether
 * the current model moves with it, and where the cursors end up.
 */
#include <gtest/gtest.h>

#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/state/catalog_selection.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_catalog::model;
using testing_catalog::provider;

// Gives null when no entry has the purpose; the pointer goes into m.modelPurposes and holds only
// while that list is unchanged.
const protocol::ModelPurpose* entry(const Model& m, std::string_view purpose) {
  for (const auto& p : m.modelPurposes) {
    if (p.Purpose == purpose) return &p;
  }
  return nullptr;
}

TEST(ApplyModelSelection, LandsOnItsPurposeAndOnlyThinkingMovesTheCurrentModel) {
  struct Case {
    const char* purpose;
    const char* lands;     // the entry that gets the model
    bool movesCurrent;     // `current` and the selected flags follow
  };
  const Case cases[] = {
      {"brain_thinking", "brain_thinking", true},
      {"no such purpose", "brain_thinking", true},  // an unknown text is the thinking purpose
      {"", "brain_thinking", true},
      {"tool_multimodal", "tool_multimodal", false},
      {"VISION", "tool_multimodal", false},          // an alias, any case
  };
  for (const Case& c : cases) {
    testing_model::PeerSocket peer;
    // Built anew for each case, so an assignment cannot carry over into the next one.
    Model m = testing_model::newModel(peer.transport());
    const protocol::Model old = model(1, 5, "old");
    const protocol::Model chosen = model(2, 7, "chosen", true);
    m.models = {old, chosen};
    m.models[0].Selected = true;
    m.providers = {provider(5), provider(7)};
    m.current = old;
    applyModelSelection(m, c.purpose, chosen);

    // The test sets no purposes itself, so this also shows that the full list is there after the
    // call.
    ASSERT_EQ(m.modelPurposes.size(), 17u) << c.purpose;
    const protocol::ModelPurpose* landed = entry(m, c.lands);
    ASSERT_NE(landed, nullptr);
    EXPECT_EQ(landed->CurrentModelID, 2u) << c.purpose;
    ASSERT_TRUE(landed->CurrentModel) << c.purpose;
    EXPECT_EQ(landed->CurrentModel->DisplayName, "chosen");
    EXPECT_EQ(m.current->ID, c.movesCurrent ? 2u : 1u) << c.purpose;
    EXPECT_EQ(m.models[0].Selected, !c.movesCurrent) << c.purpose;
    EXPECT_EQ(m.models[1].Selected, c.movesCurrent) << c.purpose;
    if (!c.movesCurrent) {
      // The thinking entry keeps model 1, the one that was current before.
      EXPECT_EQ(entry(m, "brain_thinking")->CurrentModelID, 1u) << c.purpose;
    }
  }
}

TEST(ApplyModelSelection, PointsTheCursorsAtTheSelectedPurposesModel) {
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  m.models = {model(1, 5, "a"), model(3, 7, "b"), model(4, 7, "c")};
  m.providers = {provider(5), provider(7)};
  m.modelPurposeIndex = 0;  // brain_thinking
  applyModelSelection(m, "brain_thinking", m.models[2]);
  EXPECT_EQ(m.modelProviderIndex, 1);
  // The model index counts within the provider: model 4 is at index 2 of m.models but is the
  // second of provider 7's models, hence 1.
  EXPECT_EQ(m.modelIndex, 1);
}

}  // namespace
}  // namespace ozmira::tui
