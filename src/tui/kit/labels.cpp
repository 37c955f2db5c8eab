#include "tui/kit/labels.h"

#include "base/format.h"
#include "tui/kit/display_text.h"
#include "tui/kit/json_text.h"

namespace ozmira::tui {

std::string shortID(std::string_view id) { return std::string(id.substr(0, 8)); }

std::string chainLabel(const protocol::Session* rootSession, const protocol::Chain& chain) {
  if (rootSession) return sanitizeLabelText(rootSession->Title);
  if (chain.Purpose) {
    const std::string purpose = sanitizeLabelText(base::trimSpace(*chain.Purpose));
    if (!base::trimSpace(purpose).empty()) return clip(purpose, 52);
  }
  return "chain " + sanitizeLabelText(shortID(chain.ID));
}

// Each candidate is sanitised before it is tested, so a name made only of
// escape sequences falls through to the next one.
std::string modelName(const protocol::Model& model) {
  return firstNonEmpty({sanitizeLabelText(model.DisplayName), sanitizeLabelText(model.ModelID),
                        sanitizeLabelText(model.ModelKey), "model " + std::to_string(model.ID)});
}

std::string providerNameForModel(const protocol::Model& model) {
  return firstNonEmpty({sanitizeLabelText(model.ChannelName), sanitizeLabelText(model.Provider), "Provider"});
}

std::string modelLabel(const protocol::Model& model) { return providerNameForModel(model) + " / " + modelName(model); }

}  // namespace ozmira::tui
