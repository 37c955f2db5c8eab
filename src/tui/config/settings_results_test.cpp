/*
 * Feeds ready-made result messages to the two handlers and checks the model's fields and the
 * labels of the returned commands. The fixture gives each test a fresh model over a peer's
 * transport, and the messages name that same transport as their source.
 */
#include "tui/config/settings_results.h"

#include <gtest/gtest.h>

#include "tui/config/settings_rows.h"
#include "tui/config/settings_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;

class SettingsResultsTest : public ::testing::Test {
 protected:
  // Declared before the model, since members are built in order and the model's initializer needs
  // the peer's transport. The model is also destroyed first.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(SettingsResultsTest, ASchemaReplacesTheHeldOneAndClampsTheSelection) {
  m.busy = true;
  m.memoryLoading = true;
  // Both indices lie past the end. The schema's three modules and the added security module make 3
  // the last index, and the single token row there leaves row 0.
  m.settingsModuleIndex = 9;
  m.settingsFieldIndex = 9;
  const settingsSchemaResultMsg loaded{testing_settings::settingsSchema(), {}, m.transport};
  EXPECT_EQ(testing_model::labels(handleSettingsSchemaResult(m, loaded)), Labels{});
  EXPECT_EQ(m.settingsModules.size(), 3u);
  EXPECT_EQ(m.settingsModuleIndex, 3);  // the security module, last
  EXPECT_EQ(m.settingsFieldIndex, 0);
  EXPECT_TRUE(m.busy);  // a load leaves busy alone
  EXPECT_FALSE(m.memoryLoading);

  // A failure keeps the schema and tells why.
  m.memoryLoading = true;
  // The failing message carries an empty module list, which must not replace the three modules
  // held.
  handleSettingsSchemaResult(m, settingsSchemaResultMsg{{}, base::Error("boom"), m.transport});
  EXPECT_EQ(m.status, "Settings load failed: boom");
  EXPECT_EQ(m.settingsModules.size(), 3u);
  EXPECT_FALSE(m.memoryLoading);
}

TEST_F(SettingsResultsTest, ASchemaInTheSettingsPanelAsksForTheTokensStatusOnce) {
  m.mode = modeSettings;
  const settingsSchemaResultMsg loaded{testing_settings::settingsSchema(), {}, m.transport};
  // The mode alone makes the difference to the test above: there the same schema led to no
  // command.
  EXPECT_EQ(testing_model::labels(handleSettingsSchemaResult(m, loaded)), Labels{"loadAuthTokenStatus"});
  EXPECT_TRUE(m.authTokenLoading);
  EXPECT_EQ(testing_model::labels(handleSettingsSchemaResult(m, loaded)), Labels{});  // one is on its way
  // Elsewhere none is asked for; the memory selection is clamped too.
  m.authTokenLoading = false;
  m.mode = modeMemory;
  m.memoryIndex = 9;
  EXPECT_EQ(testing_model::labels(handleSettingsSchemaResult(m, loaded)), Labels{});
  // Index 9 lies past the last memory row, so the clamp pulls it back to 6.
  EXPECT_EQ(m.memoryIndex, 6);
}

TEST_F(SettingsResultsTest, ASaveStoresTheValueAndReloads) {
  m.settingsModules = testing_settings::settingsSchema();
  // The handler releases a claim, so the test takes one first; otherwise a false busy would prove
  // nothing.
  claimBusy(m, busyAction::settingUpdate);
  const settingUpdateResultMsg saved{"general.max_turns", 42.0, {}, m.transport};
  const term::Cmd cmd = handleSettingUpdateResult(m, saved);
  EXPECT_EQ(testing_model::labels(cmd), Labels{"loadSettings"});
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(m.status, "Saved · general.max_turns applies immediately");
  EXPECT_EQ(m.settingsModules[0].Fields[1].Value, 42.0);

  // The first save gave its claim back, so the failing one needs its own. Its 7 must not reach the
  // schema, which keeps the 42 stored above.
  claimBusy(m, busyAction::settingUpdate);
  EXPECT_EQ(testing_model::labels(handleSettingUpdateResult(
                m, settingUpdateResultMsg{"general.max_turns", 7.0, base::Error("read only"), m.transport})),
            Labels{});
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(m.status, "Save failed: read only");
  EXPECT_EQ(m.settingsModules[0].Fields[1].Value, 42.0);  // nothing else changes
}

}  // namespace
}  // namespace ozmira::tui
