// The argument rows of the settings commands.

#include "base/format.h"
#include "tui/config/auth_token_row.h"
#include "tui/config/settings_values.h"
#include "tui/kit/display_text.h"
#include "tui/state/model.h"
#include "tui/state/settings_queries.h"

namespace ozmira::tui {
namespace {

constexpr size_t kMaxSettingSuggestions = 24;

}  // namespace

// An empty query lists rows from the first module on. Otherwise the query must already be lower
// case, since only the joined text is lowered before the search.
std::vector<commandCompletion> settingArgumentSuggestions(const Model& m, std::string_view query) {
  std::vector<commandCompletion> out;
  for (const protocol::ConfigModule& module : settingsModulesWithAuthToken(m)) {
    const std::string_view title = base::trimSpace(module.Title);
    const std::string moduleTitle = sanitizeLabelText(title.empty() ? module.Module : title);
    for (const protocol::ConfigField& field : module.Fields) {
      if (!query.empty()) {
        const std::string joined =
            field.Key + " " + field.Title + " " + field.Description + " " + module.Module + " " + module.Title;
        if (base::toLower(joined).find(query) == std::string::npos) continue;
      }
      // The token row shows a label made from the model's token status, not from the field's
      // value.
      const std::string current =
          field.Key == kAuthTokenKey ? authTokenStatusLabel(m.authTokenStatus) : formatConfigValue(field);
      out.push_back({"/setting " + field.Key, "/setting " + field.Key, sanitizeLabelText(field.Key),
                     moduleTitle + " · current " + sanitizeLabelText(current)});
      // Returning here leaves both loops, so the cap of 24 counts rows across modules, not within
      // one.
      if (out.size() == kMaxSettingSuggestions) return out;
    }
  }
  return out;
}

}  // namespace ozmira::tui
