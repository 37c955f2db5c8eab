#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "client/install_info.h"

// The version report of the version and update panel, and the small text
// helpers its sibling reports (update check and apply) share. Every report
// label is 12 characters: two blanks, the word, a colon, blanks.
namespace ozmira::client {

// Stands for every empty value in the reports.
inline constexpr std::string_view kEmptyValue = "—";

// The trimmed text, or fallback when that is empty.
std::string valueOr(std::string_view text, std::string_view fallback);

// "name version" with "—" for an empty part; "—" alone when both are empty.
std::string formatComponent(std::string_view name, std::string_view version);

// The running build's identity, then the install record, or why there is
// none: pass the record when it loaded, the load error when it did not.
std::string FormatVersionReport(std::string_view version, std::string_view commit, std::string_view buildTime,
                                std::string_view platform, const std::optional<InstalledInfo>& installed,
                                const std::optional<base::Error>& loadError);

}  // namespace ozmira::client
