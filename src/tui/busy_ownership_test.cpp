// Every result the update loop handles, against the `busy` guard: a result
// releases only the claim of the action that sent its request, never a
// guard another action holds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "term/key.h"
#include "tui/catalog/catalog_requests.h"
#include "tui/catalog/runtime_switch.h"
#include "tui/config/auth_token_requests.h"
#include "tui/config/context_requests.h"
#include "tui/config/extension_requests.h"
#include "tui/config/settings_requests.h"
#include "tui/main_keys.h"
#include "tui/shell/composer.h"
#include "tui/state/busy.h"
#include "tui/state/model_test_support.h"
#include "tui/state/result_messages.h"
#include "tui/update.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;
using Transport = std::shared_ptr<client::Transport>;

// A row of the table the ownership tests loop over. The message is a function and not a value
// because the tests build a new peer for each row, and the message has to carry that peer's
// transport.
struct resultCase {
  const char* name;
  std::function<term::Msg(const Transport&)> message;
  std::optional<busyAction> owner;  // the action whose request it answers; none for a load
};

base::Error failed() { return base::Error("boom"); }

// A failed result of a type with many fields, over transport t.
template <typename Result>
term::Msg failedOver(const Transport& t) {
  // The fields are set by name and the rest keep their defaults, so Result must be
  // default-constructible and have `err` and `source`. It fits the message slot of a resultCase as
  // it stands, without a lambda.
  Result msg;
  msg.err = failed();
  // The tests pass the model's own transport here, so the result counts as coming from the live
  // connection.
  msg.source = t;
  return msg;
}

// One of each result, as the commands deliver them; the loads in the form
// that arrives most often, a success.
std::vector<resultCase> everyResult() {
  // The table is written by hand, so a new result message is covered only once it has a row here.
  // Rows with an owner carry a failure, except the token status a key asked for, so the release is
  // checked mainly on the error path. Some rows without an owner fail too, such as the plugin list
  // and the clipboard: an error there must not release anything either.
  return {
      {"update check", [](const Transport&) { return term::Msg(updateCheckResultMsg{"report", {}, failed()}); },
       busyAction::updateCheck},
      {"update apply", [](const Transport&) { return term::Msg(updateApplyResultMsg{"report", {}, failed()}); },
       busyAction::updateApply},
      {"send", [](const Transport& t) { return term::Msg(sendResultMsg{{}, failed(), t}); }, busyAction::send},
      {"resume", [](const Transport& t) { return term::Msg(resumeResultMsg{{}, failed(), t}); }, busyAction::resume},
      {"stop", [](const Transport& t) { return term::Msg(stopResultMsg{{}, failed(), t}); }, busyAction::stop},
      {"chain list", [](const Transport& t) { return term::Msg(chainsResultMsg{{}, std::nullopt, t}); },
       std::nullopt},
      {"history", [](const Transport& t) { return term::Msg(historyResultMsg{"c", {}, std::nullopt, t}); },
       std::nullopt},
      {"older history",
       [](const Transport& t) { return term::Msg(olderHistoryResultMsg{"c", {}, true, std::nullopt, t}); },
       std::nullopt},
      {"shutdown", [](const Transport& t) { return term::Msg(shutdownResultMsg{failed(), t}); },
       busyAction::shutdown},
      {"model selection", [](const Transport& t) { return term::Msg(modelSelectResultMsg{{}, failed(), t}); },
       busyAction::modelSelect},
      {"catalog", [](const Transport& t) { return term::Msg(catalogResultMsg{{}, {}, {}, {}, std::nullopt, t}); },
       std::nullopt},
      {"provider sync", [](const Transport& t) { return term::Msg(providerSyncResultMsg{1, {}, failed(), t}); },
       busyAction::providerSync},
      {"provider add", [](const Transport& t) { return term::Msg(providerAddResultMsg{{}, failed(), t}); },
       busyAction::providerAdd},
      {"provider update", [](const Transport& t) { return term::Msg(providerUpdateResultMsg{{}, failed(), t}); },
       busyAction::providerUpdate},
      {"runtime health", failedOver<runtimeHealthResultMsg>, busyAction::runtimeHealth},
      {"runtime switch", failedOver<runtimeSwitchResultMsg>, busyAction::runtimeSwitch},
      {"settings schema",
       [](const Transport& t) { return term::Msg(settingsSchemaResultMsg{{}, std::nullopt, t}); }, std::nullopt},
      {"setting saved", [](const Transport& t) { return term::Msg(settingUpdateResultMsg{"k", {}, failed(), t}); },
       busyAction::settingUpdate},
      {"project context",
       [](const Transport& t) { return term::Msg(workspaceContextResultMsg{{}, std::nullopt, t}); }, std::nullopt},
      {"plugin list", [](const Transport& t) { return term::Msg(pluginsResultMsg{{}, std::nullopt, t}); },
       std::nullopt},
      {"plugin list failed", [](const Transport& t) { return term::Msg(pluginsResultMsg{{}, failed(), t}); },
       std::nullopt},
      {"skill list", [](const Transport& t) { return term::Msg(skillsResultMsg{{}, std::nullopt, t}); },
       std::nullopt},
      {"application list", [](const Transport& t) { return term::Msg(applicationsResultMsg{{}, std::nullopt, t}); },
       std::nullopt},
      {"plugin action", [](const Transport& t) { return term::Msg(pluginActionResultMsg{{}, failed(), t}); },
       busyAction::pluginAction},
      {"skill action", [](const Transport& t) { return term::Msg(skillActionResultMsg{{}, failed(), t}); },
       busyAction::skillAction},
      {"application action",
       [](const Transport& t) { return term::Msg(applicationActionResultMsg{"", failed(), t}); },
       busyAction::applicationAction},
      {"token status the shell asked for",
       [](const Transport& t) { return term::Msg(authTokenStatusResultMsg{{}, std::nullopt, t}); }, std::nullopt},
      {"token status failed",
       [](const Transport& t) { return term::Msg(authTokenStatusResultMsg{{}, failed(), t}); }, std::nullopt},
      {"token status a key asked for",
       [](const Transport& t) {
         // The same message type as in the two rows before, which leave this field at its default
         // and own no claim. Only the byUser mark ties the result to the authTokenStatus claim, so
         // ownership depends on who asked and not on the type alone.
         return term::Msg(authTokenStatusResultMsg{{}, std::nullopt, t, authTokenStatusAsked::byUser});
       },
       busyAction::authTokenStatus},
      {"token regenerated",
       [](const Transport& t) { return term::Msg(authTokenRegenerateResultMsg{{}, failed(), t}); },
       busyAction::authTokenRegenerate},
      {"clipboard read", [](const Transport&) { return term::Msg(clipboardResultMsg{{}, failed()}); }, std::nullopt},
      {"clipboard write", [](const Transport&) { return term::Msg(clipboardWriteResultMsg{"x", "", failed()}); },
       std::nullopt},
  };
}

// An action that is not the case's own.
busyAction another(const resultCase& c) {
  // An empty owner never equals send, so loads are tested against a send in flight; only the send
  // row itself needs resume instead.
  return c.owner == busyAction::send ? busyAction::resume : busyAction::send;
}

// Rows without an owner take part too: a load must leave the guard as it found it, whether it
// succeeds or fails. The model is new for each row, so no claim carries over from the row before.
TEST(BusyOwnershipTest, NoResultReleasesAGuardAnotherActionHolds) {
  for (const resultCase& c : everyResult()) {
    testing_model::PeerSocket peer;
    Model m = testing_model::newModel(peer.transport());
    claimBusy(m, another(c));
    // The guard is held by an action other than the one this message answers, so handling it must
    // find no claim to release.
    m.Update(c.message(peer.transport()));
    EXPECT_TRUE(m.busy) << c.name;
  }
}

TEST(BusyOwnershipTest, AnActionsOwnResultReleasesItsClaimOnly) {
  for (const resultCase& c : everyResult()) {
    // A load makes no claim, so it has nothing to release here.
    if (!c.owner) continue;
    testing_model::PeerSocket peer;
    Model m = testing_model::newModel(peer.transport());
    // The only claim on the guard, so the result below must bring busy back to false.
    claimBusy(m, *c.owner);
    m.Update(c.message(peer.transport()));
    EXPECT_FALSE(m.busy) << c.name;

    // Started while another action held the guard: the other still holds it.
    claimBusy(m, another(c));
    // Two claims now stand on one guard, for example send and then resume. The resume result takes
    // away its own, and busy stays true because of the send. A guard kept as a plain flag would
    // drop at the first result and let a new action start too early.
    claimBusy(m, *c.owner);
    m.Update(c.message(peer.transport()));
    EXPECT_TRUE(m.busy) << c.name;
    m.Update(c.message(peer.transport()));  // a second answer releases nothing more
    EXPECT_TRUE(m.busy) << c.name;
  }
}

// Were the send's claim still counted after the disconnect, releasing resume would leave one claim
// behind and busy would stay true, with no answer left to clear it.
TEST(BusyOwnershipTest, ClaimsOfAGuardSinceDroppedAreVoid) {
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  claimBusy(m, busyAction::send);
  // Losing the connection drops the guard at once, without waiting for the result of the send.
  m.Update(disconnectedMsg{peer.transport()});
  EXPECT_FALSE(m.busy);
  claimBusy(m, busyAction::resume);
  // Released directly and not through a result message, so the check depends on the claims alone.
  releaseBusy(m, busyAction::resume);
  EXPECT_FALSE(m.busy);  // the lost send's claim did not survive
}

// A message is sent; while it is out, the lists of the panels the user
// opens arrive, and so does the token status that opening the settings
// panel asked for. A second Enter still sends nothing, and the send's
// failure gives back its own prompt.
TEST(BusyOwnershipTest, ASecondEnterDuringASendSendsNothingWhateverLoadsArrive) {
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  m.Update(term::WindowSizeMsg{130, 40});
  m.input.setValue("first prompt");
  // The label shows that Enter produced the send command. Its result is delivered by hand further
  // down, so until then the send counts as in flight.
  EXPECT_EQ(labels(handleKey(m, term::makeKey("enter"))), Labels{"sendMessage"});

  const Transport& t = peer.transport();
  m.Update(pluginsResultMsg{{}, std::nullopt, t});
  m.Update(skillsResultMsg{{}, std::nullopt, t});
  m.Update(applicationsResultMsg{{}, std::nullopt, t});
  // Asked for by the shell and not by a key, since the last field keeps its default, so it has no
  // claim to give back.
  m.Update(authTokenStatusResultMsg{{}, std::nullopt, t});
  // Stops the test here if a load released the guard, since the second Enter is only of interest
  // while the send still holds it.
  ASSERT_TRUE(m.busy);

  m.input.setValue("second");
  // No command comes back while the guard is held. The typed text also stays in the input, so the
  // user can send it later, and the pending prompt is not overwritten by it.
  EXPECT_EQ(labels(handleKey(m, term::makeKey("enter"))), Labels{});
  EXPECT_EQ(m.input.value(), "second");
  EXPECT_EQ(m.pendingPrompt, "first prompt");

  // Emptied first, so that the text found after the failure can only be the prompt that was put
  // back.
  m.input.setValue("");
  // The send's own result, so this one does release the guard. It carries no prompt text that the
  // test filled in; what returns to the input is the prompt kept in pendingPrompt since the first
  // Enter.
  m.Update(sendResultMsg{{}, failed(), t});
  EXPECT_FALSE(m.busy);
  EXPECT_EQ(m.input.value(), "first prompt");
  // "boom" is the text of failed(), so the status passes on the error's own message.
  EXPECT_EQ(m.status, "Send failed: boom");
}

}  // namespace
}  // namespace ozmira::tui
