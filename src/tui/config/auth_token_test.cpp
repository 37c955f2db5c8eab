// The API token row: its status label, the token it copies, its keys and
// Enter action with their confirmation texts, the merge of a regeneration
// into the held status, and the two results.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/json.h"
#include "term/key.h"
#include "tui/config/auth_token_keys.h"
#include "tui/config/auth_token_requests.h"
#include "tui/config/auth_token_results.h"
#include "tui/config/auth_token_rotation.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_keys.h"
#include "tui/config/settings_rows.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;

// One recognisable text for a held token: the last test searches the status line for it, so no
// status message may contain it by chance.
constexpr const char* kToken = "tok-3f9c2a";

protocol::AuthTokenStatus tokenStatus(bool configured, bool required, std::string preview = "") {
  protocol::AuthTokenStatus s;
  s.Configured = configured;
  s.Required = required;
  s.TokenPreview = std::move(preview);
  return s;
}

// Configured is decided first and required matters only without it: a configured token that is
// also required still reads "SET". The preview is trimmed, a blank one drops the separator with
// it, and an unconfigured status shows no preview even when it carries one.
TEST(AuthTokenRow, StatusLabels) {
  struct Case {
    protocol::AuthTokenStatus status;
    std::string label;
  };
  const Case cases[] = {
      {tokenStatus(true, false, " ab…yz "), "SET · ab…yz"},
      {tokenStatus(true, true, "  "), "SET"},
      {tokenStatus(false, true, "ab…yz"), "EMPTY · required"},
      {tokenStatus(false, false), "EMPTY"},
  };
  for (const Case& c : cases) EXPECT_EQ(authTokenStatusLabel(c.status), c.label) << c.label;
}

// Checks the two questions side by side, because they can differ: a runtime that reports a token
// without sending it makes authTokenConfigured true while currentAuthToken is empty and there is
// nothing to copy.
TEST(AuthTokenRow, TheTokenToCopyAndWhetherOneExists) {
  struct Case {
    std::string name;
    bool configured;
    std::string revealed, statusToken, attach;
    std::string current;
    bool counts;
  };
  // The last two cases put whitespace in a higher source, so the choice has to trim before it
  // tests for emptiness: with "  " revealed and "s1" in the status, "s1" is taken.
  const Case cases[] = {
      {"nothing anywhere", false, "", "", "", "", false},
      {"the runtime has one it did not send", true, "", "", "", "", true},
      {"revealed first, trimmed", false, " r1 ", "s1", "a1", "r1", true},
      {"then the status's token", false, "  ", "s1", "a1", "s1", true},
      {"then the attach token", false, "", " ", " a1\n", "a1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_model::PeerSocket peer;
    Model m = testing_model::newModel(peer.transport());
    m.authTokenStatus.Configured = c.configured;
    m.authTokenRevealed = c.revealed;
    m.authTokenStatus.Token = c.statusToken;
    m.attachAPIToken = c.attach;
    EXPECT_EQ(currentAuthToken(m), c.current);
    EXPECT_EQ(authTokenConfigured(m), c.counts);
    const auto [copy, found] = copyAuthTokenCmd(m, "  ");
    EXPECT_EQ(found, !c.current.empty());
    EXPECT_EQ(testing_model::labels(copy), found ? Labels{"copyText"} : Labels{});
  }
}

TEST(AuthTokenRow, TheDescriptionNeverHoldsTheToken) {
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  m.authTokenStatus = tokenStatus(true, true, "ab…yz");
  m.authTokenStatus.Source = " env ";
  m.authTokenStatus.BindHost = "0.0.0.0";
  m.authTokenStatus.Token = kToken;
  m.authTokenRevealed = kToken;
  // The token row is reached as the last field of the last module, which holds while the model has
  // no modules of its own and the security module is appended.
  const protocol::ConfigField field = settingsModulesWithAuthToken(m).back().Fields.back();
  EXPECT_EQ(field.Description,
            "Ozmira management API auth token (bootstrap secret). Not part of config.schema. Source: env. Bind host: "
            "0.0.0.0. Required for non-loopback API binds. Regenerated tokens are in-memory only until saved locally.");
  EXPECT_EQ(field.Value, "***");
  EXPECT_TRUE(field.Secret);
}

// The settings panel with no schema: the security module alone, its token
// row selected.
class AuthTokenKeysTest : public ::testing::Test {
 protected:
  // Every test of the fixture starts on the token row. The assertion stops a test early if the
  // panel opens on another row, where the keys would mean something else.
  void SetUp() override {
    m.width = 120;
    m.height = 40;
    openSettings(m, "");
    ASSERT_EQ(selectedSetting(m)->Field.Key, kAuthTokenKey);
  }

  // The peer comes first because the model is built from its transport; members are destroyed in
  // reverse order, so the model also goes before the peer.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

// Presses one key per case and compares the commands it returns, the status line and the three
// flags afterwards. The commands are not run, so a case that issues a request ends with busy and
// loading still set.
TEST_F(AuthTokenKeysTest, KeysOfTheTokenRow) {
  struct Case {
    std::string name;
    std::string key;
    bool busy, confirming, configured;
    std::string token;  // revealed
    Labels cmds;
    std::string status;  // "" when unchanged
    bool confirmingAfter, busyAfter, loadingAfter;
  };
  const std::string ask = "Loading API auth token to copy...";
  // Copying works while busy since it needs no request; asking for the token does not. With a
  // token configured but not held, c sends loadAuthTokenStatus when idle and does nothing when
  // busy. Enter picks by state: it confirms an armed regeneration, even while busy, else copies a
  // held token, else asks for a configured one, else arms a regeneration.
  const Case cases[] = {
      {"c copies a held token", "c", false, false, true, kToken, {"copyText"}, "", false, false, false},
      {"y copies even while busy", "y", true, false, true, kToken, {"copyText"}, "", false, true, false},
      {"c with nothing to copy", "c", false, false, false, "", {}, "No API auth token to copy", false, false, false},
      {"c asks for a token the runtime has", "c", false, false, true, "", {"loadAuthTokenStatus"}, ask, false, true,
       true},
      {"c while busy waits", "c", true, false, true, "", {}, "", false, true, false},
      {"g arms", "g", false, false, true, kToken, {}, "Regenerate API auth token? g/enter confirms · esc cancels",
       true, false, false},
      {"g confirms", "g", false, true, true, kToken, {"regenerateAuthToken"}, "Regenerating API auth token...", false,
       true, true},
      {"g while busy is swallowed", "g", true, false, true, kToken, {}, "", false, true, false},
      {"v refreshes", "v", false, false, false, "", {"loadAuthTokenStatus"}, "Refreshing API auth token...", false,
       true, true},
      {"v while busy", "v", true, false, false, "", {}, "", false, true, false},
      {"r reloads both and disarms", "r", true, true, true, "", {"loadSettings", "loadAuthTokenStatus"},
       "Refreshing Ozmira settings...", false, true, true},
      {"esc cancels", "esc", false, true, true, "", {}, "Regenerate cancelled", false, false, false},
      {"enter confirms while busy", "enter", true, true, true, "", {"regenerateAuthToken"},
       "Regenerating API auth token...", false, true, true},
      {"enter copies", "enter", false, false, true, kToken, {"copyText"}, "", false, false, false},
      {"space asks for the token", " ", false, false, true, "", {"loadAuthTokenStatus"}, ask, false, true, true},
      {"enter with no token anywhere arms", "enter", false, false, false, "", {},
       "Regenerate API auth token? Enter confirms · esc cancels (old clients lock out)", true, false, false},
  };
  // All cases run on one model, so the fields a key may change are set again first; without the
  // reset of loading, a case after "v refreshes" would start with a request outstanding.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.busy = c.busy;
    m.authTokenConfirming = c.confirming;
    m.authTokenStatus.Configured = c.configured;
    m.authTokenRevealed = c.token;
    m.authTokenLoading = false;
    m.status = "before";
    EXPECT_EQ(testing_model::labels(handleSettingsKey(m, term::makeKey(c.key))), c.cmds);
    EXPECT_EQ(m.status, c.status.empty() ? "before" : c.status);
    EXPECT_EQ(m.authTokenConfirming, c.confirmingAfter);
    EXPECT_EQ(m.busy, c.busyAfter);
    EXPECT_EQ(m.authTokenLoading, c.loadingAfter);
    EXPECT_EQ(m.mode, modeSettings);
  }
}

// Runs a token status request against the runtime's side and hands back
// its result.
term::Msg answerStatus(testing_model::PeerSocket& peer, term::Cmd cmd) {
  // run() waits for the reply, so it goes to another thread while this one plays the runtime. The
  // lambda holds cmd by reference, which stays valid because running.get() below waits for the
  // thread before cmd goes away.
  auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
  auto request = base::json::parse(peer.readLine());
  EXPECT_TRUE(request.has_value());
  if (request) {
    EXPECT_EQ((*request)["method"], "auth.token.status");
    peer.send(R"({"id":")" + (*request)["id"].get<std::string>() + R"(","result":{"configured":true}})");
  }
  return running.get();
}

// The status a key of the row asked for holds busy until its own answer;
// the one the panel's reload asks for leaves the guard to the action
// holding it.
TEST_F(AuthTokenKeysTest, OnlyTheStatusAKeyAskedForReleasesBusy) {
  m.Update(answerStatus(peer, handleSettingsKey(m, term::makeKey("v"))));
  EXPECT_FALSE(m.busy);

  // Busy now belongs to a settings update. r still returns its two requests, and only the second
  // of them is answered here: its result clears loading but must not release a claim it didn't
  // make.
  claimBusy(m, busyAction::settingUpdate);
  std::vector<term::Cmd> reload = handleSettingsKey(m, term::makeKey("r")).takeMembers();
  ASSERT_EQ(reload.size(), 2u);
  ASSERT_EQ(reload[1].label(), "loadAuthTokenStatus");
  m.Update(answerStatus(peer, std::move(reload[1])));
  EXPECT_FALSE(m.authTokenLoading);
  EXPECT_TRUE(m.busy);  // the save still runs
}

TEST_F(AuthTokenKeysTest, EscWithoutAConfirmationClosesThePanel) {
  handleSettingsKey(m, term::makeKey("esc"));
  EXPECT_EQ(m.mode, modeMain);
}

TEST_F(AuthTokenKeysTest, TheKeysActOnlyOnTheTokenRow) {
  protocol::ConfigModule general{"general", "General", "", {}};
  protocol::ConfigField flag;
  flag.Key = "general.flag";
  flag.Type = "string";
  general.Fields = {flag};
  // Only the general module is held, so the security module with the token row is appended behind
  // it as index 1. Index 0 therefore selects a row that is not the token's.
  m.settingsModules = {general};
  m.settingsModuleIndex = 0;
  m.authTokenRevealed = kToken;
  EXPECT_EQ(testing_model::labels(handleSettingsKey(m, term::makeKey("c"))), Labels{});
  EXPECT_EQ(testing_model::labels(handleSettingsKey(m, term::makeKey("g"))), Labels{});  // the first row
  EXPECT_FALSE(m.authTokenConfirming);
  // Searching, the keys are typed.
  m.settingsModuleIndex = 1;
  // Now the token row is selected, and only the open search keeps g from arming a regeneration;
  // the letter lands in the search text.
  handleSettingsKey(m, term::makeKey("/"));
  handleSettingsKey(m, term::makeKey("g"));
  EXPECT_FALSE(m.authTokenConfirming);
  EXPECT_EQ(m.settingsSearch.value(), "g");
}

TEST_F(AuthTokenKeysTest, OpeningAsksForTheStatusOnceAtATime) {
  m.mode = modeMain;
  // The first opening marks the status as loading and no answer arrives, so the second asks for
  // the settings alone.
  EXPECT_EQ(testing_model::labels(openSettingsPanel(m, "")), (Labels{"loadSettings", "loadAuthTokenStatus"}));
  EXPECT_TRUE(m.authTokenLoading);
  EXPECT_EQ(testing_model::labels(openSettingsPanel(m, "")), Labels{"loadSettings"});
}

TEST(AuthTokenRotation, TheMergeIntoTheHeldStatus) {
  struct Case {
    std::string name;
    protocol::AuthTokenStatus held;
    protocol::AuthTokenRegenerateResult result;
    protocol::AuthTokenStatus merged;
    std::string revealed;
  };
  auto held = [] {
    protocol::AuthTokenStatus s = tokenStatus(true, true, "old…pv");
    s.Token = "old-token";
    s.BindHost = "0.0.0.0";
    s.Source = "env";
    s.PersistAvailable = true;
    return s;
  };
  // Built from held() so that fields a result doesn't carry, such as the bind host, are expected
  // to survive. The status's own token is cleared, since the new one goes to the revealed field
  // and the old one must not linger.
  auto merged = [&](bool configured, bool required, std::string preview, std::string source, bool persist) {
    protocol::AuthTokenStatus s = held();
    s.Configured = configured;
    s.Required = required;
    s.TokenPreview = std::move(preview);
    s.Source = std::move(source);
    s.PersistAvailable = persist;
    s.Token.clear();
    return s;
  };
  auto result = [](std::string token, std::string preview, std::string source, bool configured, bool required,
                   bool persisted) {
    protocol::AuthTokenRegenerateResult r;
    r.Token = std::move(token);
    r.TokenPreview = std::move(preview);
    r.Source = std::move(source);
    r.Configured = configured;
    r.Required = required;
    r.Persisted = persisted;
    return r;
  };
  protocol::AuthTokenStatus unconfigured;
  unconfigured.Required = true;
  // In the second case the result says configured is false but brings a token, so configured
  // becomes true; the blank preview keeps "old…pv", the blank source becomes "runtime", required
  // stays true from the held status, and persist availability follows the result to false.
  const Case cases[] = {
      {"everything from the result", held(), result(" new ", " ne…w ", " file ", true, true, true),
       merged(true, true, "ne…w", "file", true), "new"},
      {"a token alone counts as configured; blanks keep the preview, the source falls back", held(),
       result("new", "  ", " ", false, false, false), merged(true, true, "old…pv", "runtime", false), "new"},
      {"required is never lost", unconfigured, result("", "", "", false, false, false),
       [&] {
         protocol::AuthTokenStatus s = unconfigured;
         s.Source = "runtime";
         return s;
       }(),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_model::PeerSocket peer;
    Model m = testing_model::newModel(peer.transport());
    m.authTokenStatus = c.held;
    // The revealed token is replaced even by an empty one, as the last case expects, while the
    // attach token keeps "attach" unless a new token came.
    m.authTokenRevealed = "stale";
    m.attachAPIToken = "attach";
    m.attachProfile = "";  // nothing written anywhere
    applyAuthTokenRotation(m, c.result);
    EXPECT_EQ(m.authTokenStatus, c.merged);
    EXPECT_EQ(m.authTokenRevealed, c.revealed);
    EXPECT_EQ(m.attachAPIToken, c.revealed.empty() ? "attach" : c.revealed);
  }
}

TEST(AuthTokenResults, TheStatusResult) {
  struct Case {
    std::string name;
    mode panel;
    std::optional<base::Error> err;
    std::string token;
    std::string status;
  };
  const Case cases[] = {
      {"a token, in the settings panel", modeSettings, std::nullopt, " t1 ",
       "API auth token ready · press c/enter to copy"},
      {"no token, in the settings panel", modeSettings, std::nullopt, "", "API auth · SET · ab…yz"},
      {"another panel leaves the status line alone", modeMemory, std::nullopt, "", "before"},
      {"a failure, anywhere", modeMain, base::Error("not connected"), "t1", "API auth status failed: not connected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_model::PeerSocket peer;
    Model m = testing_model::newModel(peer.transport());
    m.mode = c.panel;
    m.status = "before";
    claimBusy(m, busyAction::authTokenStatus);  // a key of the token row asked
    m.authTokenLoading = true;
    m.authTokenRevealed = "held";
    protocol::AuthTokenStatus status = tokenStatus(true, false, "ab…yz");
    status.Token = c.token;
    handleAuthTokenStatusResult(m, {status, c.err, peer.transport(), authTokenStatusAsked::byUser});
    EXPECT_EQ(m.status, c.status);
    EXPECT_FALSE(m.busy);
    EXPECT_FALSE(m.authTokenLoading);
    // A failure stores nothing, although the message carries a filled status here: the revealed
    // token stays "held" and the status keeps its default.
    if (c.err) {
      EXPECT_EQ(m.authTokenRevealed, "held");
      EXPECT_EQ(m.authTokenStatus, protocol::AuthTokenStatus{});
    } else {
      // The revealed token is trimmed and the status is kept as it came, so " t1 " gives "t1" in
      // one and stays " t1 " in the other. An empty token also clears "held".
      EXPECT_EQ(m.authTokenRevealed, std::string(base::trimSpace(c.token)));
      EXPECT_EQ(m.authTokenStatus, status);
    }
  }
}

TEST(AuthTokenResults, TheRegenerateResult) {
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
  claimBusy(m, busyAction::authTokenRegenerate);
  m.authTokenLoading = m.authTokenConfirming = true;
  m.attachAPIToken = "old";
  handleAuthTokenRegenerateResult(m, {{}, base::Error("context deadline exceeded"), peer.transport()});
  EXPECT_EQ(m.status, "API auth regenerate failed: context deadline exceeded");
  // A failed regeneration gives up the busy claim, the loading mark and the armed confirmation
  // together, and leaves the attach token alone.
  EXPECT_FALSE(m.busy || m.authTokenLoading || m.authTokenConfirming);
  EXPECT_EQ(m.attachAPIToken, "old");

  // A blank token merges the status and touches no token nor file.
  protocol::AuthTokenRegenerateResult blank;
  blank.Configured = true;
  handleAuthTokenRegenerateResult(m, {blank, std::nullopt, peer.transport()});
  EXPECT_EQ(m.status, "API auth token regenerated · synced local attach token · press c to copy");
  EXPECT_EQ(m.attachAPIToken, "old");
  EXPECT_TRUE(m.authTokenStatus.Configured);

  // A connection that came from no profile: the token is used, not saved.
  protocol::AuthTokenRegenerateResult fresh;
  fresh.Token = kToken;
  handleAuthTokenRegenerateResult(m, {fresh, std::nullopt, peer.transport()});
  EXPECT_EQ(m.status, kTokenNotSavedStatus);
  EXPECT_EQ(m.attachAPIToken, kToken);
  EXPECT_EQ(m.attachConfig.APIToken, kToken);
  EXPECT_EQ(currentAuthToken(m), kToken);
  EXPECT_EQ(m.status.find(kToken), std::string::npos);
}

}  // namespace
}  // namespace ozmira::tui
