/*
 * Presents the API token as one more field among the settings modules and finds the token to copy.
 * The row is built on a copy of the modules, so the model's own list stays as loaded. Being
 * configured and having a token at hand are separate questions: the status may say one is set
 * while no text is held, and that is when callers load it.
 */
#include "tui/config/auth_token_row.h"

#include "base/format.h"
#include "tui/state/clipboard_write.h"

namespace ozmira::tui {
namespace {

constexpr std::string_view kSecurityTitle = "Security";
constexpr std::string_view kSecurityDescription = "Management API authentication and bootstrap secrets.";

bool isBlank(std::string_view text) { return base::trimSpace(text).empty(); }

// Built from the status alone: it never holds the token.
std::string tokenDescription(const Model& m) {
  const protocol::AuthTokenStatus& s = m.authTokenStatus;
  std::string out = "Ozmira management API auth token (bootstrap secret). Not part of config.schema.";
  if (!isBlank(s.Source)) out += " Source: " + std::string(base::trimSpace(s.Source)) + ".";
  if (!isBlank(s.BindHost)) out += " Bind host: " + std::string(base::trimSpace(s.BindHost)) + ".";
  if (s.Required) out += " Required for non-loopback API binds.";
  // Added only when there is a token whose saving matters.
  if (authTokenConfigured(m) && !s.PersistAvailable) {
    out += " Regenerated tokens are in-memory only until saved locally.";
  }
  return out;
}

protocol::ConfigField tokenField(const Model& m) {
  protocol::ConfigField field;
  field.Key = std::string(kAuthTokenKey);
  field.Type = "string";
  field.Title = "API Auth Token";
  field.Secret = true;
  field.Description = tokenDescription(m);
  // A fixed mask gives away neither the token nor its length; an empty value shows that none is
  // set.
  field.Value = authTokenConfigured(m) ? "***" : "";
  return field;
}

}  // namespace

std::string authTokenStatusLabel(const protocol::AuthTokenStatus& status) {
  // Required matters only when nothing is configured. A preview of " ab " gives "SET · ab", and a
  // blank one plain "SET".
  if (status.Configured) {
    const std::string_view preview = base::trimSpace(status.TokenPreview);
    return preview.empty() ? "SET" : "SET · " + std::string(preview);
  }
  return status.Required ? "EMPTY · required" : "EMPTY";
}

bool authTokenConfigured(const Model& m) {
  // The attach token counts as well, so the row can read as set before a status has been loaded.
  return m.authTokenStatus.Configured || !isBlank(m.authTokenRevealed) || !isBlank(m.attachAPIToken);
}

std::string currentAuthToken(const Model& m) {
  // The revealed token comes first because a regeneration updates it, and the one used to attach
  // is the last resort. Blank entries are passed over.
  for (const std::string* token : {&m.authTokenRevealed, &m.authTokenStatus.Token, &m.attachAPIToken}) {
    if (!isBlank(*token)) return std::string(base::trimSpace(*token));
  }
  return "";
}

std::pair<term::Cmd, bool> copyAuthTokenCmd(const Model& m, std::string_view label) {
  std::string token = currentAuthToken(m);
  // False tells the caller that no token is held, which an empty command alone would not make
  // clear.
  if (token.empty()) return {term::Cmd(), false};
  const std::string_view given = base::trimSpace(label);
  return {copyTextCmd(std::move(token), given.empty() ? "API auth token" : std::string(given)), true};
}

std::vector<protocol::ConfigModule> settingsModulesWithAuthToken(const Model& m) {
  std::vector<protocol::ConfigModule> modules = m.settingsModules;
  const protocol::ConfigField token = tokenField(m);
  for (protocol::ConfigModule& module : modules) {
    // The name is compared without regard to case, and the first match is the one used; it is
    // renamed to lower case below.
    if (base::toLower(module.Module) != "security") continue;
    bool replaced = false;
    for (protocol::ConfigField& field : module.Fields) {
      if (field.Key == kAuthTokenKey) {
        // A field that already has this key is overwritten in place, so the token is not listed
        // twice. Otherwise it goes last in the module.
        field = token;
        replaced = true;
      }
    }
    if (!replaced) module.Fields.push_back(token);
    module.Module = "security";
    // Only blank texts are filled in; a title or description that came with the module is kept.
    if (isBlank(module.Title)) module.Title = std::string(kSecurityTitle);
    if (isBlank(module.Description)) module.Description = std::string(kSecurityDescription);
    return modules;
  }
  // With no such module, one holding just the token is added at the end, so the row exists even
  // when the settings list is empty.
  modules.push_back({"security", std::string(kSecurityTitle), std::string(kSecurityDescription), {token}});
  return modules;
}

}  // namespace ozmira::tui
