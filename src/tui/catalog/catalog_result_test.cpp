/*
 * Checks handleCatalogResult on a Model that already holds a catalog and is busy with another
 * action. The fixture's model, provider and status text differ from the loaded ones, so each test
 * can tell kept state from replaced state.
 */
#include "tui/catalog/catalog_result.h"

#include <gtest/gtest.h>

#include "tui/catalog/catalog.h"
#include "tui/catalog/catalog_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_catalog::model;
using testing_catalog::provider;

class CatalogResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.models = {model(1, 5, "held")};
    m.providers = {provider(5, "Held")};
    ensureModelPurposes(m);
    m.busy = true;
    m.status = "Refreshing model catalog...";
  }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(CatalogResultTest, AFailureKeepsTheHeldCatalog) {
  catalogResultMsg msg;
  msg.err = base::Error("model list unavailable");
  handleCatalogResult(m, msg);
  EXPECT_EQ(m.status, "Provider catalog failed: model list unavailable");
  ASSERT_EQ(m.models.size(), 1u);
  EXPECT_EQ(m.providers[0].Name, "Held");
  EXPECT_TRUE(m.busy);  // the load never sets it
}

TEST_F(CatalogResultTest, ASuccessReplacesCompletesAndClampsWithoutASay) {
  // The purpose cursor fits the completed list, while the other three are set past the end of
  // theirs.
  m.modelPurposeIndex = 5;
  m.modelProviderIndex = 3;
  m.providerIndex = 3;
  m.modelIndex = 4;
  catalogResultMsg msg;
  msg.models = {model(7, 9, "fresh"), model(8, 9, "other"), model(9, 11, "third")};
  // The name goes on the first model of channel 9, the one its provider is derived from; channel
  // 11 makes the second provider.
  msg.models[0].ChannelName = "Nine";
  msg.current = msg.models[1];
  msg.purposes = {};
  handleCatalogResult(m, msg);

  EXPECT_EQ(m.status, "Refreshing model catalog...");
  EXPECT_TRUE(m.busy);
  ASSERT_EQ(m.providers.size(), 2u);  // derived from the channels
  EXPECT_EQ(m.providers[0].Name, "Nine");
  ASSERT_EQ(m.modelPurposes.size(), 17u);
  ASSERT_TRUE(m.modelPurposes[0].CurrentModel);  // thinking takes the current model
  EXPECT_EQ(m.modelPurposes[0].CurrentModelID, 8u);
  EXPECT_EQ(m.modelPurposeIndex, 5);  // clamped only, never re-synced
  // Two providers turn cursor 3 into 1, which is provider 11, and its list then limits the model
  // cursor.
  EXPECT_EQ(m.modelProviderIndex, 1);
  EXPECT_EQ(m.providerIndex, 1);
  EXPECT_EQ(m.modelIndex, 0);  // provider 11 lists one model
}

}  // namespace
}  // namespace ozmira::tui
