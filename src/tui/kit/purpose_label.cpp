/*
 * Normalises the purpose before searching the supported list, because entries are compared by
 * exact text; the first match wins.
 */
#include "tui/kit/purpose_label.h"

#include "protocol/purposes.h"

namespace ozmira::tui {

std::string modelPurposeLabel(std::string_view purpose) {
  const std::string normalized = protocol::NormalizeModelPurpose(purpose);
  for (const auto& entry : protocol::SupportedModelPurposes()) {
    if (entry.Purpose == normalized) return entry.Label;
  }
  return "Model";
}

}  // namespace ozmira::tui
