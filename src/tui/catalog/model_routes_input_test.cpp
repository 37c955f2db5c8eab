#include "tui/catalog/model_routes_input.h"

#include <gtest/gtest.h>

#include <string>

#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/catalog/model_cursors.h"
#include "tui/catalog/model_routes_geometry.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using testing_catalog::model;
using testing_catalog::provider;

class ModelRoutesInputTest : public ::testing::Test {
 protected:
  // 200 x 60: columns of 24, 24 and 44 cells, 16 rows. Three providers; the
  // first has twenty models, the second holds thinking's current model.
  void SetUp() override {
    m.width = 200;
    m.height = 60;
    m.providers = {provider(1, "One"), provider(2, "Two"), provider(3, "Three")};
    for (uint64_t i = 0; i < 20; ++i) m.models.push_back(model(100 + i, 1, "m" + std::to_string(i)));
    m.models.push_back(model(200, 2, "two-a"));
    m.models.push_back(model(201, 2, "two-b"));
    m.current = m.models.back();
    openModelPickerForPurpose(m, "");
  }

  Labels key(const std::string& name) { return labels(handleModelKey(m, term::makeKey(name))); }
  Labels click(int column, int row) { return labels(handleModelMouse(m, rect(), column, row)); }
  modalRect rect() const { return modelModalGeometryFor(200, 60); }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ModelRoutesInputTest, KeysOutsideTheSearch) {
  struct Case {
    const char* key;
    int64_t focus;    // modelColumnFocus before
    int64_t wantFocus;
    Labels cmd;
    tui::mode wantMode = modeModel;
  };
  const Case cases[] = {
      {"h", 2, 1, {}},
      {"left", 0, 0, {}},  // stops at the purposes
      {"l", 1, 2, {}},
      {"right", 2, 2, {}},  // stops at the models
      {"tab", 2, 0, {}},
      {"shift+tab", 0, 2, {}},
      {"enter", 0, 1, {}},  // outside the models column: one column right
      {"enter", 1, 2, {}},
      {"enter", 2, 2, {"selectModel"}},
      {"r", 1, 1, {"loadCatalog"}},
      {"/", 0, 2, {"cursorBlink"}},
      {"ctrl+f", 1, 2, {"cursorBlink"}},
      {"x", 1, 1, {}},
      {"q", 1, 1, {}, modeMain},
      {"esc", 2, 2, {}, modeMain},
  };
  for (const Case& c : cases) {
    m.mode = modeModel;
    m.busy = false;
    m.modelSearching = false;
    m.modelColumnFocus = c.focus;
    EXPECT_EQ(key(c.key), c.cmd) << c.key;
    EXPECT_EQ(m.modelColumnFocus, c.wantFocus) << c.key;
    EXPECT_EQ(m.mode, c.wantMode) << c.key;
  }
}

TEST_F(ModelRoutesInputTest, MovesAndStatusOfTheKeys) {
  m.modelColumnFocus = 2;
  m.modelIndex = 1;
  key("j");
  EXPECT_EQ(m.modelIndex, 0);  // provider two has two models: wraps
  key("k");
  EXPECT_EQ(m.modelIndex, 1);
  key("g");
  EXPECT_EQ(m.modelIndex, 0);
  key("G");
  EXPECT_EQ(m.modelIndex, 1);
  m.modelColumnFocus = 1;
  key("end");
  EXPECT_EQ(m.modelProviderIndex, 2);
  key("pgup");
  EXPECT_EQ(m.modelProviderIndex, 0);
  key("r");
  EXPECT_EQ(m.status, "Refreshing model catalog...");
  EXPECT_FALSE(m.busy);
}

TEST_F(ModelRoutesInputTest, KeysWhileSearching) {
  m.modelColumnFocus = 0;
  m.modelProviderIndex = 0;
  m.modelIndex = 6;
  key("/");
  EXPECT_TRUE(m.modelSearching);
  EXPECT_EQ(m.modelColumnFocus, 2);
  key("1");  // m1, m10 .. m19
  EXPECT_EQ(m.modelSearch.value(), "1");
  EXPECT_EQ(m.modelIndex, 0);  // back to the first match
  key("up");
  EXPECT_EQ(m.modelIndex, 10);  // wraps over the eleven matches
  key("ctrl+j");
  EXPECT_EQ(m.modelIndex, 0);
  key("j");  // typed, not a move
  EXPECT_EQ(m.modelSearch.value(), "1j");
  EXPECT_TRUE(filteredModels(m).empty());
  key("backspace");
  EXPECT_EQ(key("enter"), Labels{"selectModel"});
  EXPECT_TRUE(m.modelSearching);  // searching stays on
  EXPECT_EQ(key("esc"), Labels{});
  EXPECT_FALSE(m.modelSearching);
  EXPECT_EQ(m.modelSearch.value(), "1");  // the text keeps filtering
  EXPECT_EQ(m.mode, modeModel);
  key("/");
  key("0");
  EXPECT_EQ(m.modelSearch.value(), "10");  // the same text, edited on
}

TEST_F(ModelRoutesInputTest, WithoutProvidersEveryWayLeadsToTheForm) {
  m.providers.clear();
  m.models.clear();
  const char* keys[] = {"p", "enter"};
  for (const char* name : keys) {
    m.mode = modeModel;
    EXPECT_EQ(key(name), Labels{}) << name;
    EXPECT_EQ(m.mode, modeProviderForm) << name;
  }
  m.mode = modeModel;
  EXPECT_EQ(click(5, 0), Labels{});  // even the search line
  EXPECT_EQ(m.mode, modeProviderForm);
  EXPECT_FALSE(m.modelSearching);

  m.mode = modeModel;
  m.providers = {provider(1)};
  key("p");
  EXPECT_EQ(m.mode, modeProvider);
}

TEST_F(ModelRoutesInputTest, ClicksOnRowsAndColumns) {
  struct Case {
    int column, row;
    int64_t wantFocus, wantPurpose, wantProvider, wantModel;
    Labels cmd;
  };
  // Purposes 0..23, providers 27..50, models from 54; column rows from row 3.
  const Case cases[] = {
      {0, 3, 0, 0, 1, 1, {}},              // thinking: the cursors follow its model
      {23, 4, 0, 1, 0, 0, {}},             // multimodal: no model yet
      {24, 3, 1, 0, 0, 0, {}},             // a divider cell belongs to the column on its right
      {40, 5, 1, 0, 2, 0, {}},
      {40, 6, 2, 0, 1, 1, {}},             // below the last provider: nothing
      {53, 3, 2, 0, 1, 0, {"selectModel"}},  // a single click assigns
      {60, 5, 2, 0, 1, 1, {}},             // below the last model
      {60, 2, 2, 0, 1, 1, {}},             // the headers
      {60, 19, 2, 0, 1, 1, {}},            // below the columns
  };
  for (const Case& c : cases) {
    openModelPickerForPurpose(m, "");
    m.busy = false;
    EXPECT_EQ(click(c.column, c.row), c.cmd) << c.column << "," << c.row;
    EXPECT_EQ(m.modelColumnFocus, c.wantFocus) << c.column << "," << c.row;
    EXPECT_EQ(m.modelPurposeIndex, c.wantPurpose) << c.column << "," << c.row;
    EXPECT_EQ(m.modelProviderIndex, c.wantProvider) << c.column << "," << c.row;
    EXPECT_EQ(m.modelIndex, c.wantModel) << c.column << "," << c.row;
  }
}

TEST_F(ModelRoutesInputTest, ClicksFollowTheScrolledWindow) {
  m.modelPurposeIndex = 16;  // the window of 16 rows starts at 1
  m.modelColumnFocus = 0;
  click(0, 3);
  EXPECT_EQ(m.modelPurposeIndex, 1);
  m.modelPurposeIndex = 0;
  m.modelProviderIndex = 0;
  m.modelIndex = 19;  // twenty models: the window starts at 4
  EXPECT_EQ(click(60, 3), Labels{"selectModel"});
  EXPECT_EQ(m.modelIndex, 4);
  EXPECT_TRUE(m.busy);
  const std::string status = m.status;
  EXPECT_EQ(click(60, 3), Labels{});  // refused while the assignment runs
  EXPECT_EQ(m.status, status);
}

TEST_F(ModelRoutesInputTest, ClickingThePurposesWhileSearchingKeepsTheInput) {
  key("/");
  key("t");
  click(0, 4);
  EXPECT_EQ(m.modelSearch.value(), "");
  EXPECT_TRUE(m.modelSearching);
  EXPECT_TRUE(m.modelSearch.focused());
  click(60, 0);
  EXPECT_TRUE(m.modelSearching);
}

TEST_F(ModelRoutesInputTest, TheWheelFocusesTheColumnUnderThePointer) {
  struct Case {
    int column, step;
    int64_t wantFocus, wantPurpose, wantProvider, wantModel;
  };
  const Case cases[] = {
      {-2, +3, 0, 3, 0, 0},  // the frame's left edge counts as the purposes
      {30, +3, 1, 0, 2, 0},  // clamped at the last provider
      {30, -3, 1, 0, 0, 0},
      {80, +3, 2, 0, 1, 1},  // provider two has two models
      {80, -3, 2, 0, 1, 0},
  };
  for (const Case& c : cases) {
    openModelPickerForPurpose(m, "");
    m.modelSearch.setValue("two");
    handleModelWheel(m, rect(), c.column, c.step);
    EXPECT_EQ(m.modelColumnFocus, c.wantFocus) << c.column << " " << c.step;
    EXPECT_EQ(m.modelPurposeIndex, c.wantPurpose) << c.column << " " << c.step;
    EXPECT_EQ(m.modelProviderIndex, c.wantProvider) << c.column << " " << c.step;
    EXPECT_EQ(m.modelIndex, c.wantModel) << c.column << " " << c.step;
    EXPECT_EQ(m.modelSearch.value(), c.wantFocus == 0 ? "" : "two") << c.column << " " << c.step;
  }
}

}  // namespace
}  // namespace ozmira::tui
