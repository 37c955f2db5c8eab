#pragma once

// The name a model purpose is shown by.

#include <string>
#include <string_view>

namespace ozmira::tui {

// The canonical label of the purpose (normalised first), "Model" for an
// unknown one.
std::string modelPurposeLabel(std::string_view purpose);

}  // namespace ozmira::tui
