/*
 * Runs the three result handlers through a table of failures and successes on one shared model
 * with an open provider form. Each row enters the form mode and claims busy, then the returned
 * command, busy flag, status, mode and typed text are compared.
 */
#include "tui/catalog/provider_results.h"

#include <gtest/gtest.h>

#include "tui/catalog/catalog_test_support.h"
#include "tui/catalog/provider_form.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using testing_catalog::model;
using testing_catalog::provider;

class ProviderResultsTest : public ::testing::Test {
 protected:
  // Puts text in the first field once, before the table runs; no row types it again, so it must
  // survive all six results.
  void SetUp() override {
    openProviderForm(m, std::nullopt);
    m.providerForm[0].setValue("typed name");
  }

  // Declared before the model because the model is built on its transport, and members are
  // initialised in this order.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ProviderResultsTest, EachResultClearsBusyReportsAndReloadsOnSuccess) {
  const base::Error boom("upstream refused");
  protocol::Model created = model(40, 9, "gpt-4o");
  // The channel name is the first half of the label expected below, "Acme / gpt-4o".
  created.ChannelName = "Acme";
  struct Case {
    const char* name;
    std::function<term::Cmd(Model&)> handle;
    busyAction action;  // the one whose result it is
    const char* status;
    tui::mode mode;
    Labels cmd;
  };
  const Case cases[] = {
      {"sync failed", [&](Model& s) { return handleProviderSyncResult(s, {5, {}, boom, nullptr}); },
       busyAction::providerSync, "Model sync failed: upstream refused", modeProviderForm, {}},
      {"synced", [&](Model& s) { return handleProviderSyncResult(s, {5, {model(1, 5), model(2, 5)}, {}, nullptr}); },
       busyAction::providerSync, "Models synced · 2 available", modeProviderForm, {"loadCatalog"}},
      {"add failed", [&](Model& s) { return handleProviderAddResult(s, {{}, boom, nullptr}); },
       busyAction::providerAdd, "Provider setup failed: upstream refused", modeProviderForm, {}},
      {"added", [&](Model& s) { return handleProviderAddResult(s, {created, {}, nullptr}); },
       busyAction::providerAdd, "Provider created · Acme / gpt-4o", modeProvider, {"loadCatalog"}},
      {"update failed", [&](Model& s) { return handleProviderUpdateResult(s, {{}, boom, nullptr}); },
       busyAction::providerUpdate, "Provider update failed: upstream refused", modeProviderForm, {}},
      {"updated", [&](Model& s) { return handleProviderUpdateResult(s, {provider(5, "Acme\nCloud"), {}, nullptr}); },
       busyAction::providerUpdate, "Provider updated · Acme Cloud", modeProvider, {"loadCatalog"}},
  };
  for (const Case& c : cases) {
    // Needed in every round: the "added" row leaves modeProvider behind, and "update failed"
    // expects to stay in the form.
    m.mode = modeProviderForm;
    // Without a claim the busy check below would prove nothing, as the flag would already be
    // false.
    claimBusy(m, c.action);
    EXPECT_EQ(labels(c.handle(m)), c.cmd) << c.name;
    EXPECT_FALSE(m.busy) << c.name;
    EXPECT_EQ(m.status, c.status) << c.name;
    EXPECT_EQ(m.mode, c.mode) << c.name;
    EXPECT_EQ(m.providerForm[0].value(), "typed name") << c.name;  // a failure keeps what was typed
  }
}

}  // namespace
}  // namespace ozmira::tui
