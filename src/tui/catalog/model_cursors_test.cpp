#include "tui/catalog/model_cursors.h"

#include <gtest/gtest.h>

#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using testing_catalog::model;
using testing_catalog::provider;

class ModelCursorsTest : public ::testing::Test {
 protected:
  // Ten providers (ids 1..10); provider 1 has twenty models, provider 2 holds
  // the thinking purpose's current model as its second.
  void SetUp() override {
    m.width = 200;
    m.height = 60;  // the panel is 29 rows high: 16 rows a column
    for (uint64_t p = 1; p <= 10; ++p) m.providers.push_back(provider(p, "P" + std::to_string(p)));
    for (uint64_t i = 0; i < 20; ++i) m.models.push_back(model(100 + i, 1, "m" + std::to_string(i)));
    m.models.push_back(model(200, 2, "two-a"));
    m.models.push_back(model(201, 2, "two-b"));
    m.current = m.models.back();
    ensureModelPurposes(m);
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ModelCursorsTest, OpeningPointsAtThePurposesCurrentModel) {
  m.modelSearch.setValue("old");
  m.modelSearching = true;
  m.modelColumnFocus = 0;
  openModelPickerForPurpose(m, "");
  EXPECT_EQ(m.mode, modeModel);
  EXPECT_EQ(m.modelColumnFocus, 2);
  EXPECT_FALSE(m.modelSearching);
  EXPECT_EQ(m.modelSearch.value(), "");
  EXPECT_EQ(m.modelPurposeIndex, 0);
  EXPECT_EQ(m.modelProviderIndex, 1);
  EXPECT_EQ(m.modelIndex, 1);

  openModelPickerForPurpose(m, "vision");  // an alias
  EXPECT_EQ(m.modelPurposeIndex, 1);
  EXPECT_EQ(m.modelProviderIndex, 0);  // no model there yet
  openModelPickerForPurpose(m, "nonsense");
  EXPECT_EQ(m.modelPurposeIndex, 1);  // an unknown name leaves the cursor
}

TEST_F(ModelCursorsTest, StepsWrapPagesAndJumpsStop) {
  enum Op { step, page, jump };
  struct Case {
    int64_t focus;
    Op op;
    int arg;  // step, direction, or 1 for the first row
    int64_t from;
    int64_t want;
  };
  const Case cases[] = {
      {0, step, -1, 0, 16},   // single steps wrap
      {0, step, +1, 16, 0},
      {0, page, -1, 3, 0},    // pages stop at the ends
      {0, page, +1, 3, 16},
      {0, jump, 0, 3, 16},
      {1, step, -1, 0, 9},
      {1, page, +1, 2, 9},
      {1, jump, 1, 5, 0},
      {2, step, -1, 0, 19},
      {2, step, +1, 19, 0},
      {2, page, +1, 2, 18},
      {2, page, +1, 10, 19},
      {2, page, -1, 10, 0},
      {2, jump, 0, 0, 19},
  };
  for (const Case& c : cases) {
    m.modelColumnFocus = c.focus;
    m.modelPurposeIndex = c.focus == 0 ? c.from : 0;
    m.modelProviderIndex = c.focus == 1 ? c.from : 0;
    m.modelIndex = c.focus == 2 ? c.from : 0;
    if (c.op == step) moveFocusedModelColumn(m, c.arg);
    if (c.op == page) pageFocusedModelColumn(m, c.arg);
    if (c.op == jump) jumpFocusedModelColumn(m, c.arg == 1);
    const int64_t got = c.focus == 0 ? m.modelPurposeIndex : c.focus == 1 ? m.modelProviderIndex : m.modelIndex;
    EXPECT_EQ(got, c.want) << "focus " << c.focus << " op " << c.op << " arg " << c.arg << " from " << c.from;
  }
}

TEST_F(ModelCursorsTest, APageIsTheRowsAColumnShows) {
  m.height = 30;  // a panel 20 rows high shows 8 rows a column
  m.modelColumnFocus = 2;
  m.modelIndex = 0;
  pageFocusedModelColumn(m, +1);
  EXPECT_EQ(m.modelIndex, 8);
}

TEST_F(ModelCursorsTest, PurposeMovesClearTheSearchAndFollowTheNewPurpose) {
  m.modelPurposeIndex = 1;
  m.modelSearch.setValue("m1");
  m.modelSearching = true;
  moveModelPurpose(m, -1);  // onto thinking, whose model is provider 2's second
  EXPECT_EQ(m.modelSearch.value(), "");
  EXPECT_FALSE(m.modelSearching);
  EXPECT_EQ(m.modelProviderIndex, 1);
  EXPECT_EQ(m.modelIndex, 1);
}

TEST_F(ModelCursorsTest, ProviderStepsFindTheCurrentModelButPagesDoNot) {
  m.modelPurposeIndex = 0;
  m.modelProviderIndex = 0;
  m.modelSearch.setValue("two");
  moveModelProvider(m, +1);
  EXPECT_EQ(m.modelProviderIndex, 1);
  EXPECT_EQ(m.modelIndex, 1);
  EXPECT_EQ(m.modelSearch.value(), "two");  // the search stays

  // The last provider holds the purpose's model as its second: a page onto
  // it leaves the model cursor on the first.
  m.models.push_back(model(300, 10, "ten-a"));
  m.models.push_back(model(301, 10, "ten-b"));
  m.modelPurposes[0].CurrentModel = m.models.back();
  m.modelPurposes[0].CurrentModelID = 301;
  m.modelSearch.reset();
  m.modelColumnFocus = 1;
  m.modelProviderIndex = 0;
  pageFocusedModelColumn(m, +1);
  EXPECT_EQ(m.modelProviderIndex, 9);
  EXPECT_EQ(m.modelIndex, 0);
  moveModelProvider(m, -1);
  moveModelProvider(m, +1);
  EXPECT_EQ(m.modelIndex, 1);
}

TEST_F(ModelCursorsTest, AssigningTheHighlightedModelOnceAtATime) {
  m.modelPurposeIndex = 1;  // Multimodal
  m.modelProviderIndex = 0;
  m.models[3].SupportsVision = true;
  m.modelIndex = 0;
  EXPECT_EQ(labels(selectHighlightedModel(m)), Labels{"selectModel"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Assigning m3 to Multimodal...");

  m.status = "kept";
  EXPECT_FALSE(selectHighlightedModel(m));  // busy: refused silently
  EXPECT_EQ(m.status, "kept");

  m.busy = false;
  m.modelIndex = 5;  // past the one vision model: nothing highlighted
  EXPECT_FALSE(selectHighlightedModel(m));
  EXPECT_FALSE(m.busy);
}

}  // namespace
}  // namespace ozmira::tui
