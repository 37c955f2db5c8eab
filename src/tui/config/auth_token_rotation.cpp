/*
 * Takes a regenerated token into use in memory first and in the profile file second, so a failed
 * save still leaves the session with the new token. The first step that fails returns the text to
 * show and skips the rest.
 */
#include "tui/config/auth_token_rotation.h"

#include <fmt/format.h>

#include "base/format.h"
#include "client/runtime_store.h"
#include "tui/state/runtime_store_reload.h"

namespace ozmira::tui {
namespace {

std::string tokenSaveFailed(std::string_view error) { return std::string(kTokenSaveFailedPrefix) + std::string(error); }

std::string tokenFirstNonBlank(std::string_view first, std::string_view second) {
  // Both values are trimmed, and two blank ones give an empty string.
  const std::string_view a = base::trimSpace(first);
  return std::string(a.empty() ? base::trimSpace(second) : a);
}

}  // namespace

std::optional<std::string> applyAuthTokenRotation(Model& m, const protocol::AuthTokenRegenerateResult& result) {
  const std::string token(base::trimSpace(result.Token));
  m.authTokenRevealed = token;
  protocol::AuthTokenStatus& status = m.authTokenStatus;
  // A token in the answer counts as configured even if the flag is false. Required can be switched
  // on here but not off.
  status.Configured = result.Configured || !token.empty();
  status.Required = result.Required || status.Required;
  status.TokenPreview = tokenFirstNonBlank(result.TokenPreview, status.TokenPreview);
  status.Source = tokenFirstNonBlank(result.Source, "runtime");
  status.PersistAvailable = result.Persisted;
  status.Token.clear();
  // The status merged above stays, while the attach token and the file are left as they were.
  if (token.empty()) return std::nullopt;
  m.attachAPIToken = token;
  m.attachConfig.APIToken = token;
  return syncActiveRuntimeAPIToken(m, token);
}

std::optional<std::string> syncActiveRuntimeAPIToken(Model& m, std::string_view given) {
  const std::string token(base::trimSpace(given));
  if (token.empty()) return std::nullopt;
  // The token belongs to the runtime this connection reaches: a profile the
  // file names active might be another runtime's, and would be locked out.
  const std::string profileName(base::trimSpace(m.attachProfile));
  if (profileName.empty()) return std::string(kTokenNotSavedStatus);
  // Checked apart from the reload, which keeps only its own status text.
  if (auto readable = client::LoadRuntimeStore(client::DefaultRuntimesPath()); !readable) {
    return tokenSaveFailed(readable.error().message());
  }
  // Starts from the profiles now in the file, so that saving does not write an older list over
  // them.
  reloadRuntimeStore(m);
  std::optional<client::Runtime> profile = m.runtimeStore.Get(profileName);
  if (!profile) return tokenSaveFailed(fmt::format("runtime {} not found", base::quote(profileName)));
  // This changes a local copy, which takes effect only through the Add below.
  profile->APIToken = token;
  // A profile without an address gets the live connection's: attachAPIBase, or the attach config's
  // if that is blank.
  if (base::trimSpace(profile->APIBase).empty()) {
    profile->APIBase = tokenFirstNonBlank(m.attachAPIBase, m.attachConfig.APIBase);
  }
  if (auto added = m.runtimeStore.Add(*profile); !added) return tokenSaveFailed(added.error().message());
  if (auto active = m.runtimeStore.SetActive(profile->Name); !active) return tokenSaveFailed(active.error().message());
  // Written last, so a refusal by Add or SetActive returns before the file is saved.
  if (auto saved = client::SaveRuntimeStore(client::DefaultRuntimesPath(), m.runtimeStore); !saved) {
    return tokenSaveFailed(saved.error().message());
  }
  reloadRuntimeStore(m);
  return std::nullopt;
}

}  // namespace ozmira::tui
